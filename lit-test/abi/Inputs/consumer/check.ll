; check.ll - one of the two modules of the consumer's IR program: raises a
; ValueError with its argument as the first parameter.
target triple = "x86_64-pc-linux-gnu"

%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }

declare void @__ormix_raise(%ormix_exception*) noreturn

$ValueError = comdat any
@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00", comdat

@file = private unnamed_addr constant [9 x i8] c"check.om\00"
@msg = private unnamed_addr constant [10 x i8] c"too large\00"

define void @check(i64 %n) noinline {
  %e = alloca %ormix_exception, align 8
  store %ormix_exception { i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                           i8* getelementptr ([9 x i8], [9 x i8]* @file, i32 0, i32 0), i32 4, i32 2, i8* null,
                           i8* getelementptr ([10 x i8], [10 x i8]* @msg, i32 0, i32 0), [3 x i64] zeroinitializer },
        %ormix_exception* %e
  %p0 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 6, i32 0
  store i64 %n, i64* %p0
  call void @__ormix_raise(%ormix_exception* %e)
  unreachable
}
