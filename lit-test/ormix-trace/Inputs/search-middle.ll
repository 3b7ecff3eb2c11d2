; libsearchmid.so of check-loader.test: needs libormix_support.so.0 (it
; reads `now`); libsearchtop.so (search-top.ll) needs it in turn.
@now = external global i64

define i64 @middle_now() {
  %now = load i64, i64* @now
  ret i64 %now
}
