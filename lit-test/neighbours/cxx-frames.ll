; An uncaught exception that passes a C++ frame: libstdc++'s personality
; takes the exception for its catch (...) (which catches foreign exceptions
; too) and `throw;` rethrows it; nothing above catches it, so __cxa_rethrow
; calls std::terminate.  A noexcept frame calls std::terminate for it
; directly.  Either way libstdc++ has begun to catch it, and its terminate
; handler reads the exception's C++ header, which would lie in front of the
; exception object: the zero space there reads as "no type", so the handler
; writes its line and aborts (SIGABRT; reading whatever else lay there could
; crash it).  Nothing reaches the report.  C++ frames from g++ and from
; clang, each run on libgcc_s and with LLVM's libunwind preloaded.
; RUN: g++ -c -O2 %S/Inputs/cxx_frames.cpp -o %t.gxx.o
; RUN: %ormixcc %s %t.gxx.o -o %t.gxx -lstdc++
; RUN: %{ormix_clang} -c -O2 %S/Inputs/cxx_frames.cpp -o %t.clang.o
; RUN: %ormixcc %s %t.clang.o -o %t.clang -lstdc++
;
; RUN: %expect-signal SIGABRT %t.gxx 2> %t.gxx.err | count 0
; RUN: FileCheck %s --match-full-lines < %t.gxx.err
; RUN: %expect-signal SIGABRT %t.gxx noexcept 2> %t.gxx.noexcept.err | count 0
; RUN: FileCheck %s --match-full-lines < %t.gxx.noexcept.err
; RUN: %expect-signal SIGABRT %t.clang 2> %t.clang.err | count 0
; RUN: FileCheck %s --match-full-lines < %t.clang.err
; RUN: %expect-signal SIGABRT %t.clang noexcept 2> %t.clang.noexcept.err | count 0
; RUN: FileCheck %s --match-full-lines < %t.clang.noexcept.err
;
; RUN: env LD_PRELOAD=/usr/lib/llvm-14/lib/libunwind.so.1 %expect-signal SIGABRT %t.gxx 2> %t.gxx.libunwind.err | count 0
; RUN: FileCheck %s --match-full-lines < %t.gxx.libunwind.err
; RUN: env LD_PRELOAD=/usr/lib/llvm-14/lib/libunwind.so.1 %expect-signal SIGABRT %t.gxx noexcept 2> %t.gxx.noexcept.libunwind.err | count 0
; RUN: FileCheck %s --match-full-lines < %t.gxx.noexcept.libunwind.err
; RUN: env LD_PRELOAD=/usr/lib/llvm-14/lib/libunwind.so.1 %expect-signal SIGABRT %t.clang 2> %t.clang.libunwind.err | count 0
; RUN: FileCheck %s --match-full-lines < %t.clang.libunwind.err
; RUN: env LD_PRELOAD=/usr/lib/llvm-14/lib/libunwind.so.1 %expect-signal SIGABRT %t.clang noexcept 2> %t.clang.noexcept.libunwind.err | count 0
; RUN: FileCheck %s --match-full-lines < %t.clang.noexcept.libunwind.err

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
