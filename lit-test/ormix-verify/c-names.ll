; A program must not define a name that libormix_support takes from the C
; library (the list is read from the library the verifier finds beside
; itself, as `ormix-trace check` reads it from the program's): the library's
; own calls would bind to it.  Declaring and calling printf, or defining
; such a name with internal linkage or hidden visibility, is right.
;
; REQUIRES: ormix-verify
; RUN: cat %S/../Inputs/prelude.ll %s > %t.ll
; RUN: %tool-exit 1 %ormix-trace check-ir %t.ll | FileCheck %s --check-prefixes=CHECK,COUNT --implicit-check-not=@right
; RUN: opt -load-pass-plugin=%ormix-verify-plugin -passes=ormix-verify -disable-output %t.ll 2>&1 \
; RUN:   | FileCheck %s --implicit-check-not=@right
; RUN: %{ormix_clang} -Wno-override-module -O2 -fpass-plugin=%ormix-verify-plugin -c %t.ll -o %t.o 2>&1 \
; RUN:   | FileCheck %s --implicit-check-not=@right
; The library named explicitly, and one that cannot be read.
; RUN: %tool-exit 1 %ormix-trace check-ir --library=%ormix_lib %t.ll | FileCheck %s --check-prefix=COUNT
; RUN: %tool-exit 2 %ormix-trace check-ir --library=%t.ll %t.ll 2>&1 | FileCheck %s --check-prefix=UNREAD
; UNREAD: ormix-trace: check-ir: {{.*}}.ll: The file was not recognized as a valid object file

define i64 @write(i32 %fd, i8* %data, i64 %size) {
; CHECK: @write: defines a function named write, which libormix_support calls in libc.so.6: libormix_support's own references to that name bind to this definition: the trace, the report and the fatal lines run the program's code instead (a crash or a lost trace at the first raise); mangle the name (the guide's `om.` prefix) or give it internal linkage (docs/codegen.md, section 9)
  ret i64 %size
}

@stdout = global i8* null
; CHECK: @stdout: defines a global named stdout, which libormix_support uses in libc.so.6: libormix_support's own references to that name bind to this definition

define internal i64 @writev(i32 %fd, i8* %iov, i32 %count) {
  ret i64 0
}

define hidden void @fflush(i8* %stream) {
  ret void
}

define i64 @"om.write"(i32 %fd, i8* %data, i64 %size) {
  ret i64 %size
}

@right.text = private unnamed_addr constant [4 x i8] c"hi\0A\00"

define i32 @main() {
  call i32 (i8*, ...) @printf(i8* getelementptr ([4 x i8], [4 x i8]* @right.text, i32 0, i32 0))
  call i64 @writev(i32 1, i8* null, i32 0)
  call void @fflush(i8* null)
  ret i32 0
}

; COUNT: 1 module checked, 2 findings
