; A raise inside a cleanup landing pad during forced unwinding.  Nobody
; catches the ValueError, so its forced unwinding records four frames and
; enters close's pad, which raises a KeyError.  That raise starts over: a new
; search (it fails too), then a new forced unwinding with an empty backtrace.
; The report names the KeyError, and its backtrace holds only the frames of
; the second unwinding: the raise in close's pad, main and the C runtime, and
; none of the ValueError's (no thrower frame).

; RUN: %matrix --modes=basic --link-flags=-rdynamic --exit=1 --stdout=OUT --stderr=ERR %s

@KeyError = private unnamed_addr constant [9 x i8] c"KeyError\00"
@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg.first = private unnamed_addr constant [6 x i8] c"first\00"
@Msg.second = private unnamed_addr constant [18 x i8] c"raised in cleanup\00"
@File = private unnamed_addr constant [11 x i8] c"replace.om\00"

define void @thrower() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([6 x i8], [6 x i8]* @Msg.first, i32 0, i32 0),
                         i8* getelementptr ([11 x i8], [11 x i8]* @File, i32 0, i32 0),
                         i32 1, i32 1, i64 1, i64 0, i64 0)
  unreachable
}

; Its cleanup raises a KeyError instead of passing the ValueError on.
define void @close() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @thrower() to label %ok unwind label %lpad
ok:
  ret void
lpad:
  %lp = landingpad { i8*, i8* } cleanup
  call void @ormix_throw(i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0),
                         i8* getelementptr ([18 x i8], [18 x i8]* @Msg.second, i32 0, i32 0),
                         i8* getelementptr ([11 x i8], [11 x i8]* @File, i32 0, i32 0),
                         i32 20, i32 5, i64 2, i64 0, i64 0)
  unreachable
}

define i32 @main() {
  notail call void @close()
  ret i32 0
}

; OUT:      Uncaught KeyError: raised in cleanup (2, 0, 0)
; OUT-NEXT: at replace.om:20:6
; OUT-NEXT: at __ormix_raise+{{0x[0-9a-f]+}}
; OUT-NEXT: at ormix_throw+{{0x[0-9a-f]+}}
; OUT-NEXT: at close+{{0x[0-9a-f]+}}
; OUT-NEXT: at main+{{0x[0-9a-f]+}}
; OUT-NEXT: at {{.+}}+{{0x[0-9a-f]+}}
; OUT-NEXT: at {{.+}}+{{0x[0-9a-f]+}}
; OUT-NEXT: at _start+{{0x[0-9a-f]+}}
; OUT-EMPTY:

; ERR:      __ormix_raise: ===> raise (name=ValueError, msg=first, params=[1,0,0])
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ:0x[0-9a-f]+]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_CLOSE:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_CLOSE:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=0)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: => handler not found

; __ormix_raise, ormix_throw, thrower, close.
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
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_CLOSE]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_CLOSE]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=0)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: => jumping to landing pad

; close's pad raises the KeyError.
; ERR-NEXT: __ormix_raise: ===> raise (name=KeyError, msg=raised in cleanup, params=[2,0,0])
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=KeyError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_CLOSE]]
; ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=0)
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+(nil), actionValue=0)
; ERR-NEXT: __ormix_personality: no landing pad, skipping

; __ormix_raise, ormix_throw, close at its pad.
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup force-unwind; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=KeyError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_CLOSE]]
; ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=0)
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+(nil), actionValue=0)
; ERR-NEXT: __ormix_personality: no landing pad, skipping

; main and the C runtime's three frames.
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=(nil)+(nil))
; ERR-NEXT: __ormix_uncaught_exception: end of stack
; ERR-EMPTY:
