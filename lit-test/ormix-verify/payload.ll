; The record given to __ormix_raise must have the header's layout
; (ormix_personality.h): a whole module whose compiler declares the raise
; with a byte pointer and fills records of its own types.  Wrong records
; are named at their raise; the right one, and a buffer of 64 bytes, are not.
;
; REQUIRES: ormix-verify
; RUN: %tool-exit 1 %ormix-trace check-ir %s | FileCheck %s --check-prefixes=CHECK,COUNT --implicit-check-not=@right
; RUN: opt -load-pass-plugin=%ormix-verify-plugin -passes=ormix-verify -disable-output %s 2>&1 \
; RUN:   | FileCheck %s --implicit-check-not=@right
; RUN: %{ormix_clang} -O2 -fpass-plugin=%ormix-verify-plugin -c %s -o %t.o 2>&1 | FileCheck %s --implicit-check-not=@right
target triple = "x86_64-pc-linux-gnu"

%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }
; The message pointer and the parameters swapped.
%swapped = type { i8*, i8*, i32, i32, i8*, [3 x i64], i8* }
; No function field: 56 bytes.
%short = type { i8*, i8*, i32, i32, i8*, [3 x i64] }

declare void @__ormix_raise(i8*) noreturn

$ValueError = comdat any
@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00", comdat
@exn.short = private constant %short { i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
  i8* null, i32 1, i32 0, i8* null, [3 x i64] zeroinitializer }

define void @raise_swapped() {
entry:
  %e = alloca %swapped, align 8
  %name = getelementptr %swapped, %swapped* %e, i32 0, i32 0
  store i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0), i8** %name
  %p = bitcast %swapped* %e to i8*
  call void @__ormix_raise(i8* %p)
; CHECK: @raise_swapped: call of @__ormix_raise in %entry: the record it passes: %swapped has i64 at offset 32, where the header has the message (a pointer): the library copies 64 bytes and reads the name, file and message pointers at offsets 0, 8 and 32: a wrong field crashes the first trace line (in strlen) or prints garbage, a short record copies what lies after it; pass a %ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] } (64 bytes, ormix_personality.h) (docs/codegen.md, section 1 ("Target and types"))
  unreachable
}

define void @raise_short() {
entry:
  call void @__ormix_raise(i8* bitcast (%short* @exn.short to i8*))
; CHECK: @raise_short: call of @__ormix_raise in %entry: the record it passes: %short is 56 bytes: the library copies 64 bytes
  unreachable
}

define void @right_record() {
entry:
  %e = alloca %ormix_exception, align 8
  %name = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 0
  store i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0), i8** %name
  %p = bitcast %ormix_exception* %e to i8*
  call void @__ormix_raise(i8* %p)
  unreachable
}

define void @right_bytes() {
entry:
  %e = alloca [64 x i8], align 8
  %p = getelementptr [64 x i8], [64 x i8]* %e, i32 0, i32 0
  %name = bitcast [64 x i8]* %e to i8**
  store i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0), i8** %name
  call void @__ormix_raise(i8* %p)
  unreachable
}

; COUNT: 1 module checked, 2 findings
