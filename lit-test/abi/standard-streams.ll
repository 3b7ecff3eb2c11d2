; A program whose standard stream is closed, as `program >&-` or
; `program 2>&-` start it.  The library writes the report on stdout and the
; trace on descriptor 2, whatever is there: a closed stdout loses the
; report and the status stays 1; a closed descriptor 2 loses every trace
; line and nothing else changes; and when the program opens a file while
; descriptor 2 is free, the file gets it, and the trace.  The program closes
; the descriptor its first argument names before anything else (for the
; library, the same as starting without it, and the valgrind mode runs the
; program itself), opens the file its second argument names, if any,
; catches one IOError and leaves a second one uncaught.
; RUN: %ormixcc %s -o %t -rdynamic
;
; stdout closed: the whole trace, and the status.
; RUN: %expect-exit 1 %t 1 2> %t.closed-stdout.err
; RUN: FileCheck %s --check-prefix=TRACE --match-full-lines < %t.closed-stdout.err
;
; Descriptor 2 closed: the program's lines and the report are all there.
; RUN: %expect-exit 1 %t 2 > %t.closed-stderr.out
; RUN: FileCheck %s --check-prefix=OUT --match-full-lines < %t.closed-stderr.out
;
; Descriptor 2 closed, and taken by the program's log: the trace goes into
; the log after the program's own line.
; RUN: rm -f %t.log
; RUN: %expect-exit 1 %t 2 %t.log > %t.reused.out
; RUN: FileCheck %s --check-prefixes=OPENED,OUT --match-full-lines < %t.reused.out
; RUN: FileCheck %s --check-prefixes=LOG,TRACE --match-full-lines < %t.log
; OPENED:     log on descriptor 2
; LOG:        log opened
;
; TRACE:      __ormix_raise: ===> raise (name=IOError, msg=disk full, params=[1,0,0])
; TRACE:      __ormix_personality: => jumping to landing pad
; TRACE-NEXT: __ormix_raise: ===> raise (name=IOError, msg=disk full, params=[2,0,0])
; TRACE:      __ormix_uncaught_exception: end of stack
; TRACE-EMPTY:
;
; OUT:        caught IOError: disk full (1, 0, 0)
; OUT-NEXT:   Uncaught IOError: disk full (2, 0, 0)
; OUT-NEXT:   at io.om:7:3
; OUT-NEXT:   at __ormix_raise+{{0x[0-9a-f]+}}
; OUT-NEXT:   at ormix_throw+{{0x[0-9a-f]+}}
; OUT-NEXT:   at fail+{{0x[0-9a-f]+}}
; OUT-NEXT:   at main+{{0x[0-9a-f]+}}
; OUT:        at _start+{{0x[0-9a-f]+}}
; OUT-EMPTY:

declare i32 @open(i8*, i32, ...)
declare i32 @close(i32)
declare i32 @atoi(i8*)
declare i64 @write(i32, i8*, i64)

@IOError = private unnamed_addr constant [8 x i8] c"IOError\00"
@msg = private unnamed_addr constant [10 x i8] c"disk full\00"
@file = private unnamed_addr constant [6 x i8] c"io.om\00"
@opened = private unnamed_addr constant [25 x i8] c"log on descriptor %d\0A\00\00\00\00"
@logline = private unnamed_addr constant [12 x i8] c"log opened\0A\00"

define void @fail(i64 %n) noinline {
  call void @ormix_throw(i8* getelementptr ([8 x i8], [8 x i8]* @IOError, i32 0, i32 0),
                         i8* getelementptr ([10 x i8], [10 x i8]* @msg, i32 0, i32 0),
                         i8* getelementptr ([6 x i8], [6 x i8]* @file, i32 0, i32 0),
                         i32 7, i32 2, i64 %n, i64 0, i64 0)
  unreachable
}

define i32 @main(i32 %argc, i8** %argv) personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %arg1 = getelementptr i8*, i8** %argv, i64 1
  %closed = load i8*, i8** %arg1
  %fd.closed = call i32 @atoi(i8* %closed)
  call i32 @close(i32 %fd.closed)
  %has.log = icmp sgt i32 %argc, 2
  br i1 %has.log, label %open, label %raise
open:
  %arg2 = getelementptr i8*, i8** %argv, i64 2
  %path = load i8*, i8** %arg2
  ; O_WRONLY | O_CREAT | O_TRUNC, mode 0644
  %fd = call i32 (i8*, i32, ...) @open(i8* %path, i32 577, i32 420)
  call i32 (i8*, ...) @printf(i8* getelementptr ([25 x i8], [25 x i8]* @opened, i32 0, i32 0), i32 %fd)
  call i64 @write(i32 %fd, i8* getelementptr ([12 x i8], [12 x i8]* @logline, i32 0, i32 0), i64 11)
  br label %raise
raise:
  invoke void @fail(i64 1) to label %uncaught unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* null
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  br label %uncaught
uncaught:
  call void @fail(i64 2)
  ret i32 0
}
