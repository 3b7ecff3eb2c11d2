; One landing pad with three catch clauses, IndexError, KeyError and
; ValueError in that order.  The chain starts at the first clause (LLVM gives
; it the highest type index, so its entry lies deepest below classInfo) and
; goes on by negative actionOffsets: a KeyError stops at the second record and
; never reads the third entry, a ValueError walks to the last record.  Each
; tried entry writes its typeInfoOffset, encodingSize and typeInfo lines.  The
; pad itself decides which clause it was entered for.  Run in each type-table
; encoding (4 or 8 bytes an entry).

; RUN: %matrix --modes=code-models --exit=0 --stdout=OUT --stderr=ERR %s

@IndexError = private unnamed_addr constant [11 x i8] c"IndexError\00"
@KeyError = private unnamed_addr constant [9 x i8] c"KeyError\00"
@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [8 x i8] c"no such\00"
@File = private unnamed_addr constant [11 x i8] c"clauses.om\00"
@Fmt.index = private unnamed_addr constant [18 x i8] c"clause IndexError\00"
@Fmt.key = private unnamed_addr constant [16 x i8] c"clause KeyError\00"
@Fmt.value = private unnamed_addr constant [18 x i8] c"clause ValueError\00"

define void @thrower(i8* %type, i64 %n) noinline {
  call void @ormix_throw(i8* %type, i8* getelementptr ([8 x i8], [8 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([11 x i8], [11 x i8]* @File, i32 0, i32 0),
                         i32 3, i32 0, i64 %n, i64 0, i64 0)
  unreachable
}

declare i32 @puts(i8*)

define void @lookup(i8* %type, i64 %n) noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @thrower(i8* %type, i64 %n) to label %ok unwind label %lpad
ok:
  ret void
lpad:
  %lp = landingpad { i8*, i8* }
          catch i8* getelementptr ([11 x i8], [11 x i8]* @IndexError, i32 0, i32 0)
          catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
          catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %is.index = call i1 @ormix_is_a(i8* %payload, i8* getelementptr ([11 x i8], [11 x i8]* @IndexError, i32 0, i32 0))
  br i1 %is.index, label %on.index, label %test.key
test.key:
  %is.key = call i1 @ormix_is_a(i8* %payload, i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0))
  br i1 %is.key, label %on.key, label %on.value
on.index:
  call i32 @puts(i8* getelementptr ([18 x i8], [18 x i8]* @Fmt.index, i32 0, i32 0))
  br label %done
on.key:
  call i32 @puts(i8* getelementptr ([16 x i8], [16 x i8]* @Fmt.key, i32 0, i32 0))
  br label %done
on.value:
  call i32 @puts(i8* getelementptr ([18 x i8], [18 x i8]* @Fmt.value, i32 0, i32 0))
  br label %done
done:
  call void @ormix_print_caught(i8* %payload)
  ret void
}

define i32 @main() {
  call void @lookup(i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0), i64 1)
  call void @lookup(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0), i64 2)
  ret i32 0
}

; OUT:      clause KeyError
; OUT-NEXT: caught KeyError: no such (1, 0, 0)
; OUT-NEXT: clause ValueError
; OUT-NEXT: caught ValueError: no such (2, 0, 0)
; OUT-EMPTY:


; A KeyError matches the second record; the third entry is not read.
; ERR:      __ormix_raise: ===> raise (name=KeyError, msg=no such, params=[1,0,0])
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ:0x[0-9a-f]+]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=KeyError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_LOOKUP:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_LOOKUP:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI:]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=5)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x3 actionOffset=0xfffffffffffffffd
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI-mul(SIZE,2)]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=IndexError
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x2 actionOffset=0xfffffffffffffffd
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI-SIZE]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=KeyError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => handler found
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=KeyError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_LOOKUP]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_LOOKUP]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=5)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x3 actionOffset=0xfffffffffffffffd
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI-mul(SIZE,2)]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=IndexError
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x2 actionOffset=0xfffffffffffffffd
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI-SIZE]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=KeyError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => jumping to landing pad

; A ValueError walks the whole chain.
; ERR-NEXT: __ormix_raise: ===> raise (name=ValueError, msg=no such, params=[2,0,0])
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_LOOKUP]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_LOOKUP]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=5)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x3 actionOffset=0xfffffffffffffffd
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI-mul(SIZE,2)]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=IndexError
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x2 actionOffset=0xfffffffffffffffd
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI-SIZE]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=KeyError
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=ValueError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => handler found
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_LOOKUP]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_LOOKUP]]
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=5)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x3 actionOffset=0xfffffffffffffffd
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI-mul(SIZE,2)]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=IndexError
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x2 actionOffset=0xfffffffffffffffd
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI-SIZE]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=KeyError
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=ValueError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => jumping to landing pad
; ERR-EMPTY:
