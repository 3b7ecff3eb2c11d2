; LLVM 14's default instruction selector for AArch64 at -O0, GlobalISel,
; miscompiles landing pads: a value computed before an invoke and used in
; its landing pad is not reloaded there, so the handler reads whatever the
; register holds after the unwinder entered the pad.  The bench builds
; every program with -fno-global-isel (the driver flags of the cross build),
; and so should a code generator at -O0 (docs/codegen.md, "AArch64").
; This test shows the fault, so that it says when a newer LLVM has mended
; it: with -fglobal-isel the handler does not print 42; with the other
; selector, and at -O1, it does.
; REQUIRES: aarch64
; RUN: %ormixcc %s -o %t.gisel -O0 -fglobal-isel
; RUN: %expect-exit 0 %t.gisel 2> /dev/null | FileCheck %s --check-prefix=GISEL --match-full-lines
; GISEL-NOT: handler: count=42
; GISEL:     handler: count={{[0-9]+}}
; RUN: %ormixcc %s -o %t.sdag -O0 -fno-global-isel
; RUN: %expect-exit 0 %t.sdag 2> /dev/null | FileCheck %s --check-prefix=RIGHT --match-full-lines
; RUN: %ormixcc %s -o %t.O1 -O1 -fglobal-isel
; RUN: %expect-exit 0 %t.O1 2> /dev/null | FileCheck %s --check-prefix=RIGHT --match-full-lines
; RIGHT: handler: count=42
; RIGHT-EMPTY:

@Type = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [6 x i8] c"gi.om\00"
@Fmt = private unnamed_addr constant [20 x i8] c"handler: count=%ld\0A\00"


define void @thrower() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @Type, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([6 x i8], [6 x i8]* @File, i32 0, i32 0),
                         i32 1, i32 0, i64 0, i64 0, i64 0)
  unreachable
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
entry:
  %count = load volatile i64, i64* @now
  %c = add i64 %count, 42
  invoke void @thrower() to label %ok unwind label %pad
ok:
  ret i32 1
pad:
  %lp = landingpad { i8*, i8* } catch i8* null
  call i32 (i8*, ...) @printf(i8* getelementptr ([20 x i8], [20 x i8]* @Fmt, i32 0, i32 0), i64 %c)
  ret i32 0
}
