; ormix_frames.ll - the compiled side of the raise-and-catch benchmarks, as
; the compiler emits it for libormix_support (built with clang-14 -O2).
;
; Three shapes of a chain of DEPTH frames; the innermost frame raises a
; BenchError whose param[0] is TOKEN, and a catcher frame above the chain
; catches it by type and returns param[0]:
;
;   ormix_bench_catch_plain    -> ormix_plain    (no landing pads at all)
;   ormix_bench_catch_cleanup  -> ormix_cleanup  (a cleanup pad in every frame)
;   ormix_bench_catch_other    -> ormix_other    (every frame catches OtherError,
;                                                 checks the type, hands it on)
;
; Each frame stores to a volatile global after its call returns, so the
; recursion stays a real chain of frames (no tail calls, no loop).  The C++
; baseline in cxx_frames.cpp has the same three shapes.
target datalayout = "e-m:e-p270:32:32-p271:32:32-p272:64:64-i64:64-f80:128-n8:16:32:64-S128"
target triple = "x86_64-pc-linux-gnu"

; name (type identity), file, line, column, function, message, params
%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }

declare void @__ormix_raise(%ormix_exception*) noreturn
declare void @__ormix_reraise() noreturn
declare i32 @__ormix_personality(...)

@BenchError = private unnamed_addr constant [11 x i8] c"BenchError\00"
@OtherError = private unnamed_addr constant [11 x i8] c"OtherError\00"
@file = private unnamed_addr constant [9 x i8] c"bench.om\00"
@fn = private unnamed_addr constant [5 x i8] c"leaf\00"
@msg = private unnamed_addr constant [12 x i8] c"bench raise\00"

; Written after each call returns and in every cleanup.
@ormix_bench_sink = internal global i32 0

; Fills a payload of type BenchError with TOKEN as param[0] and raises it.
define internal void @raise_bench(i64 %token) noreturn alwaysinline {
  %e = alloca %ormix_exception, align 8
  %f0 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 0
  store i8* getelementptr ([11 x i8], [11 x i8]* @BenchError, i32 0, i32 0), i8** %f0
  %f1 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 1
  store i8* getelementptr ([9 x i8], [9 x i8]* @file, i32 0, i32 0), i8** %f1
  %f2 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 2
  store i32 7, i32* %f2
  %f3 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 3
  store i32 3, i32* %f3
  %f4 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 4
  store i8* getelementptr ([5 x i8], [5 x i8]* @fn, i32 0, i32 0), i8** %f4
  %f5 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 5
  store i8* getelementptr ([12 x i8], [12 x i8]* @msg, i32 0, i32 0), i8** %f5
  %p0 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 6, i32 0
  store i64 %token, i64* %p0
  %p1 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 6, i32 1
  store i64 2, i64* %p1
  %p2 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 6, i32 2
  store i64 3, i64* %p2
  call void @__ormix_raise(%ormix_exception* %e)
  unreachable
}

; param[0] of the payload a landing pad received.
define internal i64 @param0(i8* %payload) alwaysinline {
  %exn = bitcast i8* %payload to %ormix_exception*
  %p = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 6, i32 0
  %v = load i64, i64* %p
  ret i64 %v
}

; True when the payload's type identity is TYPE (compiled code checks the
; type itself: no selector comes with the landing pad).
define internal i1 @is_a(i8* %payload, i8* %type) alwaysinline {
  %slot = bitcast i8* %payload to i8**
  %name = load i8*, i8** %slot
  %same = icmp eq i8* %name, %type
  ret i1 %same
}

; ---- plain: no landing pad in the chain ----

define void @ormix_plain(i32 %n, i64 %token) noinline {
  %leaf = icmp sle i32 %n, 1
  br i1 %leaf, label %raise, label %recurse
raise:
  call void @raise_bench(i64 %token)
  unreachable
recurse:
  %n1 = sub i32 %n, 1
  call void @ormix_plain(i32 %n1, i64 %token)
  store volatile i32 %n, i32* @ormix_bench_sink
  ret void
}

