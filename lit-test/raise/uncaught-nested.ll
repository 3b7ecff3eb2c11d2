; An exception that nobody catches, raised four calls deep: the raise line,
; one uncaught line per frame, then the report on stdout with one backtrace
; line per recorded frame, and exit status 1.  The backtrace repeats the
; region starts and offsets of the trace; a function that the dynamic loader
; cannot name (internal linkage) is printed as its start address.
;
; The first run keeps the streams apart (stdout a file) so that the trace
; and the report can be checked against each other; the second makes stdout
; a pipe, which must still be complete when the process exits.
; RUN: %matrix --modes=O0 --link-flags=-rdynamic --exit=1 %s \
; RUN:   --run= --output=CHECK --run= --pipe-stdout --stdout=PIPE --any-stderr

@Type = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [10 x i8] c"nested.om\00"
@Fmt = private unnamed_addr constant [15 x i8] c"unexported=%p\0A\00"

define void @inner() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @Type, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([10 x i8], [10 x i8]* @File, i32 0, i32 0),
                         i32 12, i32 4, i64 -9223372036854775808, i64 -1,
                         i64 9223372036854775807)
  unreachable
}

; Not in the dynamic symbol table, even with -rdynamic.
define internal void @unexported() noinline {
  call void @inner()
  ret void
}

define void @middle() noinline {
  call void @unexported()
  ret void
}

define i32 @main() {
  call i32 (i8*, ...) @printf(i8* getelementptr ([15 x i8], [15 x i8]* @Fmt, i32 0, i32 0),
                              i8* bitcast (void ()* @unexported to i8*))
  call void @middle()
  ret i32 0
}

; Frames: __ormix_raise, ormix_throw, inner, unexported, middle, main, then
; the C runtime's three, whose names depend on the C library (the last is _start).
; CHECK:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[-9223372036854775808,-1,9223372036854775807])
; CHECK-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O0:0x[0-9a-f]+]])
; CHECK-NEXT: __ormix_uncaught_exception: continue
; CHECK-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O1:0x[0-9a-f]+]])
; CHECK-NEXT: __ormix_uncaught_exception: continue
; CHECK-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O2:0x[0-9a-f]+]])
; CHECK-NEXT: __ormix_uncaught_exception: continue
; CHECK-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=[[F3:0x[0-9a-f]+]]+[[O3:0x[0-9a-f]+]])
; CHECK-NEXT: __ormix_uncaught_exception: continue
; CHECK-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O4:0x[0-9a-f]+]])
; CHECK-NEXT: __ormix_uncaught_exception: continue
; CHECK-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O5:0x[0-9a-f]+]])
; CHECK-NEXT: __ormix_uncaught_exception: continue
; CHECK-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O6:0x[0-9a-f]+]])
; CHECK-NEXT: __ormix_uncaught_exception: continue
; CHECK-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O7:0x[0-9a-f]+]])
; CHECK-NEXT: __ormix_uncaught_exception: continue
; CHECK-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O8:0x[0-9a-f]+]])
; CHECK-NEXT: __ormix_uncaught_exception: continue
; CHECK-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=(nil)+(nil))
; CHECK-NEXT: __ormix_uncaught_exception: end of stack
; stdout, after the whole trace:
; CHECK-NEXT: unexported=[[F3]]
; CHECK-NEXT: Uncaught ValueError: bad data (-9223372036854775808, -1, 9223372036854775807)
; CHECK-NEXT: at nested.om:12:5
; CHECK-NEXT: at __ormix_raise+[[O0]]
; CHECK-NEXT: at ormix_throw+[[O1]]
; CHECK-NEXT: at inner+[[O2]]
; CHECK-NEXT: at [[F3]]+[[O3]]
; CHECK-NEXT: at middle+[[O4]]
; CHECK-NEXT: at main+[[O5]]
; CHECK-NEXT: at {{.+}}+[[O6]]
; CHECK-NEXT: at {{.+}}+[[O7]]
; CHECK-NEXT: at _start+[[O8]]
; CHECK-EMPTY:

; PIPE:      unexported={{0x[0-9a-f]+}}
; PIPE-NEXT: Uncaught ValueError: bad data (-9223372036854775808, -1, 9223372036854775807)
; PIPE-NEXT: at nested.om:12:5
; PIPE-COUNT-9: at {{.+}}+{{0x[0-9a-f]+}}
; PIPE-EMPTY:
