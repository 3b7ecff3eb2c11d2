; type-identity-lib.ll - a module built as a shared object: it raises a
; ValueError that the program catches (type-identity-main.ll,
; type-identity-dlopen.ll).
;
;   def lib_fail(): raise ValueError("from the library")
target triple = "x86_64-pc-linux-gnu"

%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }

declare void @__ormix_raise(%ormix_exception*) noreturn

; The same definition as in every other module that names the type: the
; dynamic linker binds all of them to one address.
$ValueError = comdat any
@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00", comdat

@file = private unnamed_addr constant [7 x i8] c"lib.om\00"
@msg = private unnamed_addr constant [17 x i8] c"from the library\00"
@exn = private constant %ormix_exception {
  i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
  i8* getelementptr ([7 x i8], [7 x i8]* @file, i32 0, i32 0), i32 1, i32 15, i8* null,
  i8* getelementptr ([17 x i8], [17 x i8]* @msg, i32 0, i32 0), [3 x i64] [i64 0, i64 0, i64 0] }

define void @lib_fail() noinline {
  call void @__ormix_raise(%ormix_exception* @exn)
  unreachable
}
