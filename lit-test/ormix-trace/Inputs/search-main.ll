; The program of check-loader.test that needs libormix_support.so.0 itself:
; it reads `now`, and has a function of its own named puts, a name of the C
; library that libormix_support does not call (the stand-in library
; check-stub.ll does), so that check's finding on it shows which of the two
; it read.
@now = external global i64

define i32 @puts(i8* %text) noinline {
  ret i32 0
}

define i32 @main() {
  %now = load i64, i64* @now
  %status = trunc i64 %now to i32
  ret i32 %status
}
