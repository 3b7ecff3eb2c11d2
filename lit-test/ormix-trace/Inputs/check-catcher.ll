; libcatcher.so of check-search.test: catcher raises and catches a
; LocalError, whose name is private, so its clause is a finding of
; ormix-trace check: one sign that the tool found and read this library.
@LocalError = private unnamed_addr constant [11 x i8] c"LocalError\00"
@Msg = private unnamed_addr constant [6 x i8] c"local\00"
@File = private unnamed_addr constant [11 x i8] c"catcher.om\00"

define void @catcher() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @LocalError, i32 0, i32 0),
                           i8* getelementptr ([6 x i8], [6 x i8]* @Msg, i32 0, i32 0),
                           i8* getelementptr ([11 x i8], [11 x i8]* @File, i32 0, i32 0),
                           i32 3, i32 4, i64 0, i64 0, i64 0)
          to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @LocalError, i32 0, i32 0)
  br label %done
done:
  ret void
}
