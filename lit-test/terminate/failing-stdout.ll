; The report on a stdout that fails, and the trace on a stderr that does:
; no write is checked, as the README says.  A full disk (/dev/full) loses
; the report and the status is still 1, the trace whole on stderr; a pipe
; whose reader has gone kills the process with SIGPIPE at the report's
; first write (stdout) or at the first trace line (stderr), as it would any
; program; with SIGPIPE ignored (the argument `ignore`) the lines are lost
; and the status is 1.  The program prints one line of its own, buffered,
; then raises an uncaught exception.

; RUN: %ormixcc %s -o %t -rdynamic
; RUN: %expect-exit 1 %t > /dev/full 2> %t.full.err
; RUN: FileCheck %s --check-prefix=TRACE --match-full-lines < %t.full.err
; RUN: python3 %S/../trace/Inputs/closed-pipe.py --stdout %expect-signal SIGPIPE %t 2> %t.pipe.err
; RUN: FileCheck %s --check-prefix=TRACE --match-full-lines < %t.pipe.err
; RUN: python3 %S/../trace/Inputs/closed-pipe.py --stdout %expect-exit 1 %t ignore 2> %t.ignored.err
; RUN: FileCheck %s --check-prefix=TRACE --match-full-lines < %t.ignored.err
; RUN: python3 %S/../trace/Inputs/closed-pipe.py %expect-signal SIGPIPE %t > %t.stderr-pipe.out
; RUN: FileCheck %s --check-prefix=EMPTY --allow-empty < %t.stderr-pipe.out
; RUN: python3 %S/../trace/Inputs/closed-pipe.py %expect-exit 1 %t ignore > %t.stderr-ignored.out
; RUN: FileCheck %s --check-prefix=REPORT --match-full-lines < %t.stderr-ignored.out

; TRACE:      __ormix_raise: ===> raise (name=DiskError, msg=no room, params=[7,0,0])
; TRACE:      __ormix_uncaught_exception: end of stack
; TRACE-EMPTY:

; EMPTY-NOT: {{.}}

; REPORT:      [program] before the raise
; REPORT-NEXT: Uncaught DiskError: no room (7, 0, 0)
; REPORT-NEXT: at full.om:3:5

@Error = private unnamed_addr constant [10 x i8] c"DiskError\00"
@Message = private unnamed_addr constant [8 x i8] c"no room\00"
@File = private unnamed_addr constant [8 x i8] c"full.om\00"
@Before = private unnamed_addr constant [27 x i8] c"[program] before the raise\00"

declare i32 @puts(i8*)
declare i8* @signal(i32, i8*)

define i32 @main(i32 %argc, i8** %argv) {
entry:
  %ignore = icmp sgt i32 %argc, 1
  br i1 %ignore, label %ignore.pipe, label %raise
ignore.pipe:
  ; SIGPIPE ignored (SIG_IGN): a write to a pipe without reader fails with EPIPE.
  call i8* @signal(i32 13, i8* inttoptr (i64 1 to i8*))
  br label %raise
raise:
  call i32 @puts(i8* getelementptr ([27 x i8], [27 x i8]* @Before, i32 0, i32 0))
  call void @ormix_throw(i8* getelementptr ([10 x i8], [10 x i8]* @Error, i32 0, i32 0),
                         i8* getelementptr ([8 x i8], [8 x i8]* @Message, i32 0, i32 0),
                         i8* getelementptr ([8 x i8], [8 x i8]* @File, i32 0, i32 0),
                         i32 3, i32 4, i64 7, i64 0, i64 0)
  unreachable
}
