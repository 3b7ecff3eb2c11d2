; A fatal line on a program whose stdout is a non-blocking pipe with a slow
; reader: the fatal path writes out what the program left in stdout's
; buffer before it aborts, with the trace's waiting writer (stdio's fflush
; gives up at the first EAGAIN and drops the rest).  The program buffers
; stdout fully in 128 KiB, writes 1,024 lines of 64 bytes into it and
; raises a payload of no type; all 64 KiB arrive, then SIGABRT.

; RUN: %ormixcc %s -o %t
; RUN: python3 %S/Inputs/slow-reader.py --stdout %t.pipe.out %expect-signal SIGABRT %t 2> %t.err
; RUN: FileCheck %s --match-full-lines < %t.pipe.out
; RUN: grep -c '^\[program\] pending line' %t.pipe.out | FileCheck %s --check-prefix=PENDING
; RUN: FileCheck %s --check-prefix=FATAL --match-full-lines < %t.err

; CHECK:      [program] pending line    1 of 1024, 64 bytes in the buffer....
; CHECK:      [program] pending line 1024 of 1024, 64 bytes in the buffer....
; CHECK-EMPTY:
; PENDING: 1024
; FATAL: __ormix_raise fatal: {{.+}}

@stdout = external global i8*
@Pending = private unnamed_addr constant [64 x i8] c"[program] pending line %4d of 1024, 64 bytes in the buffer....\0A\00"
@Buffer = internal global [131072 x i8] zeroinitializer
@NoType = private constant %ormix_exception zeroinitializer

declare i32 @setvbuf(i8*, i8*, i32, i64)

define i32 @main() {
entry:
  %out = load i8*, i8** @stdout
  ; _IOFBF is 0.
  call i32 @setvbuf(i8* %out, i8* getelementptr ([131072 x i8], [131072 x i8]* @Buffer, i32 0, i32 0),
                    i32 0, i64 131072)
  br label %lines
lines:
  %k = phi i32 [ 1, %entry ], [ %k.next, %lines ]
  call i32 (i8*, ...) @printf(i8* getelementptr ([64 x i8], [64 x i8]* @Pending, i32 0, i32 0), i32 %k)
  %k.next = add i32 %k, 1
  %more = icmp ule i32 %k.next, 1024
  br i1 %more, label %lines, label %raise
raise:
  call void @__ormix_raise(%ormix_exception* @NoType)
  unreachable
}
