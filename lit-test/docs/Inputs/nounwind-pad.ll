; The guide's "Mistakes and their symptoms": a finally that returns instead
; of re-raising, called directly.  At -O2 LLVM takes close for what its IR
; says, a function that no exception leaves (nounwind), and drops guard's
; landing pad with the handler.  Wrong on purpose.

@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00", comdat
$ValueError = comdat any
@Msg = private unnamed_addr constant [7 x i8] c"failed\00"
@File = private unnamed_addr constant [9 x i8] c"close.om\00"
@Closed = private unnamed_addr constant [16 x i8] c"guard: returned\00"

declare i32 @puts(i8*)

define void @work() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([7 x i8], [7 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @File, i32 0, i32 0),
                         i32 2, i32 8, i64 1, i64 0, i64 0)
  unreachable
}

; WRONG: the finally's code, then no __ormix_reraise.
define void @close() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %done unwind label %finally.pad
finally.pad:
  %lp = landingpad { i8*, i8* } cleanup
  br label %done
done:
  ret void
}

define void @guard() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @close() to label %closed unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  ret void
closed:
  call i32 @puts(i8* getelementptr ([16 x i8], [16 x i8]* @Closed, i32 0, i32 0))
  ret void
}

define i32 @main() {
  call void @guard()
  ret i32 0
}