; ---- cleanup: every frame has a cleanup pad that ends in __ormix_reraise ----

define void @ormix_cleanup(i32 %n, i64 %token) noinline
    personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %leaf = icmp sle i32 %n, 1
  br i1 %leaf, label %raise, label %recurse
raise:
  invoke void @raise_bench(i64 %token) to label %never unwind label %cleanup
recurse:
  %n1 = sub i32 %n, 1
  invoke void @ormix_cleanup(i32 %n1, i64 %token) to label %done unwind label %cleanup
done:
  store volatile i32 %n, i32* @ormix_bench_sink
  ret void
never:
  unreachable
cleanup:
  %lp = landingpad { i8*, i8* } cleanup
  store volatile i32 %n, i32* @ormix_bench_sink
  call void @__ormix_reraise()
  unreachable
}

; ---- other: every frame catches OtherError, which never matches ----

define void @ormix_other(i32 %n, i64 %token) noinline
    personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %leaf = icmp sle i32 %n, 1
  br i1 %leaf, label %raise, label %recurse
raise:
  invoke void @raise_bench(i64 %token) to label %never unwind label %lpad
recurse:
  %n1 = sub i32 %n, 1
  invoke void @ormix_other(i32 %n1, i64 %token) to label %done unwind label %lpad
done:
  store volatile i32 %n, i32* @ormix_bench_sink
  ret void
never:
  unreachable
lpad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @OtherError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %mine = call i1 @is_a(i8* %payload, i8* getelementptr ([11 x i8], [11 x i8]* @OtherError, i32 0, i32 0))
  br i1 %mine, label %handle, label %pass
handle:
  %v = call i64 @param0(i8* %payload)
  %t = trunc i64 %v to i32
  store volatile i32 %t, i32* @ormix_bench_sink
  ret void
pass:
  call void @__ormix_reraise()
  unreachable
}

; ---- the catchers: catch BenchError by type, return its param[0] ----
; They return -1 if the chain comes back without raising.

define i64 @ormix_bench_catch_plain(i32 %depth, i64 %token)
    personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @ormix_plain(i32 %depth, i64 %token) to label %ok unwind label %lpad
ok:
  ret i64 -1
lpad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @BenchError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %mine = call i1 @is_a(i8* %payload, i8* getelementptr ([11 x i8], [11 x i8]* @BenchError, i32 0, i32 0))
  br i1 %mine, label %handle, label %pass
handle:
  %v = call i64 @param0(i8* %payload)
  ret i64 %v
pass:
  call void @__ormix_reraise()
  unreachable
}

define i64 @ormix_bench_catch_cleanup(i32 %depth, i64 %token)
    personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @ormix_cleanup(i32 %depth, i64 %token) to label %ok unwind label %lpad
ok:
  ret i64 -1
lpad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @BenchError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %mine = call i1 @is_a(i8* %payload, i8* getelementptr ([11 x i8], [11 x i8]* @BenchError, i32 0, i32 0))
  br i1 %mine, label %handle, label %pass
handle:
  %v = call i64 @param0(i8* %payload)
  ret i64 %v
pass:
  call void @__ormix_reraise()
  unreachable
}

define i64 @ormix_bench_catch_other(i32 %depth, i64 %token)
    personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @ormix_other(i32 %depth, i64 %token) to label %ok unwind label %lpad
ok:
  ret i64 -1
lpad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @BenchError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %mine = call i1 @is_a(i8* %payload, i8* getelementptr ([11 x i8], [11 x i8]* @BenchError, i32 0, i32 0))
  br i1 %mine, label %handle, label %pass
handle:
  %v = call i64 @param0(i8* %payload)
  ret i64 %v
pass:
  call void @__ormix_reraise()
  unreachable
}
