; Right as far as the library goes: an exception raised and caught, then
; the program ends itself, by abort() (no argument) or by a fault in the C
; library's strlen called by main (an argument).  The crash is the
; program's own: ormix-trace names nothing.

@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [7 x i8] c"own.om\00"

declare void @abort() noreturn
declare i64 @strlen(i8*)

define void @thrower() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([7 x i8], [7 x i8]* @File, i32 0, i32 0),
                         i32 4, i32 2, i64 1, i64 2, i64 3)
  unreachable
}

define i32 @main(i32 %argc, i8** %argv) personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @thrower() to label %ok unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  %none = icmp eq i32 %argc, 1
  br i1 %none, label %abort, label %fault
abort:
  call void @abort()
  unreachable
fault:
  %n = call i64 @strlen(i8* inttoptr (i64 16 to i8*))
  %r = trunc i64 %n to i32
  ret i32 %r
ok:
  ret i32 1
}
