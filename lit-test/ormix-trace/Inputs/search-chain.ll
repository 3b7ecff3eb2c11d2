; The program of check-loader.test that reaches libormix_support.so.0
; through libsearchmid.so (search-middle.ll): it calls middle_now there, and
; has a function of its own named puts, as search-main.ll has.
declare i64 @middle_now()

define i32 @puts(i8* %text) noinline {
  ret i32 0
}

define i32 @main() {
  %now = call i64 @middle_now()
  %status = trunc i64 %now to i32
  ret i32 %status
}
