; An LLVM `filter` clause (an exception specification) gives an action
; record with a negative type filter.  The search walks main's chain as far
; as that record: the KeyError clause, then typeInfoOffset -1 (printed as its
; 64-bit two's complement), then the fatal line, and the process aborts in
; the search phase; no landing pad runs and nothing reaches stdout.

; RUN: %matrix --modes=basic --signal=SIGABRT --empty-stdout --stderr=ERR %s

@KeyError = private unnamed_addr constant [9 x i8] c"KeyError\00"
@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [11 x i8] c"unexpected\00"
@File = private unnamed_addr constant [10 x i8] c"filter.om\00"

define void @thrower() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([11 x i8], [11 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([10 x i8], [10 x i8]* @File, i32 0, i32 0),
                         i32 4, i32 4, i64 0, i64 0, i64 0)
  unreachable
}

; A KeyError clause, then an exception-specification filter that allows only
; KeyError.
define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @thrower() to label %ok unwind label %lpad
ok:
  ret i32 0
lpad:
  %lp = landingpad { i8*, i8* }
          catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
          filter [1 x i8*] [i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)]
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  ret i32 2
}

; ERR:      __ormix_raise: ===> raise (name=ValueError, msg=unexpected, params=[0,0,0])
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ:0x[0-9a-f]+]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,CI:]]
; ERR-NEXT: __ormix_personality: call site (start=+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+{{0x[0-9a-f]+}}, actionValue=3)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=0xfffffffffffffffd
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=0x[[#%x,CI]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=KeyError
; ERR-NEXT: __ormix_personality: typeInfoOffset=0xffffffffffffffff actionOffset=(nil)
; ERR-NEXT: __ormix_personality fatal: (typeInfoOffset >= 0) && "Filter clauses are not supported"
; ERR-EMPTY:
