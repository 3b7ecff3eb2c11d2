; An uncaught exception that passes a C++ frame: libstdc++'s personality
; takes the exception for its catch (...) (which catches foreign exceptions
; too) and `throw;` rethrows it; nothing above catches it, so __cxa_rethrow
; calls std::terminate.  A noexcept frame calls std::terminate for it
; directly.  Either way libstdc++ has begun to catch it, and its terminate
; handler reads the exception's C++ header, which would lie in front of the
; exception object: the zero space there reads as "no type", so the handler
; writes its line and aborts (SIGABRT; reading whatever else lay there could
; crash it).  Nothing reaches the report.  C++ frames from g++ and from
; clang, each run on libgcc_s and on LLVM's libunwind, in every run.
; RUN: g++ -c -O2 %S/Inputs/cxx_frames.cpp -o %t.gxx.o
; RUN: %{ormix_clang} -c -O2 %S/Inputs/cxx_frames.cpp -o %t.clang.o
; RUN: %matrix --modes=O0 --unwinders=both --link-flags='%t.gxx.o -lstdc++' --out=%t.gxx \
; RUN:   --signal=SIGABRT --empty-stdout --stderr=CHECK %s --run= --run=noexcept
; RUN: %matrix --modes=O0 --unwinders=both --link-flags='%t.clang.o -lstdc++' --out=%t.clang \
; RUN:   --signal=SIGABRT --empty-stdout --stderr=CHECK %s --run= --run=noexcept

@Type = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [7 x i8] c"cxx.om\00"

declare void @rethrow_all(void ()*)
declare void @no_throw(void ()*)

define void @thrower() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @Type, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([7 x i8], [7 x i8]* @File, i32 0, i32 0),
                         i32 2, i32 0, i64 1, i64 2, i64 3)
  unreachable
}

; With an argument the C++ frame is the noexcept one.
define i32 @main(i32 %argc, i8** %argv) {
  %noexcept = icmp sgt i32 %argc, 1
  br i1 %noexcept, label %nothrow, label %rethrow
nothrow:
  call void @no_throw(void ()* @thrower)
  ret i32 0
rethrow:
  call void @rethrow_all(void ()* @thrower)
  ret i32 0
}

; CHECK:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
; CHECK-NEXT: terminate called without an active exception
; CHECK-EMPTY:
