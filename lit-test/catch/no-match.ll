; A clause that matches nothing: parse catches only KeyError, and a
; ValueError passes through it to main.  The search phase reads parse's entry,
; answers "handler not found" and goes on to main, which has the handler.
; The cleanup phase still enters parse's landing pad; the pad sees that the
; payload is not a KeyError and calls __ormix_reraise, which resumes the
; unwinding (handled is still 0).  The unwinder then looks at parse once more,
; now at the call in the landing pad, which no record with a pad covers, and
; goes on to main.  Run in each type-table encoding (4 or 8 bytes an entry).

; RUN: %matrix --modes=code-models --exit=0 --stdout=OUT --stderr=ERR %s

@KeyError = private unnamed_addr constant [9 x i8] c"KeyError\00"
@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [12 x i8] c"not numeric\00"
@File = private unnamed_addr constant [9 x i8] c"parse.om\00"
@Fmt.pass = private unnamed_addr constant [31 x i8] c"parse: not a KeyError, passing\00"

declare i32 @puts(i8*)

define void @thrower() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([12 x i8], [12 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @File, i32 0, i32 0),
                         i32 40, i32 8, i64 0, i64 1, i64 0)
  unreachable
}

; Catches KeyError only.  Entered for the ValueError in the cleanup phase all
; the same, it sees the type is not its own and passes the exception on.
define void @parse() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @thrower() to label %ok unwind label %lpad
ok:
  ret void
lpad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %is.key = call i1 @ormix_is_a(i8* %payload, i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0))
  br i1 %is.key, label %on.key, label %pass
on.key:
  call void @ormix_print_caught(i8* %payload)
  ret void
pass:
  call i32 @puts(i8* getelementptr ([31 x i8], [31 x i8]* @Fmt.pass, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @parse() to label %ok unwind label %lpad
ok:
  ret i32 1
lpad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  ret i32 0
}

; OUT:      parse: not a KeyError, passing
; OUT-NEXT: caught ValueError: not numeric (0, 1, 0)
; OUT-EMPTY:
; ERR:      __ormix_raise: ===> raise (name=ValueError, msg=not numeric, params=[0,1,0])

; Search phase.
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ:0x[0-9a-f]+]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_PARSE:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_PARSE:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI_PARSE:]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=1)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI_PARSE]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=KeyError
; ERR-NEXT: __ormix_personality: => handler not found
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_MAIN:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_MAIN:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI_MAIN:]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=1)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI_MAIN]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=ValueError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => handler found

; Cleanup phase: parse's pad is entered although nothing matched.
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_PARSE]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_PARSE]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI_PARSE]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=1)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI_PARSE]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=KeyError
; ERR-NEXT: __ormix_personality: => jumping to landing pad
; ERR-NEXT: __ormix_reraise: ===> resume

; parse again, at the call to __ormix_reraise in its landing pad.
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_PARSE]]
; ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI_PARSE]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=1)
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+(nil), actionValue=0)
; ERR-NEXT: __ormix_personality: no landing pad, skipping
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_MAIN]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_MAIN]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI_MAIN]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=1)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI_MAIN]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=ValueError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => jumping to landing pad
; ERR-EMPTY:
