; The audit helper writes only to the tool's pipe.  This program puts a file
; of its own under the descriptor number that ORMIX_TRACE_FD names, then
; loads a module with dlopen: the file holds what the program wrote and
; nothing else, and the program ends as it would alone.
;
; REQUIRES: ormix-trace
; RUN: rm -rf %t.dir && mkdir %t.dir
; RUN: %ormixcc %S/Inputs/plugin.ll -o %t.dir/ormix-plugin.so -shared -fPIC
; RUN: %ormixcc %s -o %t
; RUN: %expect-exit 0 %ormix-trace -- %t %t.dir/ormix-plugin.so %t.file | FileCheck %s --check-prefix=OUT --match-full-lines
; RUN: FileCheck %s --check-prefix=FILE --match-full-lines < %t.file

@Variable = private unnamed_addr constant [15 x i8] c"ORMIX_TRACE_FD\00"
@Data = private unnamed_addr constant [14 x i8] c"program data\0A\00"
@Fmt = private unnamed_addr constant [11 x i8] c"module %s\0A\00"
@Loaded = private unnamed_addr constant [7 x i8] c"loaded\00"
@Missing = private unnamed_addr constant [8 x i8] c"missing\00"

declare i8* @getenv(i8*)
declare i32 @atoi(i8*)
declare i32 @open(i8*, i32, ...)
declare i32 @dup2(i32, i32)
declare i32 @close(i32)
declare i64 @write(i32, i8*, i64)
declare i8* @dlopen(i8*, i32)

define i32 @main(i32 %argc, i8** %argv) {
  %setting = call i8* @getenv(i8* getelementptr ([15 x i8], [15 x i8]* @Variable, i32 0, i32 0))
  %fd = call i32 @atoi(i8* %setting)
  %arg2 = getelementptr i8*, i8** %argv, i64 2
  %path = load i8*, i8** %arg2
  %file = call i32 (i8*, i32, ...) @open(i8* %path, i32 577, i32 420)   ; O_WRONLY|O_CREAT|O_TRUNC, 0644
  call i32 @dup2(i32 %file, i32 %fd)
  call i32 @close(i32 %file)
  %arg1 = getelementptr i8*, i8** %argv, i64 1
  %module.path = load i8*, i8** %arg1
  %module = call i8* @dlopen(i8* %module.path, i32 2)
  %ok = icmp ne i8* %module, null
  %what = select i1 %ok, i8* getelementptr ([7 x i8], [7 x i8]* @Loaded, i32 0, i32 0),
                         i8* getelementptr ([8 x i8], [8 x i8]* @Missing, i32 0, i32 0)
  call i64 @write(i32 %fd, i8* getelementptr ([14 x i8], [14 x i8]* @Data, i32 0, i32 0), i64 13)
  call i32 (i8*, ...) @printf(i8* getelementptr ([11 x i8], [11 x i8]* @Fmt, i32 0, i32 0), i8* %what)
  ret i32 0
}

; OUT:      module loaded
; OUT-EMPTY:
; FILE:      program data
; FILE-EMPTY:
