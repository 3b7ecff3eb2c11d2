; A stand-in for libormix_support.so.0, for check-search.test: the five
; exports, one of which calls puts of the C library, as the real library
; does not.
target triple = "x86_64-pc-linux-gnu"

declare i32 @puts(i8*)

@now = global i64 0
@text = private unnamed_addr constant [5 x i8] c"stub\00"

define void @__ormix_raise(i8* %exn) {
  call i32 @puts(i8* getelementptr ([5 x i8], [5 x i8]* @text, i32 0, i32 0))
  ret void
}

define void @__ormix_reraise() {
  ret void
}

define i32 @__ormix_personality(...) {
  ret i32 0
}

define void @__ormix_terminate(i8* %exn, i8* %backtrace, i64 %size) {
  ret void
}
