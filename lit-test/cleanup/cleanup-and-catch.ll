; Landing pads with both `cleanup` and a catch clause.  LLVM ends such a
; chain with a record of type filter 0 (the cleanup marker): it writes its
; "typeInfoOffset=(nil) actionOffset=(nil)" line and nothing else, reads no
; type-table entry and matches nothing.  In save the KeyError clause does not
; match, so the walk reaches the marker and the search goes on; the cleanup
; phase enters the pad, which cleans up and resumes.  In main the ValueError
; clause matches at the first record and the marker is never reached.
; Built at every optimisation level: the trace is the same.

; RUN: %matrix --modes=opt-levels --exit=0 --stdout=OUT --stderr=ERR %s

@KeyError = private unnamed_addr constant [9 x i8] c"KeyError\00"
@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [11 x i8] c"bad record\00"
@File = private unnamed_addr constant [8 x i8] c"save.om\00"
@Fmt.cleanup = private unnamed_addr constant [34 x i8] c"save: not a KeyError, cleaning up\00"

declare i32 @puts(i8*)

define void @thrower() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([11 x i8], [11 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([8 x i8], [8 x i8]* @File, i32 0, i32 0),
                         i32 2, i32 6, i64 7, i64 8, i64 9)
  unreachable
}

; A pad with a cleanup and a KeyError clause: handles a KeyError, and cleans
; up for anything else before passing it on.
define void @save() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @thrower() to label %ok unwind label %lpad
ok:
  ret void
lpad:
  %lp = landingpad { i8*, i8* } cleanup catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %is.key = call i1 @ormix_is_a(i8* %payload, i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0))
  br i1 %is.key, label %on.key, label %cleanup
on.key:
  call void @ormix_print_caught(i8* %payload)
  ret void
cleanup:
  call i32 @puts(i8* getelementptr ([34 x i8], [34 x i8]* @Fmt.cleanup, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
}

; The same shape, with the clause that matches: the chain stops at the first
; record, before the cleanup record.
define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @save() to label %ok unwind label %lpad
ok:
  ret i32 1
lpad:
  %lp = landingpad { i8*, i8* } cleanup catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  ret i32 0
}

; OUT:      save: not a KeyError, cleaning up
; OUT-NEXT: caught ValueError: bad record (7, 8, 9)
; OUT-EMPTY:
; ERR:      __ormix_raise: ===> raise (name=ValueError, msg=bad record, params=[7,8,9])

; Search phase.
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ:0x[0-9a-f]+]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_SAVE:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_SAVE:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI_SAVE:]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=3)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=0xfffffffffffffffd
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI_SAVE]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=KeyError
; ERR-NEXT: __ormix_personality: typeInfoOffset=(nil) actionOffset=(nil)
; ERR-NEXT: __ormix_personality: => handler not found
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_MAIN:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_MAIN:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI_MAIN:]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=3)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=0xfffffffffffffffd
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI_MAIN]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=ValueError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => handler found

; Cleanup phase.
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_SAVE]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_SAVE]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI_SAVE]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=3)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=0xfffffffffffffffd
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI_SAVE]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=KeyError
; ERR-NEXT: __ormix_personality: typeInfoOffset=(nil) actionOffset=(nil)
; ERR-NEXT: __ormix_personality: => jumping to landing pad
; ERR-NEXT: __ormix_reraise: ===> resume
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_SAVE]]
; ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI_SAVE]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=3)
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+(nil), actionValue=0)
; ERR-NEXT: __ormix_personality: no landing pad, skipping
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_MAIN]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_MAIN]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI_MAIN]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=3)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=0xfffffffffffffffd
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI_MAIN]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=ValueError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => jumping to landing pad
; ERR-EMPTY:
