; An exception that nobody catches, raised three calls deep: the raise line,
; one uncaught line per frame, the report with a named backtrace on stdout,
; exit status 1.  stdout is a pipe, so the report must be flushed at exit.
; RUN: %ormixcc %s -o %t -rdynamic
; RUN: %expect-exit 1 %t 2> %t.err | FileCheck %s --check-prefix=OUT --match-full-lines
; RUN: FileCheck %s --check-prefix=ERR --match-full-lines < %t.err

@Type = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [10 x i8] c"nested.om\00"

define void @inner() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @Type, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([10 x i8], [10 x i8]* @File, i32 0, i32 0),
                         i32 12, i32 4, i64 -7, i64 0, i64 9223372036854775807)
  unreachable
}

define void @middle() noinline {
  call void @inner()
  ret void
}

define i32 @main() {
  call void @middle()
  ret i32 0
}

; ERR:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[-7,0,9223372036854775807])
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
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

; The frames below main belong to the C runtime; their names depend on libc.
; OUT:      Uncaught ValueError: bad data (-7, 0, 9223372036854775807)
; OUT-NEXT: at nested.om:12:5
; OUT-NEXT: at __ormix_raise+{{0x[0-9a-f]+}}
; OUT-NEXT: at ormix_throw+{{0x[0-9a-f]+}}
; OUT-NEXT: at inner+{{0x[0-9a-f]+}}
; OUT-NEXT: at middle+{{0x[0-9a-f]+}}
; OUT-NEXT: at main+{{0x[0-9a-f]+}}
; OUT-NEXT: at {{.+}}+{{0x[0-9a-f]+}}
; OUT-NEXT: at {{.+}}+{{0x[0-9a-f]+}}
; OUT-NEXT: at _start+{{0x[0-9a-f]+}}
; OUT-EMPTY:
