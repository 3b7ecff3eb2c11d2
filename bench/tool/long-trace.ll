; long-trace.ll - a program whose trace is as long as its argument says:
; main raises a Stop COUNT times (argv[1], 1000 if none) through a cleanup
; pad and catches it, 49 trace lines a raise, and writes one line of
; its own to stdout at the end.
target datalayout = "e-m:e-p270:32:32-p271:32:32-p272:64:64-i64:64-f80:128-n8:16:32:64-S128"
target triple = "x86_64-pc-linux-gnu"

%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }

declare void @__ormix_raise(%ormix_exception*) noreturn
declare void @__ormix_reraise() noreturn
declare i32 @__ormix_personality(...)
declare i64 @atol(i8*)
declare i32 @printf(i8*, ...)

$Stop = comdat any
@Stop = linkonce_odr constant [5 x i8] c"Stop\00", comdat
@file = private unnamed_addr constant [14 x i8] c"long-trace.om\00"
@msg = private unnamed_addr constant [5 x i8] c"stop\00"
@done = private unnamed_addr constant [17 x i8] c"%ld raises done\0A\00"

define void @thrower(i64 %i) noinline {
  %e = alloca %ormix_exception
  %f0 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 0
  store i8* getelementptr ([5 x i8], [5 x i8]* @Stop, i32 0, i32 0), i8** %f0
  %f1 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 1
  store i8* getelementptr ([14 x i8], [14 x i8]* @file, i32 0, i32 0), i8** %f1
  %f2 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 2
  store i32 1, i32* %f2
  %f3 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 3
  store i32 1, i32* %f3
  %f4 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 4
  store i8* null, i8** %f4
  %f5 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 5
  store i8* getelementptr ([5 x i8], [5 x i8]* @msg, i32 0, i32 0), i8** %f5
  %p = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 6, i32 0
  store i64 %i, i64* %p
  %q = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 6, i32 1
  store i64 0, i64* %q
  %r = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 6, i32 2
  store i64 0, i64* %r
  call void @__ormix_raise(%ormix_exception* %e)
  unreachable
}

define void @middle(i64 %i) noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @thrower(i64 %i) to label %ok unwind label %cleanup
ok:
  ret void
cleanup:
  %lp = landingpad { i8*, i8* } cleanup
  call void @__ormix_reraise()
  unreachable
}

define i32 @main(i32 %argc, i8** %argv) personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
entry:
  %has = icmp sgt i32 %argc, 1
  br i1 %has, label %arg, label %loop
arg:
  %p1 = getelementptr i8*, i8** %argv, i64 1
  %s = load i8*, i8** %p1
  %v = call i64 @atol(i8* %s)
  br label %loop
loop:
  %count = phi i64 [ 1000, %entry ], [ %v, %arg ], [ %count, %caught ]
  %i = phi i64 [ 0, %entry ], [ 0, %arg ], [ %next, %caught ]
  %more = icmp slt i64 %i, %count
  br i1 %more, label %body, label %end
body:
  invoke void @middle(i64 %i) to label %caught unwind label %handler
handler:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([5 x i8], [5 x i8]* @Stop, i32 0, i32 0)
  br label %caught
caught:
  %next = add i64 %i, 1
  br label %loop
end:
  call i32 (i8*, ...) @printf(i8* getelementptr ([17 x i8], [17 x i8]* @done, i32 0, i32 0), i64 %count)
  ret i32 0
}
