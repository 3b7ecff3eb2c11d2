; `now` is the library's int64_t: a module that declares it i32 reads and
; writes half of it.  The same module with i64 is silent.
;
; REQUIRES: ormix-verify
; RUN: %tool-exit 1 %ormix-trace check-ir %s | FileCheck %s --check-prefixes=CHECK,COUNT
; RUN: opt -load-pass-plugin=%ormix-verify-plugin -passes=ormix-verify -disable-output %s 2>&1 | FileCheck %s
; RUN: sed -e 's/i32/i64/g' %s > %t.right.ll
; RUN: %tool-exit 0 %ormix-trace check-ir %t.right.ll | FileCheck %s --check-prefix=RIGHT --match-full-lines
; RIGHT: 1 module checked, 0 findings
target triple = "x86_64-pc-linux-gnu"

@now = external global i32
; CHECK: @now: declared i32, not i64: now is an int64_t in the library: this module reads and writes part of it, and the value it sees and leaves is wrong; declare `@now = external global i64` (docs/codegen.md, section 1 ("Entry points"))

define void @tick() {
  %t = load i32, i32* @now
  %t1 = add i32 %t, 10
  store i32 %t1, i32* @now
  ret void
}

; COUNT: 1 module checked, 1 finding
