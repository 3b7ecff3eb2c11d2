; main.ll - the other module of the consumer's IR program: catches the
; first ValueError that check.ll raises, and not the second.
target triple = "x86_64-pc-linux-gnu"

%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }

declare void @__ormix_reraise() noreturn
declare i32 @__ormix_personality(...)
declare i32 @printf(i8*, ...)
declare void @check(i64)

$ValueError = comdat any
@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00", comdat

@fmt = private unnamed_addr constant [26 x i8] c"main: caught %s (%ld)\0A\00\00\00\00"

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @check(i64 1) to label %second unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %exn = bitcast i8* %payload to %ormix_exception*
  %type.slot = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 0
  %type = load i8*, i8** %type.slot
  %is.value = icmp eq i8* %type, getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  br i1 %is.value, label %caught, label %resume
resume:
  call void @__ormix_reraise()
  unreachable
caught:
  %p0 = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 6, i32 0
  %n = load i64, i64* %p0
  call i32 (i8*, ...) @printf(i8* getelementptr ([26 x i8], [26 x i8]* @fmt, i32 0, i32 0), i8* %type, i64 %n)
  br label %second
second:
  ; Outside any try: reported uncaught.
  call void @check(i64 2)
  ret i32 0
}
