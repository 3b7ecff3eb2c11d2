; libsearchwrite.so of check-loader.test: a shared object that defines
; write, a name the library takes from the C library.
define i64 @write(i32 %fd, i8* %data, i64 %size) {
  ret i64 %size
}
