; type-identity-dlopen.ll - the same catch as type-identity-main.ll, with
; the library loaded at run time: `main LIBRARY`.
;
;   def main(library):
;       lib_fail = dlopen(library).lib_fail
;       try: lib_fail()
;       except ValueError as e: print("main: caught", e.name, e.message)
;
; A module loaded with dlopen binds its ValueError to the program's only if
; the program exports it: link the program with -rdynamic.
target triple = "x86_64-pc-linux-gnu"

%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }

declare void @__ormix_reraise() noreturn
declare i32 @__ormix_personality(...)
declare i32 @printf(i8*, ...)
declare i8* @dlopen(i8*, i32)
declare i8* @dlsym(i8*, i8*)

$ValueError = comdat any
@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00", comdat

@fmt = private unnamed_addr constant [21 x i8] c"main: caught %s: %s\0A\00"
@sym = private unnamed_addr constant [9 x i8] c"lib_fail\00"

define i32 @main(i32 %argc, i8** %argv) personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %arg = getelementptr i8*, i8** %argv, i64 1
  %path = load i8*, i8** %arg
  ; RTLD_NOW
  %lib = call i8* @dlopen(i8* %path, i32 2)
  %sym = call i8* @dlsym(i8* %lib, i8* getelementptr ([9 x i8], [9 x i8]* @sym, i32 0, i32 0))
  %lib_fail = bitcast i8* %sym to void ()*
  invoke void %lib_fail() to label %done unwind label %pad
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
