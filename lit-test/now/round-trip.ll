; The timeline cursor `now` lives in the library: it reads 0 before the
; program writes it, and keeps any signed 64-bit value written to it.  Every
; read follows a call to printf, which the optimiser must assume can change
; an external global, so at -O2 too each value really goes through memory.
; RUN: %matrix --modes=basic --exit=0 --stdout=CHECK --empty-stderr %s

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
