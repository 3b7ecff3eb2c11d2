; A compiler whose payload type itself is wrong (the message pointer and
; the parameters swapped) declares __ormix_raise with it: every raise is
; named.
;
; REQUIRES: ormix-verify
; RUN: %tool-exit 1 %ormix-trace check-ir %s | FileCheck %s --check-prefixes=CHECK,COUNT
; RUN: opt -load-pass-plugin=%ormix-verify-plugin -passes=ormix-verify -disable-output %s 2>&1 | FileCheck %s
target triple = "x86_64-pc-linux-gnu"

%ormix_exception = type { i8*, i8*, i32, i32, i8*, [3 x i64], i8* }

declare void @__ormix_raise(%ormix_exception*) noreturn

$KeyError = comdat any
@KeyError = linkonce_odr constant [9 x i8] c"KeyError\00", comdat
@exn = private constant %ormix_exception { i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0),
  i8* null, i32 1, i32 0, i8* null, [3 x i64] zeroinitializer, i8* null }

define void @lookup() {
entry:
  call void @__ormix_raise(%ormix_exception* @exn)
; CHECK: @lookup: call of @__ormix_raise in %entry: the record it passes: %ormix_exception has i64 at offset 32, where the header has the message (a pointer)
  unreachable
}

define void @store(i1 %again) {
entry:
  br i1 %again, label %raise, label %done
raise:
  call void @__ormix_raise(%ormix_exception* @exn)
; CHECK: @store: call of @__ormix_raise in %raise: the record it passes: %ormix_exception has i64 at offset 32
  unreachable
done:
  ret void
}

; COUNT: 1 module checked, 2 findings
