; An exception of another language: compiled code builds its own unwinder
; header (class 0x0102030405060708, no cleanup callback) and hands it to
; _Unwind_RaiseException.  The first frame whose personality is
; __ormix_personality writes its entry line, with the class as %08lx and the
; program's own object, then the fatal line, and the process aborts; no
; landing pad runs and nothing reaches stdout.  With the argument "small"
; the class is 0x1234, which the entry line pads to eight digits.  The class
; is compared whole, all 64 bits: sharing one half with ours ("vendor",
; "language") does not make an exception ours.

; RUN: %matrix --modes=basic --signal=SIGABRT --empty-stdout --stderr=ERR -D CLASS=102030405060708 %s
; RUN: %matrix --modes=O0 --signal=SIGABRT --empty-stdout --stderr=ERR --out=%t.classes %s \
; RUN:   --run=small -D CLASS=00001234 \
; RUN:   --run=vendor -D CLASS=4f524d58432b2b00 \
; RUN:   --run=language -D CLASS=474e55434f524d58

; The unwinder's exception header: class, cleanup callback, two private words.
%unwind_exception = type { i64, i8*, i64, i64 }

declare i32 @_Unwind_RaiseException(%unwind_exception*)
declare i32 @fprintf(i8*, i8*, ...)
@stderr = external global i8*

@Fmt.object = private unnamed_addr constant [19 x i8] c"foreign object %p\0A\00"
@Fmt.returned = private unnamed_addr constant [36 x i8] c"_Unwind_RaiseException returned %d\0A\00"

; Raises an exception object of another language (class CLASS, no cleanup
; callback) straight through the unwinder.
define void @raise_foreign(i64 %class) noinline {
  %exn = alloca %unwind_exception, align 16
  %f.class = getelementptr %unwind_exception, %unwind_exception* %exn, i32 0, i32 0
  store i64 %class, i64* %f.class
  %f.cleanup = getelementptr %unwind_exception, %unwind_exception* %exn, i32 0, i32 1
  store i8* null, i8** %f.cleanup
  %f.private1 = getelementptr %unwind_exception, %unwind_exception* %exn, i32 0, i32 2
  store i64 0, i64* %f.private1
  %f.private2 = getelementptr %unwind_exception, %unwind_exception* %exn, i32 0, i32 3
  store i64 0, i64* %f.private2
  %err = load i8*, i8** @stderr
  call i32 (i8*, i8*, ...) @fprintf(i8* %err, i8* getelementptr ([19 x i8], [19 x i8]* @Fmt.object, i32 0, i32 0), %unwind_exception* %exn)
  %rc = call i32 @_Unwind_RaiseException(%unwind_exception* %exn)
  call i32 (i8*, ...) @printf(i8* getelementptr ([36 x i8], [36 x i8]* @Fmt.returned, i32 0, i32 0), i32 %rc)
  ret void
}

; A catch-all around the call: the personality refuses the exception before
; it looks at any table.  The argument's first letter picks the class:
; 's' a small number, 'v' one whose vendor half is ours (ORMX, then "C++\0"),
; 'l' one whose language half is ours ("GNUC", then ORMX); without an
; argument, 0x0102030405060708.
define i32 @main(i32 %argc, i8** %argv) personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %last = add i32 %argc, -1
  %last.idx = sext i32 %last to i64
  %arg.slot = getelementptr i8*, i8** %argv, i64 %last.idx
  %arg = load i8*, i8** %arg.slot
  %letter = load i8, i8* %arg
  %small = icmp eq i8 %letter, 115
  %vendor = icmp eq i8 %letter, 118
  %language = icmp eq i8 %letter, 108
  %c1 = select i1 %small, i64 4660, i64 72623859790382856
  %c2 = select i1 %vendor, i64 5715715918565944064, i64 %c1
  %class = select i1 %language, i64 5138137972458278232, i64 %c2
  invoke void @raise_foreign(i64 %class) to label %ok unwind label %lpad
ok:
  ret i32 0
lpad:
  %lp = landingpad { i8*, i8* } catch i8* null
  ret i32 2
}

; ERR:      foreign object [[OBJ:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=[[CLASS]]; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality fatal: (exceptionClass == ORMIX_EXCEPTION_CLASS) && "Foreign exceptions are not supported"
; ERR-EMPTY:
