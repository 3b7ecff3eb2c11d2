; The compiled side of check-cxx-right.cpp: main calls the C++ functions
; and has a handler of its own, under __ormix_personality.

@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [7 x i8] c"cxx.om\00"

declare void @cxx_cleanup(void ()*)
declare i32 @cxx_catch(i32)
declare i32 @cxx_local(i32)

define void @thrower() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([7 x i8], [7 x i8]* @File, i32 0, i32 0),
                         i32 4, i32 2, i64 1, i64 2, i64 3)
  unreachable
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %r = call i32 @cxx_catch(i32 1)
  %l = call i32 @cxx_local(i32 1)
  invoke void @cxx_cleanup(void ()* @thrower) to label %ok unwind label %pad
ok:
  ret i32 1
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  ret i32 0
}
