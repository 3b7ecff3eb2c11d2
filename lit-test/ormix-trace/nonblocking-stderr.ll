; ormix-trace delivers every line whole, in order and unglued, when its own
; stderr is a non-blocking pipe (a test harness may set O_NONBLOCK on the
; pipe it hands down) that its reader drains slowly: a full pipe refuses
; the tool's writes with EAGAIN, and takes part of a long one.
;
; The program raises 400 times through a cleanup, by turns with a short
; message and with one of 10 KB, the raise number in the first parameter.
; What the tool writes through a page-sized O_NONBLOCK pipe that
; slow-reader.py reads a little at a time must be what it writes into a
; plain file, byte for byte but for the addresses left, which move from
; run to run.
;
; REQUIRES: ormix-trace
; RUN: %ormixcc %s -o %t
; RUN: %expect-exit 0 %ormix-trace -- %t > %t.out 2> %t.file.err
; RUN: python3 %S/../trace/Inputs/slow-reader.py %t.pipe.err %expect-exit 0 %ormix-trace -- %t > %t.out
; RUN: FileCheck %s --match-full-lines < %t.pipe.err
; RUN: grep -c "===> raise" %t.pipe.err | FileCheck %s --check-prefix=COUNT
; RUN: sed -E 's/0x[0-9a-f]+/0x?/g' %t.file.err > %t.file.norm
; RUN: sed -E 's/0x[0-9a-f]+/0x?/g' %t.pipe.err > %t.pipe.norm
; RUN: diff %t.file.norm %t.pipe.norm

@Error = private unnamed_addr constant [9 x i8] c"PipeFull\00"
@Short = private unnamed_addr constant [6 x i8] c"short\00"
@File = private unnamed_addr constant [11 x i8] c"deliver.om\00"
@Long = internal global [10241 x i8] zeroinitializer

declare i8* @memset(i8*, i32, i64)

define void @thrower(i8* %msg, i64 %i) noinline {
  call void @ormix_throw(i8* getelementptr ([9 x i8], [9 x i8]* @Error, i32 0, i32 0), i8* %msg,
                         i8* getelementptr ([11 x i8], [11 x i8]* @File, i32 0, i32 0),
                         i32 3, i32 4, i64 %i, i64 0, i64 0)
  unreachable
}

define void @middle(i8* %msg, i64 %i) noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @thrower(i8* %msg, i64 %i) to label %ok unwind label %cleanup
ok:
  ret void
cleanup:
  %lp = landingpad { i8*, i8* } cleanup
  call void @__ormix_reraise()
  unreachable
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
entry:
  %long = getelementptr [10241 x i8], [10241 x i8]* @Long, i32 0, i32 0
  call i8* @memset(i8* %long, i32 120, i64 10239)
  %last = getelementptr [10241 x i8], [10241 x i8]* @Long, i32 0, i32 10239
  store i8 33, i8* %last
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %next, %caught ]
  %odd = trunc i64 %i to i1
  %msg = select i1 %odd, i8* %long, i8* getelementptr ([6 x i8], [6 x i8]* @Short, i32 0, i32 0)
  invoke void @middle(i8* %msg, i64 %i) to label %caught unwind label %handler
handler:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([9 x i8], [9 x i8]* @Error, i32 0, i32 0)
  br label %caught
caught:
  %next = add i64 %i, 1
  %more = icmp ult i64 %next, 400
  br i1 %more, label %loop, label %done
done:
  ret i32 0
}

; CHECK:      __ormix_raise: ===> raise (name=PipeFull, msg=short, params=[0,0,0])
; CHECK-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=libormix_support.so.0!{{.+}}, context=[stack])
; CHECK-NEXT: __ormix_personality: => exception name=PipeFull
; CHECK-NEXT: __ormix_personality: lsda=middle:LSDA
; CHECK:      __ormix_reraise: ===> resume
; CHECK:      __ormix_personality: => jumping to landing pad
; CHECK-NEXT: __ormix_raise: ===> raise (name=PipeFull, msg={{x+}}!, params=[1,0,0])
; CHECK-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=libormix_support.so.0!{{.+}}, context=[stack])
; CHECK:      __ormix_raise: ===> raise (name=PipeFull, msg={{x+}}!, params=[399,0,0])
; CHECK:      __ormix_reraise: ===> resume
; CHECK:      __ormix_personality: => jumping to landing pad
; CHECK-EMPTY:

; COUNT: 400
