; A new raise clears what the last exception left behind.  first catches a
; ValueError, so handled is 1 when its handler returns.  second then raises a
; KeyError that nobody catches; its forced unwinding enters second's cleanup
; pad, whose __ormix_reraise must see handled 0 again and resume ("resume",
; not "reraise" and a new raise).  The report is the KeyError's.

; RUN: %matrix --modes=basic --link-flags=-rdynamic --exit=1 --stdout=OUT --stderr=ERR %s

@KeyError = private unnamed_addr constant [9 x i8] c"KeyError\00"
@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg.first = private unnamed_addr constant [12 x i8] c"handled one\00"
@Msg.second = private unnamed_addr constant [18 x i8] c"nobody wants this\00"
@File = private unnamed_addr constant [9 x i8] c"twice.om\00"
@Fmt.cleanup = private unnamed_addr constant [16 x i8] c"second: cleanup\00"

declare i32 @puts(i8*)

; Catches a ValueError: handled becomes 1.
define void @first() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                           i8* getelementptr ([12 x i8], [12 x i8]* @Msg.first, i32 0, i32 0),
                           i8* getelementptr ([9 x i8], [9 x i8]* @File, i32 0, i32 0),
                           i32 3, i32 1, i64 1, i64 1, i64 1)
          to label %ok unwind label %lpad
ok:
  ret void
lpad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  ret void
}

; Raises a KeyError that nobody catches, through a cleanup of its own.
define void @second() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @ormix_throw(i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0),
                           i8* getelementptr ([18 x i8], [18 x i8]* @Msg.second, i32 0, i32 0),
                           i8* getelementptr ([9 x i8], [9 x i8]* @File, i32 0, i32 0),
                           i32 9, i32 1, i64 2, i64 2, i64 2)
          to label %ok unwind label %lpad
ok:
  ret void
lpad:
  %lp = landingpad { i8*, i8* } cleanup
  call i32 @puts(i8* getelementptr ([16 x i8], [16 x i8]* @Fmt.cleanup, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
}

define i32 @main() {
  call void @first()
  notail call void @second()
  ret i32 0
}

; OUT:      caught ValueError: handled one (1, 1, 1)
; OUT-NEXT: second: cleanup
; OUT-NEXT: Uncaught KeyError: nobody wants this (2, 2, 2)
; OUT-NEXT: at twice.om:9:2
; OUT-NEXT: at __ormix_raise+{{0x[0-9a-f]+}}
; OUT-NEXT: at ormix_throw+{{0x[0-9a-f]+}}
; OUT-NEXT: at second+{{0x[0-9a-f]+}}
; OUT-NEXT: at __ormix_reraise+{{0x[0-9a-f]+}}
; OUT-NEXT: at second+{{0x[0-9a-f]+}}
; OUT-NEXT: at main+{{0x[0-9a-f]+}}
; OUT-NEXT: at {{.+}}+{{0x[0-9a-f]+}}
; OUT-NEXT: at {{.+}}+{{0x[0-9a-f]+}}
; OUT-NEXT: at _start+{{0x[0-9a-f]+}}
; OUT-EMPTY:

; ERR:      __ormix_raise: ===> raise (name=ValueError, msg=handled one, params=[1,1,1])
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ:0x[0-9a-f]+]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_FIRST:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_FIRST:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI:]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=1)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=ValueError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => handler found
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_FIRST]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_FIRST]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=1)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=ValueError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => jumping to landing pad

; The KeyError.
; ERR-NEXT: __ormix_raise: ===> raise (name=KeyError, msg=nobody wants this, params=[2,2,2])
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=KeyError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_SECOND:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_SECOND:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=0)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: => handler not found

; __ormix_raise, ormix_throw, second.
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup force-unwind; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=KeyError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_SECOND]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_SECOND]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=0)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: => jumping to landing pad
; ERR-NEXT: __ormix_reraise: ===> resume

; __ormix_reraise, then second at its pad.
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup force-unwind; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=KeyError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_SECOND]]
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
