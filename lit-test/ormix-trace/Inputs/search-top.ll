; libsearchtop.so of check-loader.test: needs libsearchmid.so
; (search-middle.ll), and is what the program search-top-main.ll needs.
declare i64 @middle_now()

define i64 @top_now() {
  %now = call i64 @middle_now()
  ret i64 %now
}
