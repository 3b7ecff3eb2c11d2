; A pad still open when an exception raised from its code ends at a frame
; without unwind information: main's cleanup pad, entered while a
; ValueError that nothing catches is unwound by force, calls a C function
; built without unwind tables, and a KeyError raised below it finds the
; stack ending there (`uncaught (pc=(nil)+ip)`, not the stack's real end
; at (nil)+(nil)).  The report comes, for the KeyError; main's frame was
; never visited, so nothing says its pad lost its exception: ormix-trace
; gives no warning, at -O0 and -O2.
;
; REQUIRES: ormix-trace
; RUN: %ormixcc %s %S/../raise/Inputs/no-unwind-info.c -o %t.O0 -rdynamic -fno-asynchronous-unwind-tables -fno-unwind-tables
; RUN: %ormixcc %s %S/../raise/Inputs/no-unwind-info.c -o %t.O2 -O2 -rdynamic -fno-asynchronous-unwind-tables -fno-unwind-tables
; RUN: %expect-exit 1 %ormix-trace -- %t.O0 > %t.O0.out 2> %t.O0.err
; RUN: FileCheck %s --check-prefix=OUT --match-full-lines < %t.O0.out
; RUN: FileCheck %s --check-prefix=TRACE --match-full-lines < %t.O0.err
; RUN: FileCheck %s --check-prefix=QUIET < %t.O0.err
; RUN: %expect-exit 1 %ormix-trace -- %t.O2 2>&1 > /dev/null | FileCheck %s --check-prefix=QUIET

@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@KeyError = private unnamed_addr constant [9 x i8] c"KeyError\00"
@Msg = private unnamed_addr constant [7 x i8] c"failed\00"
@File = private unnamed_addr constant [8 x i8] c"ends.om\00"

declare void @no_unwind_info()

define void @work() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([7 x i8], [7 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([8 x i8], [8 x i8]* @File, i32 0, i32 0),
                         i32 1, i32 0, i64 1, i64 0, i64 0)
  unreachable
}

; Called by no_unwind_info.
define void @thrower() noinline {
  call void @ormix_throw(i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0),
                         i8* getelementptr ([7 x i8], [7 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([8 x i8], [8 x i8]* @File, i32 0, i32 0),
                         i32 2, i32 0, i64 2, i64 0, i64 0)
  unreachable
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %done unwind label %cleanup
cleanup:
  %lp = landingpad { i8*, i8* } cleanup
  call void @no_unwind_info()
  call void @__ormix_reraise()
  unreachable
done:
  ret i32 0
}

; OUT:      Uncaught KeyError: failed (2, 0, 0)
; OUT-NEXT: at ends.om:2:1

; TRACE:      __ormix_raise: ===> raise (name=ValueError, msg=failed, params=[1,0,0])
; TRACE:      __ormix_uncaught_exception: ===> uncaught (pc=main+{{0x[0-9a-f]+}})
; TRACE:      __ormix_personality: => jumping to landing pad
; TRACE-NEXT: __ormix_raise: ===> raise (name=KeyError, msg=failed, params=[2,0,0])
; TRACE:      __ormix_uncaught_exception: ===> uncaught (pc=(nil)+0x{{[0-9a-f]+}})
; TRACE-NEXT: __ormix_uncaught_exception: end of stack
; QUIET-NOT:  ormix-trace:
