; The bench's catchers (bench/ormix_frames.ll) driven at a few depths:
; `main [ROUNDS]` raises through each shape at depths 1, 4 and 16, ROUNDS
; times (1 without an argument), and prints what each catcher returned in
; the last round.
target triple = "x86_64-pc-linux-gnu"

declare i64 @ormix_bench_catch_plain(i32, i64)
declare i64 @ormix_bench_catch_cleanup(i32, i64)
declare i64 @ormix_bench_catch_other(i32, i64)
declare i32 @printf(i8*, ...)
declare i32 @atoi(i8*)

@fmt = private unnamed_addr constant [45 x i8] c"depth %d: plain %ld, cleanup %ld, other %ld\0A\00"

define i32 @main(i32 %argc, i8** %argv) {
entry:
  %given = icmp sgt i32 %argc, 1
  br i1 %given, label %parse, label %start
parse:
  %arg = getelementptr i8*, i8** %argv, i64 1
  %text = load i8*, i8** %arg
  %n = call i32 @atoi(i8* %text)
  br label %start
start:
  %rounds = phi i32 [ 1, %entry ], [ %n, %parse ]
  br label %depths
depths:
  %depth = phi i32 [ 1, %start ], [ %next.depth, %printed ]
  br label %round
round:
  %k = phi i32 [ 0, %depths ], [ %next.k, %round ]
  %token = add i32 %depth, 100
  %t = sext i32 %token to i64
  %plain = call i64 @ormix_bench_catch_plain(i32 %depth, i64 %t)
  %cleanup = call i64 @ormix_bench_catch_cleanup(i32 %depth, i64 %t)
  %other = call i64 @ormix_bench_catch_other(i32 %depth, i64 %t)
  %next.k = add i32 %k, 1
  %more = icmp slt i32 %next.k, %rounds
  br i1 %more, label %round, label %print
print:
  call i32 (i8*, ...) @printf(i8* getelementptr ([45 x i8], [45 x i8]* @fmt, i32 0, i32 0),
                              i32 %depth, i64 %plain, i64 %cleanup, i64 %other)
  br label %printed
printed:
  %next.depth = mul i32 %depth, 4
  %again = icmp sle i32 %next.depth, 16
  br i1 %again, label %depths, label %done
done:
  ret i32 0
}
