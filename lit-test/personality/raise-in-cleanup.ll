; A raise inside a cleanup landing pad replaces the exception in flight.
; The ValueError's search finds main; in the cleanup phase close's pad raises
; a KeyError instead of resuming.  From there every line names the KeyError:
; a new search from close's pad (no record with a pad covers it), main's
; chain walked past the ValueError clause to the KeyError clause, and a
; handler that receives the KeyError's payload.

; RUN: %matrix --modes=basic --exit=0 --stdout=OUT --stderr=ERR %s

@KeyError = private unnamed_addr constant [9 x i8] c"KeyError\00"
@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg.first = private unnamed_addr constant [6 x i8] c"first\00"
@Msg.second = private unnamed_addr constant [18 x i8] c"raised in cleanup\00"
@File = private unnamed_addr constant [11 x i8] c"replace.om\00"
@Fmt.value = private unnamed_addr constant [18 x i8] c"clause ValueError\00"
@Fmt.key = private unnamed_addr constant [16 x i8] c"clause KeyError\00"

declare i32 @puts(i8*)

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
                         i32 2, i32 2, i64 2, i64 0, i64 0)
  unreachable
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @close() to label %ok unwind label %lpad
ok:
  ret i32 1
lpad:
  %lp = landingpad { i8*, i8* }
          catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
          catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %is.value = call i1 @ormix_is_a(i8* %payload, i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0))
  br i1 %is.value, label %on.value, label %on.key
on.value:
  call i32 @puts(i8* getelementptr ([18 x i8], [18 x i8]* @Fmt.value, i32 0, i32 0))
  br label %done
on.key:
  call i32 @puts(i8* getelementptr ([16 x i8], [16 x i8]* @Fmt.key, i32 0, i32 0))
  br label %done
done:
  call void @ormix_print_caught(i8* %payload)
  ret i32 0
}

; OUT:      clause KeyError
; OUT-NEXT: caught KeyError: raised in cleanup (2, 0, 0)
; OUT-EMPTY:
; ERR:      __ormix_raise: ===> raise (name=ValueError, msg=first, params=[1,0,0])
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ:0x[0-9a-f]+]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_CLOSE:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_CLOSE:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=0)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: => handler not found
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_MAIN:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_MAIN:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI:]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=3)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x2 actionOffset=0xfffffffffffffffd
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI-SIZE]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=ValueError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => handler found
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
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
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=KeyError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_MAIN]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_MAIN]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=3)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x2 actionOffset=0xfffffffffffffffd
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI-SIZE]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=ValueError
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=KeyError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => handler found
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=KeyError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_CLOSE]]
; ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=0)
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+(nil), actionValue=0)
; ERR-NEXT: __ormix_personality: no landing pad, skipping
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=KeyError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_MAIN]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_MAIN]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=3)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x2 actionOffset=0xfffffffffffffffd
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI-SIZE]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=ValueError
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=KeyError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => jumping to landing pad
; ERR-EMPTY:
