; A program that buffers its own stderr (setvbuf with _IOFBF, as test
; harnesses and loggers do) and raises with its lines still in the buffer:
; each trace line comes after every program line buffered before it, whole,
; none of the program's lines is lost, and errno in every handler is what
; the program set just before the raise.  Tried on a plain file, on a
; page-sized non-blocking pipe that slow-reader.py drains slowly (the
; library must not give up on EAGAIN, as stdio's fflush does), on /dev/full
; and on a pipe whose reader is gone (the program ignores SIGPIPE): a
; failing descriptor loses the output, never errno.
;
; The program writes 400 lines into a 64 KiB buffer, sets errno to 1234 and
; raises, 100 times; its buffer never fills, so stdio itself never writes.

; RUN: %ormixcc %s -o %t
; RUN: %expect-exit 0 %t > %t.file.out 2> %t.file.err
; RUN: FileCheck %s --check-prefix=KEPT < %t.file.out
; RUN: FileCheck %s --match-full-lines < %t.file.err
; RUN: grep -c '^\[program\] raise' %t.file.err | FileCheck %s --check-prefix=LINES
; RUN: python3 %S/Inputs/slow-reader.py %t.pipe.err %expect-exit 0 %t > %t.pipe.out
; RUN: FileCheck %s --check-prefix=KEPT < %t.pipe.out
; RUN: sed -E 's/0x[0-9a-f]+/0x?/g' %t.file.err > %t.file.norm
; RUN: sed -E 's/0x[0-9a-f]+/0x?/g' %t.pipe.err > %t.pipe.norm
; RUN: diff %t.file.norm %t.pipe.norm
; RUN: %expect-exit 0 %t > %t.full.out 2> /dev/full
; RUN: FileCheck %s --check-prefix=KEPT < %t.full.out
; RUN: python3 %S/Inputs/closed-pipe.py %expect-exit 0 %t > %t.closed.out
; RUN: FileCheck %s --check-prefix=KEPT < %t.closed.out

; The trace of raise R follows line 400 of raise R, and the program's next
; line follows the last trace line of raise R.
; CHECK:      [program] raise 0, line 1 of 400
; CHECK:      [program] raise 0, line 400 of 400
; CHECK-NEXT: __ormix_raise: ===> raise (name=LoggedError, msg=buffered, params=[0,0,0])
; CHECK:      __ormix_personality: => jumping to landing pad
; CHECK-NEXT: [program] raise 1, line 1 of 400
; CHECK:      [program] raise 99, line 400 of 400
; CHECK-NEXT: __ormix_raise: ===> raise (name=LoggedError, msg=buffered, params=[99,0,0])
; CHECK:      __ormix_personality: => jumping to landing pad
; CHECK-EMPTY:

; LINES: 40000
; KEPT: [program] errno as set before the raise in 100 of 100 handlers

@stderr = external global i8*
@Error = private unnamed_addr constant [12 x i8] c"LoggedError\00"
@Message = private unnamed_addr constant [9 x i8] c"buffered\00"
@File = private unnamed_addr constant [7 x i8] c"log.om\00"
@Line = private unnamed_addr constant [37 x i8] c"[program] raise %ld, line %d of 400\0A\00"
@Kept = private unnamed_addr constant [63 x i8] c"[program] errno as set before the raise in %d of 100 handlers\0A\00"
@Buffer = internal global [65536 x i8] zeroinitializer

declare i32 @fprintf(i8*, i8*, ...)
declare i32 @setvbuf(i8*, i8*, i32, i64)
declare i32* @__errno_location()
declare i8* @signal(i32, i8*)

define void @thrower(i64 %i) noinline {
  call void @ormix_throw(i8* getelementptr ([12 x i8], [12 x i8]* @Error, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @Message, i32 0, i32 0),
                         i8* getelementptr ([7 x i8], [7 x i8]* @File, i32 0, i32 0),
                         i32 5, i32 2, i64 %i, i64 0, i64 0)
  unreachable
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
entry:
  ; SIGPIPE ignored (SIG_IGN): a write to a pipe without reader fails with EPIPE.
  call i8* @signal(i32 13, i8* inttoptr (i64 1 to i8*))
  %err = load i8*, i8** @stderr
  ; _IOFBF is 0.
  call i32 @setvbuf(i8* %err, i8* getelementptr ([65536 x i8], [65536 x i8]* @Buffer, i32 0, i32 0),
                    i32 0, i64 65536)
  br label %raise
raise:
  %i = phi i64 [ 0, %entry ], [ %next, %caught ]
  %kept = phi i32 [ 0, %entry ], [ %kept.next, %caught ]
  br label %lines
lines:
  %k = phi i32 [ 1, %raise ], [ %k.next, %lines ]
  call i32 (i8*, i8*, ...) @fprintf(i8* %err, i8* getelementptr ([37 x i8], [37 x i8]* @Line, i32 0, i32 0),
                                    i64 %i, i32 %k)
  %k.next = add i32 %k, 1
  %more.lines = icmp ule i32 %k.next, 400
  br i1 %more.lines, label %lines, label %throw
throw:
  %errno = call i32* @__errno_location()
  store i32 1234, i32* %errno
  invoke void @thrower(i64 %i) to label %caught unwind label %handler
handler:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([12 x i8], [12 x i8]* @Error, i32 0, i32 0)
  %errno.now = call i32* @__errno_location()
  %value = load i32, i32* %errno.now
  %same = icmp eq i32 %value, 1234
  %one = zext i1 %same to i32
  %kept.handler = add i32 %kept, %one
  br label %caught
caught:
  %kept.next = phi i32 [ %kept, %throw ], [ %kept.handler, %handler ]
  %next = add i64 %i, 1
  %more = icmp ult i64 %next, 100
  br i1 %more, label %raise, label %done
done:
  call i32 (i8*, ...) @printf(i8* getelementptr ([63 x i8], [63 x i8]* @Kept, i32 0, i32 0), i32 %kept.next)
  ret i32 0
}
