; An exception that nobody catches, raised through two cleanup-only landing
; pads.  After the failed search the forced unwinding records each frame
; ("uncaught", "continue") and the personality, called with "cleanup
; force-unwind", enters load's pad and then main's.  Each pad runs before the
; report; its __ormix_reraise resumes the forced unwinding, which presents
; __ormix_reraise and the pad's frame again, so the backtrace holds those
; frames too, and the frames after each pad are still recorded.  Built at
; every optimisation level: the trace and the report are the same.

; RUN: %matrix --modes=opt-levels --link-flags=-rdynamic --exit=1 --stdout=OUT --stderr=ERR %s

@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [10 x i8] c"no config\00"
@File = private unnamed_addr constant [11 x i8] c"startup.om\00"
@Fmt.load = private unnamed_addr constant [13 x i8] c"load: unlock\00"
@Fmt.main = private unnamed_addr constant [16 x i8] c"main: flush log\00"

declare i32 @puts(i8*)

define void @thrower() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([10 x i8], [10 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([11 x i8], [11 x i8]* @File, i32 0, i32 0),
                         i32 1, i32 0, i64 1, i64 2, i64 3)
  unreachable
}

define void @load() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @thrower() to label %ok unwind label %lpad
ok:
  ret void
lpad:
  %lp = landingpad { i8*, i8* } cleanup
  call i32 @puts(i8* getelementptr ([13 x i8], [13 x i8]* @Fmt.load, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @load() to label %ok unwind label %lpad
ok:
  ret i32 0
lpad:
  %lp = landingpad { i8*, i8* } cleanup
  call i32 @puts(i8* getelementptr ([16 x i8], [16 x i8]* @Fmt.main, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
}

; OUT:      load: unlock
; OUT-NEXT: main: flush log
; OUT-NEXT: Uncaught ValueError: no config (1, 2, 3)
; OUT-NEXT: at startup.om:1:1
; OUT-NEXT: at __ormix_raise+{{0x[0-9a-f]+}}
; OUT-NEXT: at ormix_throw+{{0x[0-9a-f]+}}
; OUT-NEXT: at thrower+{{0x[0-9a-f]+}}
; OUT-NEXT: at load+{{0x[0-9a-f]+}}
; OUT-NEXT: at __ormix_reraise+{{0x[0-9a-f]+}}
; OUT-NEXT: at load+{{0x[0-9a-f]+}}
; OUT-NEXT: at main+{{0x[0-9a-f]+}}
; OUT-NEXT: at __ormix_reraise+{{0x[0-9a-f]+}}
; OUT-NEXT: at main+{{0x[0-9a-f]+}}
; OUT-NEXT: at {{.+}}+{{0x[0-9a-f]+}}
; OUT-NEXT: at {{.+}}+{{0x[0-9a-f]+}}
; OUT-NEXT: at _start+{{0x[0-9a-f]+}}
; OUT-EMPTY:

; ERR:      __ormix_raise: ===> raise (name=ValueError, msg=no config, params=[1,2,3])

; Search phase: no handler.
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ:0x[0-9a-f]+]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_LOAD:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_LOAD:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=0)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: => handler not found
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_MAIN:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_MAIN:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=0)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: => handler not found

; Forced unwinding: __ormix_raise, ormix_throw, thrower, then load.
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup force-unwind; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_LOAD]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_LOAD]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=0)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: => jumping to landing pad
; ERR-NEXT: __ormix_reraise: ===> resume

; __ormix_reraise, then load again at the call in its pad.
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup force-unwind; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_LOAD]]
; ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=0)
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+(nil), actionValue=0)
; ERR-NEXT: __ormix_personality: no landing pad, skipping

; main, its pad, __ormix_reraise and main again.
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup force-unwind; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_MAIN]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_MAIN]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=0)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: => jumping to landing pad
; ERR-NEXT: __ormix_reraise: ===> resume
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup force-unwind; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_MAIN]]
; ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=0)
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+(nil), actionValue=0)
; ERR-NEXT: __ormix_personality: no landing pad, skipping

; The C runtime's frames below main, then the end of the stack.
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=(nil)+(nil))
; ERR-NEXT: __ormix_uncaught_exception: end of stack
; ERR-EMPTY:
