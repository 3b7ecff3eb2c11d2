; A payload emitted with a wrong layout: the message pointer after the
; params instead of before them, so the library reads the first param
; (12345) as the message pointer while it formats the raise line.
%bad_exception = type { i8*, i8*, i32, i32, i8*, [3 x i64], i8* }
@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [10 x i8] c"layout.om\00"
define void @raise_swapped() noinline {
  %exn = alloca %bad_exception, align 8
  %f0 = getelementptr %bad_exception, %bad_exception* %exn, i32 0, i32 0
  store i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0), i8** %f0
  %f1 = getelementptr %bad_exception, %bad_exception* %exn, i32 0, i32 1
  store i8* getelementptr ([10 x i8], [10 x i8]* @File, i32 0, i32 0), i8** %f1
  %f2 = getelementptr %bad_exception, %bad_exception* %exn, i32 0, i32 2
  store i32 3, i32* %f2
  %f3 = getelementptr %bad_exception, %bad_exception* %exn, i32 0, i32 3
  store i32 1, i32* %f3
  %f4 = getelementptr %bad_exception, %bad_exception* %exn, i32 0, i32 4
  store i8* null, i8** %f4
  %p = getelementptr %bad_exception, %bad_exception* %exn, i32 0, i32 5, i32 0
  store i64 12345, i64* %p
  %p1 = getelementptr %bad_exception, %bad_exception* %exn, i32 0, i32 5, i32 1
  store i64 2, i64* %p1
  %p2 = getelementptr %bad_exception, %bad_exception* %exn, i32 0, i32 5, i32 2
  store i64 3, i64* %p2
  %m = getelementptr %bad_exception, %bad_exception* %exn, i32 0, i32 6
  store i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0), i8** %m
  %cast = bitcast %bad_exception* %exn to %ormix_exception*
  call void @__ormix_raise(%ormix_exception* %cast)
  unreachable
}
define i32 @main() {
  call void @raise_swapped()
  ret i32 0
}
