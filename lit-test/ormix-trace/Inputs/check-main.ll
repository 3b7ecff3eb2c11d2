; The program of check-search.test: main calls middle (libmiddle.so), which
; calls catcher (libcatcher.so).  It has a function of its own named puts,
; a name of the C library that libormix_support does not call (the stand-in
; library check-stub.ll does).
declare void @middle()

define i32 @puts(i8* %text) noinline {
  ret i32 0
}

define i32 @main() {
  call void @middle()
  ret i32 0
}
