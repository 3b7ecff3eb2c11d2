; run-write-crash.ll's mistake in a `write` that calls out before it
; faults: its return address is no longer in the link register (on
; AArch64 that holds the return into `write` itself now) but in its frame,
; where its unwind table (uwtable, as clang emits for every C function)
; says.
%om_file = type { i8*, i64 }
@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [9 x i8] c"write.om\00"

declare i64 @strnlen(i8*, i64)

define i64 @write(%om_file* %file, i8* %data, i64 %size) noinline uwtable {
  %counted = call i64 @strnlen(i8* %data, i64 %size)
  %slot = getelementptr %om_file, %om_file* %file, i32 0, i32 1
  %used = load i64, i64* %slot
  %sum = add i64 %used, %counted
  store i64 %sum, i64* %slot
  ret i64 %size
}

define i32 @main() {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @File, i32 0, i32 0),
                         i32 2, i32 0, i64 0, i64 0, i64 0)
  unreachable
}
