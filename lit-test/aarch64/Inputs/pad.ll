; A raise caught by a catch-all landing pad in main, which prints a value
; computed before the invoke.
@Type = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [6 x i8] c"gi.om\00"
@Fmt = private unnamed_addr constant [20 x i8] c"handler: count=%ld\0A\00"


define void @thrower() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @Type, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([6 x i8], [6 x i8]* @File, i32 0, i32 0),
                         i32 1, i32 0, i64 0, i64 0, i64 0)
  unreachable
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
entry:
  %count = load volatile i64, i64* @now
  %c = add i64 %count, 42
  invoke void @thrower() to label %ok unwind label %pad
ok:
  ret i32 1
pad:
  %lp = landingpad { i8*, i8* } catch i8* null
  call i32 (i8*, ...) @printf(i8* getelementptr ([20 x i8], [20 x i8]* @Fmt, i32 0, i32 0), i64 %c)
  ret i32 0
}
