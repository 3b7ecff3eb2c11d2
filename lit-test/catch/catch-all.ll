; Catch-all clauses (`catch i8* null`): the type-table entry is 0, the trace
; shows typeInfoPtr=(nil) and typeInfo=(null), and it matches any exception.
; In the PIE build the entry is a zero under the indirect pcrel encoding,
; which must stay 0 rather than become an address.  catch_all has only the
; catch-all; key_or_any tries a KeyError clause first, then falls back to
; it.  Run in each type-table encoding (4 or 8 bytes an entry).

; RUN: %matrix --modes=code-models --exit=0 --stdout=OUT --stderr=ERR %s

@KeyError = private unnamed_addr constant [9 x i8] c"KeyError\00"
@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [10 x i8] c"not a key\00"
@File = private unnamed_addr constant [12 x i8] c"anything.om\00"
@Fmt.all = private unnamed_addr constant [17 x i8] c"clause catch-all\00"
@Fmt.key = private unnamed_addr constant [16 x i8] c"clause KeyError\00"

declare i32 @puts(i8*)

define void @thrower(i64 %n) noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([10 x i8], [10 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([12 x i8], [12 x i8]* @File, i32 0, i32 0),
                         i32 5, i32 1, i64 %n, i64 0, i64 0)
  unreachable
}

; Nothing but a catch-all.
define void @catch_all() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @thrower(i64 1) to label %ok unwind label %lpad
ok:
  ret void
lpad:
  %lp = landingpad { i8*, i8* } catch i8* null
  %payload = extractvalue { i8*, i8* } %lp, 1
  call i32 @puts(i8* getelementptr ([17 x i8], [17 x i8]* @Fmt.all, i32 0, i32 0))
  call void @ormix_print_caught(i8* %payload)
  ret void
}

; A typed clause that does not match, then the catch-all.
define void @key_or_any() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @thrower(i64 2) to label %ok unwind label %lpad
ok:
  ret void
lpad:
  %lp = landingpad { i8*, i8* }
          catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
          catch i8* null
  %payload = extractvalue { i8*, i8* } %lp, 1
  %is.key = call i1 @ormix_is_a(i8* %payload, i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0))
  br i1 %is.key, label %on.key, label %on.any
on.key:
  call i32 @puts(i8* getelementptr ([16 x i8], [16 x i8]* @Fmt.key, i32 0, i32 0))
  br label %done
on.any:
  call i32 @puts(i8* getelementptr ([17 x i8], [17 x i8]* @Fmt.all, i32 0, i32 0))
  br label %done
done:
  call void @ormix_print_caught(i8* %payload)
  ret void
}

define i32 @main() {
  call void @catch_all()
  call void @key_or_any()
  ret i32 0
}

; OUT:      clause catch-all
; OUT-NEXT: caught ValueError: not a key (1, 0, 0)
; OUT-NEXT: clause catch-all
; OUT-NEXT: caught ValueError: not a key (2, 0, 0)
; OUT-EMPTY:

; Only a catch-all.
; ERR:      __ormix_raise: ===> raise (name=ValueError, msg=not a key, params=[1,0,0])
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ:0x[0-9a-f]+]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_ALL:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_ALL:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI_ALL:]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=1)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI_ALL]] typeInfoPtr=(nil)
; ERR-NEXT: __ormix_personality: typeInfo=(null)
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => handler found
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_ALL]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_ALL]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI_ALL]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=1)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI_ALL]] typeInfoPtr=(nil)
; ERR-NEXT: __ormix_personality: typeInfo=(null)
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => jumping to landing pad

; A KeyError clause that does not match, then the catch-all.
; ERR-NEXT: __ormix_raise: ===> raise (name=ValueError, msg=not a key, params=[2,0,0])
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_KEY:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_KEY:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI_KEY:]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=3)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x2 actionOffset=0xfffffffffffffffd
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI_KEY-SIZE]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=KeyError
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI_KEY]] typeInfoPtr=(nil)
; ERR-NEXT: __ormix_personality: typeInfo=(null)
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => handler found
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_KEY]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_KEY]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI_KEY]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=3)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x2 actionOffset=0xfffffffffffffffd
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI_KEY-SIZE]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=KeyError
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI_KEY]] typeInfoPtr=(nil)
; ERR-NEXT: __ormix_personality: typeInfo=(null)
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => jumping to landing pad
; ERR-EMPTY:
