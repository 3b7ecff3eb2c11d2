; The timeline cursor `now` lives in the library: it reads 0 before the
; program writes it, and keeps any signed 64-bit value written to it.  Every
; read follows a call to printf, which the optimiser must assume can change
; an external global, so at -O2 too each value really goes through memory.
; RUN: %ormixcc %s -o %t.O0 -O0
; RUN: %expect-exit 0 %t.O0 2> %t.err | FileCheck %s --match-full-lines
; RUN: count 0 < %t.err
; RUN: %ormixcc %s -o %t.O2 -O2
; RUN: %expect-exit 0 %t.O2 2> %t.err | FileCheck %s --match-full-lines
; RUN: count 0 < %t.err

@Fmt = private unnamed_addr constant [9 x i8] c"now=%ld\0A\00"
@Written = private unnamed_addr constant [11 x i8] c"wrote %ld\0A\00"

; Writes V, lets printf run, then reads `now` back and prints it.
define void @round_trip(i64 %v) noinline {
  store i64 %v, i64* @now
  call i32 (i8*, ...) @printf(i8* getelementptr ([11 x i8], [11 x i8]* @Written, i32 0, i32 0), i64 %v)
  %back = load i64, i64* @now
  call i32 (i8*, ...) @printf(i8* getelementptr ([9 x i8], [9 x i8]* @Fmt, i32 0, i32 0), i64 %back)
  ret void
}

define i32 @main() {
  %initial = load i64, i64* @now
  call i32 (i8*, ...) @printf(i8* getelementptr ([9 x i8], [9 x i8]* @Fmt, i32 0, i32 0), i64 %initial)
  call void @round_trip(i64 -9223372036854775808)
  call void @round_trip(i64 -1)
  call void @round_trip(i64 9223372036854775807)
  ; The last value is still there for a later reader.
  %last = load i64, i64* @now
  call i32 (i8*, ...) @printf(i8* getelementptr ([9 x i8], [9 x i8]* @Fmt, i32 0, i32 0), i64 %last)
  ret i32 0
}

; CHECK:      now=0
; CHECK-NEXT: wrote -9223372036854775808
; CHECK-NEXT: now=-9223372036854775808
; CHECK-NEXT: wrote -1
; CHECK-NEXT: now=-1
; CHECK-NEXT: wrote 9223372036854775807
; CHECK-NEXT: now=9223372036854775807
; CHECK-NEXT: now=9223372036854775807
; CHECK-EMPTY:
