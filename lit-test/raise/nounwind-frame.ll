; An uncaught exception that reaches a frame without unwind information: a
; function marked nounwind and without uwtable gets no FDE, as a compiler
; emits it for code it believes cannot throw.  The unwinding ends there:
; the search finds no handler, and the forced unwinding calls the stop
; function for that frame with _UA_END_OF_STACK and its ip, which has no
; region start of its own.  The trace and the report give it as (nil) plus
; the ip; nothing about main, beyond it, is recorded.  The same on libgcc_s
; and on LLVM's libunwind, in every run, at -O0 and -O2.
; RUN: %matrix --modes=basic --unwinders=both --link-flags=-rdynamic --exit=1 --output=CHECK %s

@Type = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [12 x i8] c"nounwind.om\00"

define void @thrower() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @Type, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([12 x i8], [12 x i8]* @File, i32 0, i32 0),
                         i32 5, i32 6, i64 1, i64 2, i64 3)
  unreachable
}

; No FDE: nounwind, and no uwtable attribute.
define void @no_tables() noinline nounwind {
  notail call void @thrower()
  ret void
}

define i32 @main() {
  call void @no_tables()
  ret i32 0
}

; CHECK:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
; CHECK-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O0:0x[0-9a-f]+]])
; CHECK-NEXT: __ormix_uncaught_exception: continue
; CHECK-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O1:0x[0-9a-f]+]])
; CHECK-NEXT: __ormix_uncaught_exception: continue
; CHECK-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O2:0x[0-9a-f]+]])
; CHECK-NEXT: __ormix_uncaught_exception: continue
; CHECK-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=(nil)+[[IP:0x[0-9a-f]+]])
; CHECK-NEXT: __ormix_uncaught_exception: end of stack
; CHECK-NEXT: Uncaught ValueError: bad data (1, 2, 3)
; CHECK-NEXT: at nounwind.om:5:7
; CHECK-NEXT: at __ormix_raise+[[O0]]
; CHECK-NEXT: at ormix_throw+[[O1]]
; CHECK-NEXT: at thrower+[[O2]]
; CHECK-NEXT: at (nil)+[[IP]]
; CHECK-EMPTY:
