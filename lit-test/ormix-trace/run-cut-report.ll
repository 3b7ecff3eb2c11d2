; An uncaught exception raised ARG frames down a recursion: the report holds
; ORMIX_BACKTRACE_CAPACITY (1,024) entries, the innermost, and its bytes say
; nothing of the frames it could not hold.  ormix-trace counts the frames
; from the trace (one "===> uncaught" line with an ip per frame) and marks
; a cut report: a warning without --report, a line after the report with
; it.  With 1,017 frames down (1,024 frames with main, the C library's two
; and _start) nothing is cut and nothing is said; with 1,200, 183 frames are
; cut.
;
; REQUIRES: ormix-trace
; RUN: %ormixcc %s -O2 -rdynamic -o %t
; RUN: %expect-exit 1 %ormix-trace -- %t 1017 > %t.out 2> %t.err
; RUN: grep -c "^at " %t.out | FileCheck %s --check-prefix=FULL-LINES
; RUN: not grep "^ormix-trace" %t.err
; RUN: %expect-exit 1 %ormix-trace --report -- %t 1017 2> /dev/null | tail -n 1 | FileCheck %s --check-prefix=FULL-REPORT --match-full-lines
; FULL-LINES: 1025
; FULL-REPORT: at _start+0x{{[0-9a-f]+}}
;
; RUN: %expect-exit 1 %ormix-trace -- %t 1200 > %t.out 2> %t.err
; RUN: grep -c "^at " %t.out | FileCheck %s --check-prefix=FULL-LINES
; RUN: tail -n 1 %t.err | FileCheck %s --check-prefix=CUT --match-full-lines
; RUN: %expect-exit 1 %ormix-trace --report -- %t 1200 2> /dev/null | tail -n 2 | FileCheck %s --check-prefix=CUT-REPORT --match-full-lines
; CUT: ormix-trace: warning: the uncaught-exception report holds the 1024 innermost of 1207 frames: 183 frames could not be held, nothing in the report says so
; CUT-REPORT:      at recurse+0x{{[0-9a-f]+}}
; CUT-REPORT-NEXT: ormix-trace: the report above was cut: it holds the 1024 innermost of 1207 frames, 183 more could not be held

@DepthError = linkonce_odr constant [11 x i8] c"DepthError\00"
@Msg = private unnamed_addr constant [9 x i8] c"too deep\00"
@File = private unnamed_addr constant [8 x i8] c"deep.om\00"
declare i64 @atol(i8*)
define void @recurse(i64 %n) noinline {
  %done = icmp eq i64 %n, 0
  br i1 %done, label %raise, label %down
raise:
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @DepthError, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([8 x i8], [8 x i8]* @File, i32 0, i32 0),
                         i32 4, i32 2, i64 %n, i64 0, i64 0)
  unreachable
down:
  %m = sub i64 %n, 1
  call void @recurse(i64 %m)
  call void asm sideeffect "", ""()
  ret void
}
define i32 @main(i32 %argc, i8** %argv) {
  %p = getelementptr i8*, i8** %argv, i64 1
  %arg = load i8*, i8** %p
  %n = call i64 @atol(i8* %arg)
  call void @recurse(i64 %n)
  ret i32 0
}
