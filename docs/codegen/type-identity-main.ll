; type-identity-main.ll - a program that catches a ValueError raised in
; another module (type-identity-lib.ll, linked in as a shared object).
;
;   def main():
;       try: lib_fail()
;       except ValueError as e: print("main: caught", e.name, e.message)
;
; The clause matches only if both modules' ValueError is one address.
target triple = "x86_64-pc-linux-gnu"

%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }

declare void @__ormix_reraise() noreturn
declare i32 @__ormix_personality(...)
declare i32 @printf(i8*, ...)
declare void @lib_fail()

$ValueError = comdat any
@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00", comdat

@fmt = private unnamed_addr constant [21 x i8] c"main: caught %s: %s\0A\00"

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @lib_fail() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %exn = bitcast i8* %payload to %ormix_exception*
  %type.slot = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 0
  %type = load i8*, i8** %type.slot
  %is.value = icmp eq i8* %type, getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  br i1 %is.value, label %except.value, label %resume
resume:
  call void @__ormix_reraise()
  unreachable
except.value:
  %msg.slot = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 5
  %msg = load i8*, i8** %msg.slot
  call i32 (i8*, ...) @printf(i8* getelementptr ([21 x i8], [21 x i8]* @fmt, i32 0, i32 0), i8* %type, i8* %msg)
  br label %done
done:
  ret i32 0
}
