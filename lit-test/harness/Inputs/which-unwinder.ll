; Says which library the program's _Unwind_RaiseException comes from (the
; loader's answer for the name, so a preloaded unwinder shows), and on
; stderr whether its stdout is a file (offset 0) or a pipe (-1), then raises
; a ValueError and catches it by type in main.

%Dl_info = type { i8*, i8*, i8*, i8* }
declare i8* @dlsym(i8*, i8*)
declare i32 @dladdr(i8*, %Dl_info*)
declare i64 @lseek(i32, i64, i32)
declare i32 @dprintf(i32, i8*, ...)

@Sym = private unnamed_addr constant [23 x i8] c"_Unwind_RaiseException\00"
@Fmt = private unnamed_addr constant [14 x i8] c"unwinder: %s\0A\00"
@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [9 x i8] c"which.om\00"
@Fmt.offset = private unnamed_addr constant [19 x i8] c"stdout offset: %d\0A\00"

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %info = alloca %Dl_info
  %offset = call i64 @lseek(i32 1, i64 0, i32 1)
  %offset.int = trunc i64 %offset to i32
  call i32 (i32, i8*, ...) @dprintf(i32 2, i8* getelementptr ([19 x i8], [19 x i8]* @Fmt.offset, i32 0, i32 0), i32 %offset.int)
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

; The split layouts: main's landing pad in a section of its own, which the
; exception table's lpStart names, pcrel in PIC code, absolute otherwise.
; BBS:   main.__part.{{[0-9]+}}: # %lpad
; PCREL: .byte 16 # @LPStart Encoding = pcrel
; ABS:   .byte 0 # @LPStart Encoding = absptr

; stderr, then stdout, as one text.
; BOTH:      __ormix_personality: => jumping to landing pad
; BOTH-NEXT: unwinder: {{.*}}
; BOTH-NEXT: caught ValueError: bad data (1, 2, 3)
; BOTH-EMPTY:
; The other way round, which the concatenation is not.
; BACKWARDS:      caught ValueError: bad data (1, 2, 3)
; BACKWARDS-NEXT: __ormix_raise: {{.*}}

; Where stdout goes.
; FILE: stdout offset: 0
; PIPE: stdout offset: -1

; libgcc_s's name, wrong on libunwind.
; GCC:  unwinder: {{.*}}/libgcc_s.so.1
