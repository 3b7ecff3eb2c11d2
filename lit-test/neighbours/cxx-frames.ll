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
; RUN: %{gxx} -c -O2 %S/Inputs/cxx_frames.cpp -o %t.gxx.o
; RUN: %{ormix_clang} -c -O2 %S/Inputs/cxx_frames.cpp -o %t.clang.o
; RUN: %matrix --modes=O0 --unwinders=both --link-flags='%t.gxx.o -lstdc++' --out=%t.gxx \
; RUN:   --signal=SIGABRT --empty-stdout --stderr=CHECK %s --run= --run=noexcept \
; RUN:   --run=header --exit=0 --stdout=HEADER --any-stderr
; RUN: %matrix --modes=O0 --unwinders=both --link-flags='%t.clang.o -lstdc++' --out=%t.clang \
; RUN:   --signal=SIGABRT --empty-stdout --stderr=CHECK %s --run= --run=noexcept \
; RUN:   --run=header --exit=0 --stdout=HEADER --any-stderr
;
; The zero space is as large as libstdc++'s header, not only the word its
; handler happens to read today: with the argument "header" a pad of the
; program's own reads the 128 bytes in front of the exception object (the
; pad's first value) and counts those that are not zero.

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

; The bytes in front of the object that the pad received, libstdc++'s
; header's worth, that are not zero.
define i32 @nonzero_in_front() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @thrower() to label %ok unwind label %pad
ok:
  ret i32 -1
pad:
  %lp = landingpad { i8*, i8* } catch i8* null
  %object = extractvalue { i8*, i8* } %lp, 0
  %front = getelementptr i8, i8* %object, i64 -128
  br label %loop
loop:
  %i = phi i64 [ 0, %pad ], [ %i.next, %loop ]
  %count = phi i32 [ 0, %pad ], [ %count.next, %loop ]
  %at = getelementptr i8, i8* %front, i64 %i
  %byte = load i8, i8* %at
  %nonzero = icmp ne i8 %byte, 0
  %add = zext i1 %nonzero to i32
  %count.next = add i32 %count, %add
  %i.next = add i64 %i, 1
  %end = icmp eq i64 %i.next, 128
  br i1 %end, label %done, label %loop
done:
  ret i32 %count.next
}

@Fmt.front = private unnamed_addr constant [57 x i8] c"bytes in front of the exception object not zero: %d/128\0A\00"

; No argument: the C++ frame is the catch (...) one; "noexcept": the
; noexcept one; "header": no C++ frame, the program catches.
define i32 @main(i32 %argc, i8** %argv) {
  %has_arg = icmp sgt i32 %argc, 1
  br i1 %has_arg, label %which, label %rethrow
which:
  %arg.slot = getelementptr i8*, i8** %argv, i64 1
  %arg = load i8*, i8** %arg.slot
  %first = load i8, i8* %arg
  %header = icmp eq i8 %first, 104 ; 'h'
  br i1 %header, label %front, label %nothrow
front:
  %count = call i32 @nonzero_in_front()
  call i32 (i8*, ...) @printf(i8* getelementptr ([57 x i8], [57 x i8]* @Fmt.front, i32 0, i32 0), i32 %count)
  ret i32 0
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

; HEADER:      bytes in front of the exception object not zero: 0/128
; HEADER-EMPTY:
