; An exception raised 3001 calls deep with nobody to catch it: the trace
; still has one uncaught line for every frame, but the backtrace keeps only
; the innermost 1024 of them, and the report prints exactly those.  With a
; cleanup in main, far past the 1024th frame, the forced unwinding still
; enters it (and resumes) before the report.  Built at -O2: the work after
; the recursive call keeps every frame on the stack.
; RUN: %matrix --modes=O2 --link-flags=-rdynamic --exit=1 %s \
; RUN:   --run= --stdout=OUT --stderr=ERR --run=cleanup --stdout=CLEANUP-OUT,OUT --stderr=CLEANUP-ERR

@Type = private unnamed_addr constant [15 x i8] c"RecursionError\00"
@Msg = private unnamed_addr constant [11 x i8] c"bottom hit\00"
@File = private unnamed_addr constant [8 x i8] c"deep.om\00"
@CleanupMsg = private unnamed_addr constant [17 x i8] c"cleanup in main\0A\00"
@Sink = global i32 0

define void @recurse(i32 %n) noinline {
  %bottom = icmp eq i32 %n, 0
  br i1 %bottom, label %raise, label %down
raise:
  call void @ormix_throw(i8* getelementptr ([15 x i8], [15 x i8]* @Type, i32 0, i32 0),
                         i8* getelementptr ([11 x i8], [11 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([8 x i8], [8 x i8]* @File, i32 0, i32 0),
                         i32 7, i32 2, i64 3000, i64 0, i64 -3000)
  unreachable
down:
  %m = sub i32 %n, 1
  call void @recurse(i32 %m)
  ; Neither a tail call nor a loop: a volatile store after the call.
  store volatile i32 %n, i32* @Sink
  ret void
}

define i32 @main(i32 %argc, i8** %argv) personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %with.cleanup = icmp sgt i32 %argc, 1
  br i1 %with.cleanup, label %guarded, label %plain
plain:
  call void @recurse(i32 3000)
  ret i32 0
guarded:
  invoke void @recurse(i32 3000) to label %ok unwind label %lpad
ok:
  ret i32 0
lpad:
  %lp = landingpad { i8*, i8* } cleanup
  call i32 (i8*, ...) @printf(i8* getelementptr ([17 x i8], [17 x i8]* @CleanupMsg, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
}

; The report: __ormix_raise, ormix_throw and 1022 of the 3001 recurse frames.
; CLEANUP-OUT:      cleanup in main
; OUT:              Uncaught RecursionError: bottom hit (3000, 0, -3000)
; OUT-NEXT:         at deep.om:7:3
; OUT-NEXT:         at __ormix_raise+{{0x[0-9a-f]+}}
; OUT-NEXT:         at ormix_throw+{{0x[0-9a-f]+}}
; OUT-COUNT-1022:   at recurse+{{0x[0-9a-f]+}}
; OUT-EMPTY:

; The trace: __ormix_raise, ormix_throw, 3001 recurse frames, main and the
; three frames of the C runtime, then the end of the stack.
; ERR:          __ormix_raise: ===> raise (name=RecursionError, msg=bottom hit, params=[3000,0,-3000])
; ERR-COUNT-3007: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT:     __ormix_uncaught_exception: continue
; ERR-NEXT:     __ormix_uncaught_exception: ===> uncaught (pc=(nil)+(nil))
; ERR-NEXT:     __ormix_uncaught_exception: end of stack
; ERR-EMPTY:

; With the cleanup: the same frames up to main, then main's pad, whose
; re-raise resumes the forced unwinding from __ormix_reraise's own frame,
; through main again, into the C runtime.
; CLEANUP-ERR:            __ormix_raise: ===> raise (name=RecursionError, msg=bottom hit, params=[3000,0,-3000])
; CLEANUP-ERR:            __ormix_personality: => handler not found
; CLEANUP-ERR-COUNT-3004: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; CLEANUP-ERR-NEXT:       __ormix_uncaught_exception: continue
; CLEANUP-ERR-NEXT:       __ormix_personality: ===> entry (actions = cleanup force-unwind; {{.*}})
; CLEANUP-ERR:            __ormix_personality: => jumping to landing pad
; CLEANUP-ERR-NEXT:       __ormix_reraise: ===> resume
; CLEANUP-ERR-COUNT-5:    __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; CLEANUP-ERR-NEXT:       __ormix_uncaught_exception: continue
; CLEANUP-ERR-NEXT:       __ormix_uncaught_exception: ===> uncaught (pc=(nil)+(nil))
; CLEANUP-ERR-NEXT:       __ormix_uncaught_exception: end of stack
; CLEANUP-ERR-EMPTY:
