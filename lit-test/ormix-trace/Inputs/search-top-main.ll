; The program of check-loader.test that reaches libormix_support.so.0 two
; objects down: it calls top_now in libsearchtop.so, which calls middle_now
; in libsearchmid.so.  It has a function of its own named puts, as
; search-main.ll has.
declare i64 @top_now()

define i32 @puts(i8* %text) noinline {
  ret i32 0
}

define i32 @main() {
  %now = call i64 @top_now()
  %status = trunc i64 %now to i32
  ret i32 %status
}
