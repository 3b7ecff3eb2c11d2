; A re-raise with nothing in flight: in a fresh process the payload is still
; zero, so the resume stops at once with the fatal line and aborts.
; RUN: %ormixcc %s -o %t
; RUN: %expect-signal SIGABRT %t > %t.out 2> %t.err
; RUN: count 0 < %t.out
; RUN: FileCheck %s --match-full-lines < %t.err

define i32 @main() {
  call void @__ormix_reraise()
  unreachable
}

; CHECK:      __ormix_reraise: ===> resume
; CHECK-NEXT: __ormix_reraise fatal: (inflight.ormix.typeinfo != 0) && "Need an exception to reraise"
; CHECK-EMPTY:
