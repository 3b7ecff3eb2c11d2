; A statically linked program (no dynamic loader, so no audit helper) that
; writes a line in the format of the trace.
target triple = "x86_64-pc-linux-gnu"

@Line = private unnamed_addr constant [34 x i8] c"__ormix_personality: lsda=0x1234\0A\00"

declare i64 @write(i32, i8*, i64)

define i32 @main() {
  call i64 @write(i32 2, i8* getelementptr ([34 x i8], [34 x i8]* @Line, i32 0, i32 0), i64 33)
  ret i32 4
}
