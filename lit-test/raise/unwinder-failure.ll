; When the unwinder itself fails, __ormix_raise stops with its fatal line.
; A frame here names a personality that answers the search phase with an
; error (_URC_FATAL_PHASE1_ERROR): _Unwind_RaiseException returns it instead
; of end of stack.  With an argument the same personality lets the search
; pass (continue unwinding), so the exception is uncaught, and then fails
; the forced unwinding (_URC_FATAL_PHASE2_ERROR): _Unwind_ForcedUnwind
; returns.
; RUN: %ormixcc %s -o %t
; RUN: %expect-signal SIGABRT %t 2> %t.err | count 0
; RUN: FileCheck %s --check-prefix=PHASE1 --match-full-lines < %t.err
; RUN: %expect-signal SIGABRT %t forced 2> %t.err | count 0
; RUN: FileCheck %s --check-prefix=PHASE2 --match-full-lines < %t.err

@Type = private unnamed_addr constant [10 x i8] c"LostError\00"
@Msg = private unnamed_addr constant [8 x i8] c"nowhere\00"
@File = private unnamed_addr constant [8 x i8] c"lost.om\00"

; _URC_CONTINUE_UNWIND (8) in the search phase when @failPhase2 is set,
; otherwise _URC_FATAL_PHASE1_ERROR (3); _URC_FATAL_PHASE2_ERROR (2) in
; every other phase.
@failPhase2 = global i1 false
define i32 @broken_personality(i32 %version, i32 %actions, i64 %class, i8* %exn, i8* %ctx) {
  %search = and i32 %actions, 1
  %is.search = icmp ne i32 %search, 0
  br i1 %is.search, label %search.phase, label %other
search.phase:
  %pass = load i1, i1* @failPhase2
  %code = select i1 %pass, i32 8, i32 3
  ret i32 %code
other:
  ret i32 2
}

define void @guarded() noinline personality i8* bitcast (i32 (i32, i32, i64, i8*, i8*)* @broken_personality to i8*) {
  invoke void @ormix_throw(i8* getelementptr ([10 x i8], [10 x i8]* @Type, i32 0, i32 0),
                           i8* getelementptr ([8 x i8], [8 x i8]* @Msg, i32 0, i32 0),
                           i8* getelementptr ([8 x i8], [8 x i8]* @File, i32 0, i32 0),
                           i32 1, i32 0, i64 0, i64 0, i64 0)
          to label %ok unwind label %lpad
ok:
  ret void
lpad:
  %lp = landingpad { i8*, i8* } cleanup
  call void @__ormix_reraise()
  unreachable
}

define i32 @main(i32 %argc, i8** %argv) {
  %forced = icmp sgt i32 %argc, 1
  store i1 %forced, i1* @failPhase2
  call void @guarded()
  ret i32 0
}

; PHASE1:      __ormix_raise: ===> raise (name=LostError, msg=nowhere, params=[0,0,0])
; PHASE1-NEXT: __ormix_raise fatal: (result == _URC_END_OF_STACK) && "Unexpected error during unwinding"
; PHASE1-EMPTY:

; The stop function sees __ormix_raise, ormix_throw and guarded; then the
; personality of guarded fails the forced unwinding.
; PHASE2:      __ormix_raise: ===> raise (name=LostError, msg=nowhere, params=[0,0,0])
; PHASE2-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; PHASE2-NEXT: __ormix_uncaught_exception: continue
; PHASE2-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; PHASE2-NEXT: __ormix_uncaught_exception: continue
; PHASE2-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; PHASE2-NEXT: __ormix_uncaught_exception: continue
; PHASE2-NEXT: __ormix_raise fatal: _Unwind_ForcedUnwind should not return
; PHASE2-EMPTY:
