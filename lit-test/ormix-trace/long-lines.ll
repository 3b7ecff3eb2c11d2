; No line, however long, crashes ormix-trace or changes on its way through:
; the program writes, in each address field of every trace line that has
; one, a field of 17 hex digits (main's address with a leading zero: the
; program is not position-independent, so it is the same in every run), of
; 60,000 and of 1,048,576, with the rest of the line as the library would
; write it, on stderr; and on stdout the same in the frames of an
; uncaught-exception report.  No such field is an address (%p gives at
; most 16 digits), so through the tool, with --report and without, every
; byte comes out as the program wrote it, and the exit status is the
; program's.
;
; REQUIRES: ormix-trace
; RUN: %ormixcc %s -o %t -fno-pic -no-pie
; RUN: %expect-exit 3 %t > %t.out 2> %t.err
; RUN: %expect-exit 3 %ormix-trace --report -- %t > %t.report.out 2> %t.report.err
; RUN: cmp %t.out %t.report.out
; RUN: cmp %t.err %t.report.err
; RUN: %expect-exit 3 %ormix-trace --raw --report -- %t > %t.raw.out 2> %t.raw.err
; RUN: cmp %t.out %t.raw.out
; RUN: cmp %t.err %t.raw.err
; RUN: %expect-exit 3 %ormix-trace -- %t > /dev/null 2> %t.plain.err
; RUN: cmp %t.err %t.plain.err
; RUN: wc -l < %t.err | FileCheck %s --check-prefix=ERR-LINES
; RUN: wc -l < %t.out | FileCheck %s --check-prefix=OUT-LINES
; 14 fields times 3 lengths on stderr; the report's line and 2 times 3 frames.
; ERR-LINES: 42
; OUT-LINES: 7

%case = type { i8*, i8* }

@e0 = private unnamed_addr constant [85 x i8] c"__ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=0x\00"
@a0 = private unnamed_addr constant [15 x i8] c", context=0x1)\00"
@e1 = private unnamed_addr constant [109 x i8] c"__ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=(nil), context=0x\00"
@a1 = private unnamed_addr constant [2 x i8] c")\00"
@e2 = private unnamed_addr constant [29 x i8] c"__ormix_personality: lsda=0x\00"
@e3 = private unnamed_addr constant [30 x i8] c"__ormix_personality: => pc=0x\00"
@a3 = private unnamed_addr constant [11 x i8] c" (0x1+0x1)\00"
@e4 = private unnamed_addr constant [35 x i8] c"__ormix_personality: => pc=0x1 (0x\00"
@a4 = private unnamed_addr constant [6 x i8] c"+0x1)\00"
@e5 = private unnamed_addr constant [39 x i8] c"__ormix_personality: => pc=0x1 (0x1+0x\00"
@e6 = private unnamed_addr constant [34 x i8] c"__ormix_personality: classInfo=0x\00"
@e7 = private unnamed_addr constant [42 x i8] c"__ormix_personality: call site (start=+0x\00"
@a7 = private unnamed_addr constant [41 x i8] c", len=5, landingPad=+0x8, actionValue=0)\00"
@e8 = private unnamed_addr constant [66 x i8] c"__ormix_personality: call site (start=+0x1, len=5, landingPad=+0x\00"
@a8 = private unnamed_addr constant [17 x i8] c", actionValue=1)\00"
@e9 = private unnamed_addr constant [36 x i8] c"__ormix_personality: actionEntry=0x\00"
@e10 = private unnamed_addr constant [54 x i8] c"__ormix_personality: encodingSize=4 typeInfoPtrPtr=0x\00"
@a10 = private unnamed_addr constant [18 x i8] c" typeInfoPtr=0x10\00"
@e11 = private unnamed_addr constant [70 x i8] c"__ormix_personality: encodingSize=4 typeInfoPtrPtr=0x1 typeInfoPtr=0x\00"
@e12 = private unnamed_addr constant [49 x i8] c"__ormix_uncaught_exception: ===> uncaught (pc=0x\00"
@e13 = private unnamed_addr constant [53 x i8] c"__ormix_uncaught_exception: ===> uncaught (pc=0x1+0x\00"
@none = private unnamed_addr constant [1 x i8] zeroinitializer
@o0 = private unnamed_addr constant [6 x i8] c"at 0x\00"
@b0 = private unnamed_addr constant [5 x i8] c"+0x1\00"
@o1 = private unnamed_addr constant [10 x i8] c"at 0x1+0x\00"
@uncaught = private unnamed_addr constant [30 x i8] c"Uncaught Stop: stop (0, 0, 0)\00"
@fmt17 = private unnamed_addr constant [12 x i8] c"%s%017lx%s\0A\00"
@fmt = private unnamed_addr constant [10 x i8] c"%s%.*s%s\0A\00"
@line = private unnamed_addr constant [4 x i8] c"%s\0A\00"

@digits = internal global [1048576 x i8] zeroinitializer

