; Two functions whose landing pads end in LLVM's `resume` instead of a call
; of __ormix_reraise: LLVM lowers it to a call of _Unwind_Resume, which the
; library never sees.  close_and_resume is a cleanup; catch_and_resume
; catches ValueError and resumes for the rest.  With an argument, main calls
; close_and_resume itself, and the ValueError is uncaught.

@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [10 x i8] c"resume.om\00"
@Fmt.closing = private unnamed_addr constant [9 x i8] c"closing\0A\00"

define void @thrower() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([10 x i8], [10 x i8]* @File, i32 0, i32 0),
                         i32 4, i32 2, i64 1, i64 2, i64 3)
  unreachable
}

define void @close_and_resume() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @thrower() to label %ok unwind label %pad
ok:
  ret void
pad:
  %lp = landingpad { i8*, i8* } cleanup
  call i32 (i8*, ...) @printf(i8* getelementptr ([9 x i8], [9 x i8]* @Fmt.closing, i32 0, i32 0))
  resume { i8*, i8* } %lp
}

define void @catch_and_resume() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @close_and_resume() to label %ok unwind label %pad
ok:
  ret void
pad:
  %lp = landingpad { i8*, i8* } cleanup catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %slot = bitcast i8* %payload to i8**
  %type = load i8*, i8** %slot
  %is = icmp eq i8* %type, getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  br i1 %is, label %handle, label %other
handle:
  call void @ormix_print_caught(i8* %payload)
  ret void
other:
  resume { i8*, i8* } %lp
}

define i32 @main(i32 %argc, i8** %argv) {
  %has.arg = icmp sgt i32 %argc, 1
  br i1 %has.arg, label %uncaught, label %caught
caught:
  call void @catch_and_resume()
  ret i32 0
uncaught:
  call void @close_and_resume()
  ret i32 0
}
