; Says which library the program's _Unwind_RaiseException comes from (the
; loader's answer for the name, so a preloaded unwinder shows), then raises
; a ValueError and catches it by type in main.

%Dl_info = type { i8*, i8*, i8*, i8* }
declare i8* @dlsym(i8*, i8*)
declare i32 @dladdr(i8*, %Dl_info*)

@Sym = private unnamed_addr constant [23 x i8] c"_Unwind_RaiseException\00"
@Fmt = private unnamed_addr constant [14 x i8] c"unwinder: %s\0A\00"
@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [9 x i8] c"which.om\00"

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %info = alloca %Dl_info
  %fn = call i8* @dlsym(i8* null, i8* getelementptr ([23 x i8], [23 x i8]* @Sym, i32 0, i32 0))
  call i32 @dladdr(i8* %fn, %Dl_info* %info)
  %f.fname = getelementptr %Dl_info, %Dl_info* %info, i32 0, i32 0
  %fname = load i8*, i8** %f.fname
  call i32 (i8*, ...) @printf(i8* getelementptr ([14 x i8], [14 x i8]* @Fmt, i32 0, i32 0), i8* %fname)
  invoke void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                           i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                           i8* getelementptr ([9 x i8], [9 x i8]* @File, i32 0, i32 0),
                           i32 1, i32 0, i64 1, i64 2, i64 3)
          to label %ok unwind label %lpad
ok:
  ret i32 1
lpad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  ret i32 0
}

; OUT-LIBGCC:     unwinder: {{.*}}/libgcc_s.so.1
; OUT-LIBUNWIND:  unwinder: {{.*}}/libunwind.so.1
; OUT-NEXT:       caught ValueError: bad data (1, 2, 3)
; OUT-EMPTY:

; The entry size of the type table follows the code model.
; ERR:            __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr={{.*}}
; A wrong expectation for the 8-byte modes.
; SMALL:          __ormix_personality: encodingSize=4 typeInfoPtrPtr={{.*}}