declare i8* @memset(i8*, i32, i64)
declare i32 @dprintf(i32, i8*, ...)

; One line: BEFORE, COUNT hex digits, AFTER.
define void @field(i32 %fd, i8* %before, i32 %count, i8* %after) noinline {
  %d = getelementptr [1048576 x i8], [1048576 x i8]* @digits, i32 0, i32 0
  call i32 (i32, i8*, ...) @dprintf(i32 %fd, i8* getelementptr ([10 x i8], [10 x i8]* @fmt, i32 0, i32 0),
                                    i8* %before, i32 %count, i8* %d, i8* %after)
  ret void
}

; The three lengths after BEFORE.
define void @lengths(i32 %fd, i8* %before, i8* %after) noinline {
  call i32 (i32, i8*, ...) @dprintf(i32 %fd, i8* getelementptr ([12 x i8], [12 x i8]* @fmt17, i32 0, i32 0),
                                    i8* %before, i64 ptrtoint (i32 ()* @main to i64), i8* %after)
  call void @field(i32 %fd, i8* %before, i32 60000, i8* %after)
  call void @field(i32 %fd, i8* %before, i32 1048576, i8* %after)
  ret void
}

define i32 @main() {
  %d = getelementptr [1048576 x i8], [1048576 x i8]* @digits, i32 0, i32 0
  call i8* @memset(i8* %d, i32 55, i64 1048576)   ; '7'
  %n = getelementptr [1 x i8], [1 x i8]* @none, i32 0, i32 0
  call void @lengths(i32 2, i8* getelementptr ([85 x i8], [85 x i8]* @e0, i32 0, i32 0), i8* getelementptr ([15 x i8], [15 x i8]* @a0, i32 0, i32 0))
  call void @lengths(i32 2, i8* getelementptr ([109 x i8], [109 x i8]* @e1, i32 0, i32 0), i8* getelementptr ([2 x i8], [2 x i8]* @a1, i32 0, i32 0))
  call void @lengths(i32 2, i8* getelementptr ([29 x i8], [29 x i8]* @e2, i32 0, i32 0), i8* %n)
  call void @lengths(i32 2, i8* getelementptr ([30 x i8], [30 x i8]* @e3, i32 0, i32 0), i8* getelementptr ([11 x i8], [11 x i8]* @a3, i32 0, i32 0))
  call void @lengths(i32 2, i8* getelementptr ([35 x i8], [35 x i8]* @e4, i32 0, i32 0), i8* getelementptr ([6 x i8], [6 x i8]* @a4, i32 0, i32 0))
  call void @lengths(i32 2, i8* getelementptr ([39 x i8], [39 x i8]* @e5, i32 0, i32 0), i8* getelementptr ([2 x i8], [2 x i8]* @a1, i32 0, i32 0))
  call void @lengths(i32 2, i8* getelementptr ([34 x i8], [34 x i8]* @e6, i32 0, i32 0), i8* %n)
  call void @lengths(i32 2, i8* getelementptr ([42 x i8], [42 x i8]* @e7, i32 0, i32 0), i8* getelementptr ([41 x i8], [41 x i8]* @a7, i32 0, i32 0))
  call void @lengths(i32 2, i8* getelementptr ([66 x i8], [66 x i8]* @e8, i32 0, i32 0), i8* getelementptr ([17 x i8], [17 x i8]* @a8, i32 0, i32 0))
  call void @lengths(i32 2, i8* getelementptr ([36 x i8], [36 x i8]* @e9, i32 0, i32 0), i8* %n)
  call void @lengths(i32 2, i8* getelementptr ([54 x i8], [54 x i8]* @e10, i32 0, i32 0), i8* getelementptr ([18 x i8], [18 x i8]* @a10, i32 0, i32 0))
  call void @lengths(i32 2, i8* getelementptr ([70 x i8], [70 x i8]* @e11, i32 0, i32 0), i8* %n)
  call void @lengths(i32 2, i8* getelementptr ([49 x i8], [49 x i8]* @e12, i32 0, i32 0), i8* getelementptr ([6 x i8], [6 x i8]* @a4, i32 0, i32 0))
  call void @lengths(i32 2, i8* getelementptr ([53 x i8], [53 x i8]* @e13, i32 0, i32 0), i8* getelementptr ([2 x i8], [2 x i8]* @a1, i32 0, i32 0))
  call i32 (i32, i8*, ...) @dprintf(i32 1, i8* getelementptr ([4 x i8], [4 x i8]* @line, i32 0, i32 0),
                                    i8* getelementptr ([30 x i8], [30 x i8]* @uncaught, i32 0, i32 0))
  call void @lengths(i32 1, i8* getelementptr ([6 x i8], [6 x i8]* @o0, i32 0, i32 0), i8* getelementptr ([5 x i8], [5 x i8]* @b0, i32 0, i32 0))
  call void @lengths(i32 1, i8* getelementptr ([10 x i8], [10 x i8]* @o1, i32 0, i32 0), i8* %n)
  ret i32 3
}
