; A catch by type in the caller of the raise: the search phase finds the
; clause in main's table, the cleanup phase comes back to main as the handler
; frame and enters its landing pad with the payload.  The type table is read
; in each of its encodings: 4-byte entries for the default PIE (indirect
; pcrel sdata4) and -fno-pic (udata4), 8-byte entries for -mcmodel=large
; (indirect pcrel sdata8) and -fno-pic -mcmodel=large (absptr).  The first
; entry ends at classInfo, so the reader leaves typeInfoPtrPtr there.  main
; has the only exception table of the program; its second byte, the type
; table's encoding, shows which encoding each build really has.

; RUN: %matrix --modes=code-models --exit=0 --stdout=OUT --stderr=ERR --except-table=TTYPE %s

@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [9 x i8] c"catch.om\00"

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                           i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                           i8* getelementptr ([9 x i8], [9 x i8]* @File, i32 0, i32 0),
                           i32 12, i32 4, i64 1, i64 -2, i64 3)
          to label %ok unwind label %lpad
ok:
  ret i32 1
lpad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  ret i32 0
}

; TTYPE:      Contents of section .gcc_except_table:
; TTYPE-NEXT: {{^ *[0-9a-f]+ ff}}[[ENC]]{{.*}}

; OUT:      caught ValueError: bad data (1, -2, 3)
; OUT-EMPTY:

; ERR:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,-2,3])
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ:0x[0-9a-f]+]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: => pc=[[PC:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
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
; ERR-NEXT: __ormix_personality: lsda=[[LSDA]]
; ERR-NEXT: __ormix_personality: => pc=[[PC]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=1)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=ValueError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => jumping to landing pad
; ERR-EMPTY:
