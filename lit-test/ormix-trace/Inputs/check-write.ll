; A program that names its own functions `write` and `writev`, which the
; trace writer calls in the C library: with them the trace would go to the
; program's functions, which end it with status 3.

@NameError = private unnamed_addr constant [10 x i8] c"NameError\00"
@Msg = private unnamed_addr constant [11 x i8] c"name taken\00"
@File = private unnamed_addr constant [9 x i8] c"write.om\00"

define i64 @write(i32 %fd, i8* %data, i64 %size) noinline {
  call void @exit(i32 3)
  unreachable
}

define i64 @writev(i32 %fd, i8* %iov, i32 %count) noinline {
  call void @exit(i32 3)
  unreachable
}

define i32 @main() {
  call void @ormix_throw(i8* getelementptr ([10 x i8], [10 x i8]* @NameError, i32 0, i32 0),
                         i8* getelementptr ([11 x i8], [11 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @File, i32 0, i32 0),
                         i32 2, i32 0, i64 0, i64 0, i64 0)
  unreachable
}
