; The uncaught-exception report on a non-blocking stdout whose reader is
; slow: after 64 KiB of the program's own output still in stdout's buffer, a
; report of 1,024 frames with 180-character names (some 190 KB) arrives
; whole through a page-sized O_NONBLOCK pipe that slow-reader.py drains a
; little at a time, byte for byte as it arrives in a plain file (but for the
; addresses of the frames without a symbol, which move from run to run), and
; the status is 1.  stdio's printf and fflush give up on such a pipe at the
; first EAGAIN and drop what they hold.
;
; The program buffers stdout fully in 128 KiB, writes 1,024 lines of 64
; bytes into it, and raises from 1,100 calls deep; the report keeps the
; innermost 1,024 frames.

; RUN: %ormixcc %s -o %t -rdynamic
; RUN: %expect-exit 1 %t > %t.file.out
; RUN: FileCheck %s --match-full-lines < %t.file.out
; RUN: grep -c '^\[program\] pending line' %t.file.out | FileCheck %s --check-prefix=PENDING
; RUN: grep -c '^at descend_through_level_00_through_level_01_through_level_02_through_level_03_through_level_04_through_level_05_through_level_06_through_level_07_through_level_08_through_level_09_th+0x' %t.file.out | FileCheck %s --check-prefix=FRAMES
; RUN: python3 %S/../trace/Inputs/slow-reader.py --stdout %t.pipe.out %expect-exit 1 %t
; RUN: sed -E 's/0x[0-9a-f]+/0x?/g' %t.file.out > %t.file.norm
; RUN: sed -E 's/0x[0-9a-f]+/0x?/g' %t.pipe.out > %t.pipe.norm
; RUN: cmp %t.file.norm %t.pipe.norm

; CHECK:      [program] pending line    1 of 1024, 64 bytes in the buffer....
; CHECK:      [program] pending line 1024 of 1024, 64 bytes in the buffer....
; CHECK-NEXT: Uncaught ReportError: 1,024 frames (1100, 0, 0)
; CHECK-NEXT: at report.om:9:4
; CHECK-NEXT: at __ormix_raise+{{0x[0-9a-f]+}}
; CHECK-NEXT: at ormix_throw+{{0x[0-9a-f]+}}
; CHECK-NEXT: at descend_through_level_00_through_level_01_through_level_02_through_level_03_through_level_04_through_level_05_through_level_06_through_level_07_through_level_08_through_level_09_th+{{0x[0-9a-f]+}}

; PENDING: 1024
; FRAMES: 1022

@stdout = external global i8*
@Error = private unnamed_addr constant [12 x i8] c"ReportError\00"
@Message = private unnamed_addr constant [13 x i8] c"1,024 frames\00"
@File = private unnamed_addr constant [10 x i8] c"report.om\00"
@Pending = private unnamed_addr constant [64 x i8] c"[program] pending line %4d of 1024, 64 bytes in the buffer....\0A\00"
@Buffer = internal global [131072 x i8] zeroinitializer

declare i32 @setvbuf(i8*, i8*, i32, i64)

define i64 @descend_through_level_00_through_level_01_through_level_02_through_level_03_through_level_04_through_level_05_through_level_06_through_level_07_through_level_08_through_level_09_th(i64 %depth) noinline {
  %bottom = icmp eq i64 %depth, 1100
  br i1 %bottom, label %raise, label %deeper
raise:
  call void @ormix_throw(i8* getelementptr ([12 x i8], [12 x i8]* @Error, i32 0, i32 0),
                         i8* getelementptr ([13 x i8], [13 x i8]* @Message, i32 0, i32 0),
                         i8* getelementptr ([10 x i8], [10 x i8]* @File, i32 0, i32 0),
                         i32 9, i32 3, i64 %depth, i64 0, i64 0)
  unreachable
deeper:
  %next = add i64 %depth, 1
  %r = call i64 @descend_through_level_00_through_level_01_through_level_02_through_level_03_through_level_04_through_level_05_through_level_06_through_level_07_through_level_08_through_level_09_th(i64 %next)
  %sum = add i64 %r, 1
  ret i64 %sum
}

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
  %r = call i64 @descend_through_level_00_through_level_01_through_level_02_through_level_03_through_level_04_through_level_05_through_level_06_through_level_07_through_level_08_through_level_09_th(i64 1)
  ret i32 0
}
