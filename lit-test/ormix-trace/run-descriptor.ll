; A program that closes descriptor 2 and later opens a file, which gets
; descriptor 2, before it raises again: the library writes its trace to
; descriptor 2 whatever it is, so under ormix-trace the first raise's trace
; is lost and the second's goes to the file, and the tool says so in a
; note for each (a note: `dup2(log, 2)` may be meant).  Run alone, the
; program's file gets the second trace as it does under the tool.  A
; program that keeps its descriptor 2 gets no note (every other run test).
;
; REQUIRES: ormix-trace
; RUN: %ormixcc %s -O2 -rdynamic -o %t
; RUN: rm -f %t.log
; RUN: %expect-exit 0 %ormix-trace -- %t %t.log > %t.out 2> %t.err
; RUN: FileCheck %s --match-full-lines -DLOG=%t.log < %t.err
; RUN: FileCheck %s --check-prefix=OUT --match-full-lines < %t.out
; RUN: FileCheck %s --check-prefix=LOG --match-full-lines < %t.log
; RUN: rm -f %t.log
; RUN: %expect-exit 0 %t %t.log > %t.out 2> %t.err
; RUN: FileCheck %s --check-prefix=LOG --match-full-lines < %t.log
; CHECK:      ormix-trace: note: the program raises with descriptor 2 closed: its trace from here on is lost, not read by ormix-trace
; CHECK-NEXT: ormix-trace: note: the program raises with descriptor 2 on [[LOG]], not the pipe ormix-trace gave it (closed and reopened, or dup2): its trace from here on goes there, not through ormix-trace
; CHECK-EMPTY:
; OUT:      caught ValueError: bad data (1, 2, 3)
; OUT-EMPTY:
; LOG:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
; LOG:      __ormix_personality: => jumping to landing pad

@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [7 x i8] c"log.om\00"
declare i32 @close(i32)
declare i32 @open(i8*, i32, ...)
define void @thrower() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([7 x i8], [7 x i8]* @File, i32 0, i32 0),
                         i32 4, i32 2, i64 1, i64 2, i64 3)
  unreachable
}
; main closes descriptor 2, raises and catches, opens its argument (which
; gets descriptor 2), raises and catches again.
define i32 @main(i32 %argc, i8** %argv) personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %p = getelementptr i8*, i8** %argv, i64 1
  %path = load i8*, i8** %p
  call i32 @close(i32 2)
  invoke void @thrower() to label %ok unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %fd = call i32 (i8*, i32, ...) @open(i8* %path, i32 577, i32 420)
  invoke void @thrower() to label %ok unwind label %pad2
pad2:
  %lp2 = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp2, 1
  call void @ormix_print_caught(i8* %payload)
  ret i32 0
ok:
  ret i32 1
}
