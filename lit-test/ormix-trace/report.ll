; ormix-trace --report names the addresses of the uncaught-exception report:
; linked without -rdynamic, the program's own functions have no dynamic
; symbol, so the report prints their frames as `at 0xFUNCTION+0xOFFSET`;
; through the tool they read `at inner+0x...`, and a frame in a library
; reads `at libc.so.6!...`.  Frames the report named already, the report's
; other lines and the program's own lines stay as they are, also one of the
; program's that looks like a frame.  Without --report stdout is the
; program's own, not a pipe (the program says which it has), and the
; report keeps its addresses.
;
; REQUIRES: ormix-trace
; RUN: %ormixcc %s -o %t
; RUN: %expect-exit 1 %ormix-trace -- %t > %t.plain 2> /dev/null
; RUN: FileCheck %s --check-prefix=PLAIN --match-full-lines < %t.plain
; RUN: %expect-exit 1 %ormix-trace --report -- %t > %t.named 2> %t.err
; RUN: FileCheck %s --check-prefix=NAMED --match-full-lines < %t.named
; RUN: FileCheck %s --check-prefix=ERR --match-full-lines < %t.err
; RUN: %expect-exit 1 %ormix-trace --report --raw -- %t 2> /dev/null | FileCheck %s --check-prefix=RAW --match-full-lines

@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [10 x i8] c"report.om\00"
@Seekable = private unnamed_addr constant [27 x i8] c"program: stdout is a file\0A\00"
@Pipe = private unnamed_addr constant [27 x i8] c"program: stdout is a pipe\0A\00"
@Lookalike = private unnamed_addr constant [16 x i8] c"at 0x1234+0x10\0A\00"

declare i64 @lseek(i32, i64, i32)

define void @inner() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([10 x i8], [10 x i8]* @File, i32 0, i32 0),
                         i32 5, i32 2, i64 0, i64 0, i64 0)
  unreachable
}

define i32 @main() {
  %at = call i64 @lseek(i32 1, i64 0, i32 1)   ; SEEK_CUR: fails on a pipe
  %file = icmp sge i64 %at, 0
  %what = select i1 %file, i8* getelementptr ([27 x i8], [27 x i8]* @Seekable, i32 0, i32 0),
                           i8* getelementptr ([27 x i8], [27 x i8]* @Pipe, i32 0, i32 0)
  call i32 (i8*, ...) @printf(i8* %what)
  call i32 (i8*, ...) @printf(i8* getelementptr ([16 x i8], [16 x i8]* @Lookalike, i32 0, i32 0))
  call void @inner()
  ret i32 0
}

; PLAIN:      program: stdout is a file
; PLAIN-NEXT: at 0x1234+0x10
; PLAIN-NEXT: Uncaught ValueError: bad data (0, 0, 0)
; PLAIN-NEXT: at report.om:5:3
; PLAIN-NEXT: at __ormix_raise+{{0x[0-9a-f]+}}
; PLAIN-NEXT: at {{0x[0-9a-f]+}}+{{0x[0-9a-f]+}}
; PLAIN-NEXT: at {{0x[0-9a-f]+}}+{{0x[0-9a-f]+}}
; PLAIN-NEXT: at {{0x[0-9a-f]+}}+{{0x[0-9a-f]+}}

; NAMED:      program: stdout is a pipe
; NAMED-NEXT: at 0x1234+0x10
; NAMED-NEXT: Uncaught ValueError: bad data (0, 0, 0)
; NAMED-NEXT: at report.om:5:3
; NAMED-NEXT: at __ormix_raise+{{0x[0-9a-f]+}}
; NAMED-NEXT: at ormix_throw+{{0x[0-9a-f]+}}
; NAMED-NEXT: at inner+{{0x[0-9a-f]+}}
; NAMED-NEXT: at main+{{0x[0-9a-f]+}}
; NAMED-NEXT: at libc.so.6!{{.+}}+{{0x[0-9a-f]+}}
; NAMED-NEXT: at __libc_start_main+{{0x[0-9a-f]+}}
; NAMED-NEXT: at _start+{{0x[0-9a-f]+}}
; NAMED-EMPTY:

; The trace is named as without --report.
; ERR:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[0,0,0])
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=libormix_support.so{{[.0-9]*}}!__ormix_raise+{{0x[0-9a-f]+}}){{( at .+:[0-9]+(:[0-9]+)?)?}}
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=ormix_throw+{{0x[0-9a-f]+}})

; RAW:      at report.om:5:3
; RAW-NEXT: at __ormix_raise+{{0x[0-9a-f]+}}
; RAW-NEXT: at [[F:0x[0-9a-f]+]]+{{0x[0-9a-f]+}} ; [[F]]=ormix_throw
