; When the unwinder itself fails, __ormix_raise stops with its fatal line.
; A frame here names a personality that answers the search phase with an
; error (_URC_FATAL_PHASE1_ERROR): _Unwind_RaiseException returns it instead
; of end of stack.  With an argument the same personality lets the search
; pass (continue unwinding), so the exception is uncaught, and then fails
; the forced unwinding (_URC_FATAL_PHASE2_ERROR): _Unwind_ForcedUnwind
; returns.  With the argument "handler" the personality finds a handler in
; the search and fails the cleanup phase that follows, so
; _Unwind_RaiseException returns _URC_FATAL_PHASE2_ERROR: any code but end
; of stack is fatal there, with the same line.
;
; On aarch64 libgcc_s's reason code is not the one the unwinder meant (the
; README, "The uncaught path on aarch64"), so the raise decides from what the
; library saw: no frame of its own answered "handler found" in the first and
; third runs (the failing personality is not the library's), so it unwinds
; by force, and the same personality then fails that: the forced unwinding's
; fatal line.  The failure is fatal on both targets.
; RUN: %matrix --modes=O0 --signal=SIGABRT --empty-stdout %s \
; RUN:   --run= --stderr=SEARCH-%{arch} --run=forced --stderr=PHASE2 --run=handler --stderr=SEARCH-%{arch}

@Type = private unnamed_addr constant [10 x i8] c"LostError\00"
@Msg = private unnamed_addr constant [8 x i8] c"nowhere\00"
@File = private unnamed_addr constant [8 x i8] c"lost.om\00"

; @searchCode in the search phase: _URC_FATAL_PHASE1_ERROR (3),
; _URC_CONTINUE_UNWIND (8) or _URC_HANDLER_FOUND (6); _URC_FATAL_PHASE2_ERROR
; (2) in every other phase.
@searchCode = global i32 3
define i32 @broken_personality(i32 %version, i32 %actions, i64 %class, i8* %exn, i8* %ctx) {
  %search = and i32 %actions, 1
  %is.search = icmp ne i32 %search, 0
  br i1 %is.search, label %search.phase, label %other
search.phase:
  %code = load i32, i32* @searchCode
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

; The argument's first letter: 'f' (forced) or 'h' (handler).
define i32 @main(i32 %argc, i8** %argv) {
  %has.arg = icmp sgt i32 %argc, 1
  br i1 %has.arg, label %arg, label %run
arg:
  %slot = getelementptr i8*, i8** %argv, i64 1
  %word = load i8*, i8** %slot
  %letter = load i8, i8* %word
  %forced = icmp eq i8 %letter, 102
  %code = select i1 %forced, i32 8, i32 6
  store i32 %code, i32* @searchCode
  br label %run
run:
  call void @guarded()
  ret i32 0
}

; SEARCH-X86_64:      __ormix_raise: ===> raise (name=LostError, msg=nowhere, params=[0,0,0])
; SEARCH-X86_64-NEXT: __ormix_raise fatal: (result == _URC_END_OF_STACK) && "Unexpected error during unwinding"
; SEARCH-X86_64-EMPTY:

; SEARCH-AARCH64:      __ormix_raise: ===> raise (name=LostError, msg=nowhere, params=[0,0,0])
; SEARCH-AARCH64-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; SEARCH-AARCH64-NEXT: __ormix_uncaught_exception: continue
; SEARCH-AARCH64-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; SEARCH-AARCH64-NEXT: __ormix_uncaught_exception: continue
; SEARCH-AARCH64-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; SEARCH-AARCH64-NEXT: __ormix_uncaught_exception: continue
; SEARCH-AARCH64-NEXT: __ormix_raise fatal: _Unwind_ForcedUnwind should not return
; SEARCH-AARCH64-EMPTY:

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
