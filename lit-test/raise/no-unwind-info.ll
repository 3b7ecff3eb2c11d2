; A frame without unwind information ends the stack for the unwinder.  Here
; the raise goes through a C function built without unwind tables, so the
; search stops at it: main's catch-all is never reached, the exception is
; uncaught, and the forced unwinding reports the end of the stack in that
; frame.  That last call has the C function's ip, but no region start the
; unwinder knows of: it traces as (nil)+ip, and the report prints the frame
; the same way.  Its pad in main never runs.
;
; libgcc_s still answers _Unwind_GetRegionStart there with the start of the
; previous frame (thrower), and LLVM's libunwind with 0: the stop function
; takes no region start at the end of the stack, so both read the same.
;
; RUN: %ormixcc %s %S/Inputs/no-unwind-info.c -o %t -rdynamic -fno-asynchronous-unwind-tables -fno-unwind-tables
; RUN: %expect-exit 1 %t > %t.out 2> %t.err
; RUN: cat %t.err %t.out | FileCheck %s --match-full-lines

@Type = private unnamed_addr constant [9 x i8] c"LostType\00"
@Msg = private unnamed_addr constant [8 x i8] c"no path\00"
@File = private unnamed_addr constant [8 x i8] c"lost.om\00"
@Caught = private unnamed_addr constant [14 x i8] c"main: caught\0A\00"

define void @thrower() noinline {
  call void @ormix_throw(i8* getelementptr ([9 x i8], [9 x i8]* @Type, i32 0, i32 0),
                         i8* getelementptr ([8 x i8], [8 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([8 x i8], [8 x i8]* @File, i32 0, i32 0),
                         i32 3, i32 0, i64 0, i64 0, i64 0)
  unreachable
}

declare void @no_unwind_info()

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @no_unwind_info() to label %ok unwind label %lpad
ok:
  ret i32 0
lpad:
  %lp = landingpad { i8*, i8* } catch i8* null
  call i32 (i8*, ...) @printf(i8* getelementptr ([14 x i8], [14 x i8]* @Caught, i32 0, i32 0))
  ret i32 2
}

; CHECK:      __ormix_raise: ===> raise (name=LostType, msg=no path, params=[0,0,0])
; CHECK-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=0x[[#%x,RAISE:]]+0x[[#%x,RAISE_OFF:]])
; CHECK-NEXT: __ormix_uncaught_exception: continue
; CHECK-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=0x[[#%x,THROW:]]+0x[[#%x,THROW_OFF:]])
; CHECK-NEXT: __ormix_uncaught_exception: continue
; CHECK-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=0x[[#%x,THROWER:]]+0x[[#%x,THROWER_OFF:]])
; CHECK-NEXT: __ormix_uncaught_exception: continue
; CHECK-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=(nil)+0x[[#%x,IP:]])
; CHECK-NEXT: __ormix_uncaught_exception: end of stack
; CHECK-NEXT: Uncaught LostType: no path (0, 0, 0)
; CHECK-NEXT: at lost.om:3:1
; CHECK-NEXT: at __ormix_raise+0x[[#%x,RAISE_OFF]]
; CHECK-NEXT: at ormix_throw+0x[[#%x,THROW_OFF]]
; CHECK-NEXT: at thrower+0x[[#%x,THROWER_OFF]]
; CHECK-NEXT: at (nil)+0x[[#%x,IP]]
; CHECK-EMPTY:
