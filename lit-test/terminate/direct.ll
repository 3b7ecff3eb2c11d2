; The report called directly from compiled code with hand-made payloads and
; backtraces, one case per run (the case number is the first argument).
; The report goes to stdout, nothing goes to stderr, and the process ends
; with status 1.
; RUN: %matrix --modes=O0 --link-flags=-rdynamic --exit=1 --empty-stderr %s \
; RUN:   --run=0 --stdout=EMPTY --run=1 --stdout=LIMITS --run=2 --stdout=FRAMES

declare i32 @atoi(i8*)

@IOError = private unnamed_addr constant [8 x i8] c"IOError\00"
@DiskFull = private unnamed_addr constant [10 x i8] c"disk full\00"
@IoFile = private unnamed_addr constant [6 x i8] c"io.om\00"
@Fn = private unnamed_addr constant [4 x i8] c"run\00"
@Fmt = private unnamed_addr constant [15 x i8] c"unexported=%p\0A\00"

; Case 0: no backtrace at all; a negative line and parameters; column 0 is
; printed one-based.
@Case0 = private constant %ormix_exception {
  i8* getelementptr ([8 x i8], [8 x i8]* @IOError, i32 0, i32 0),
  i8* getelementptr ([6 x i8], [6 x i8]* @IoFile, i32 0, i32 0),
  i32 -5, i32 0,
  i8* getelementptr ([4 x i8], [4 x i8]* @Fn, i32 0, i32 0),
  i8* getelementptr ([10 x i8], [10 x i8]* @DiskFull, i32 0, i32 0),
  [3 x i64] [i64 -1, i64 -2, i64 -3] }
; EMPTY:      Uncaught IOError: disk full (-1, -2, -3)
; EMPTY-NEXT: at io.om:-5:1
; EMPTY-EMPTY:

; Case 1: the extremes of every number; column INT32_MAX + 1 does not wrap.
@Case1 = private constant %ormix_exception {
  i8* getelementptr ([8 x i8], [8 x i8]* @IOError, i32 0, i32 0),
  i8* getelementptr ([6 x i8], [6 x i8]* @IoFile, i32 0, i32 0),
  i32 -2147483648, i32 2147483647,
  i8* getelementptr ([4 x i8], [4 x i8]* @Fn, i32 0, i32 0),
  i8* getelementptr ([10 x i8], [10 x i8]* @DiskFull, i32 0, i32 0),
  [3 x i64] [i64 -9223372036854775808, i64 0, i64 9223372036854775807] }
; LIMITS:      Uncaught IOError: disk full (-9223372036854775808, 0, 9223372036854775807)
; LIMITS-NEXT: at io.om:-2147483648:2147483648
; LIMITS-EMPTY:

; Case 2: hand-made frames.  The name comes from the dynamic loader, the
; offset is always the stored one (never measured from the symbol), and an
; address that the loader cannot name is printed as it is.  Only the first
; seven of the eight entries are passed.
@Case2 = private constant %ormix_exception {
  i8* getelementptr ([8 x i8], [8 x i8]* @IOError, i32 0, i32 0),
  i8* getelementptr ([6 x i8], [6 x i8]* @IoFile, i32 0, i32 0),
  i32 40, i32 6,
  i8* getelementptr ([4 x i8], [4 x i8]* @Fn, i32 0, i32 0),
  i8* getelementptr ([10 x i8], [10 x i8]* @DiskFull, i32 0, i32 0),
  [3 x i64] [i64 1, i64 2, i64 3] }
@Frames = private constant [8 x %ormix_backtrace_item] [
  %ormix_backtrace_item { i64 ptrtoint (void ()* @exported to i64), i64 4660 },
  %ormix_backtrace_item { i64 add (i64 ptrtoint (void ()* @exported to i64), i64 4), i64 16 },
  %ormix_backtrace_item { i64 ptrtoint (void ()* @exported to i64), i64 0 },
  %ormix_backtrace_item { i64 ptrtoint (void ()* @__ormix_reraise to i64), i64 7 },
  %ormix_backtrace_item { i64 16, i64 32 },
  %ormix_backtrace_item { i64 ptrtoint (void ()* @unexported to i64), i64 5 },
  %ormix_backtrace_item { i64 0, i64 0 },
  %ormix_backtrace_item { i64 ptrtoint (void ()* @exported to i64), i64 2457 } ]
; FRAMES:      unexported=[[UNEXPORTED:0x[0-9a-f]+]]
; FRAMES-NEXT: Uncaught IOError: disk full (1, 2, 3)
; FRAMES-NEXT: at io.om:40:7
; FRAMES-NEXT: at exported+0x1234
; FRAMES-NEXT: at exported+0x10
; FRAMES-NEXT: at exported+(nil)
; FRAMES-NEXT: at __ormix_reraise+0x7
; FRAMES-NEXT: at 0x10+0x20
; FRAMES-NEXT: at [[UNEXPORTED]]+0x5
; FRAMES-NEXT: at (nil)+(nil)
; FRAMES-EMPTY:

; A function in the dynamic symbol table (-rdynamic), longer than 4 bytes.
define void @exported() noinline {
  call i32 (i8*, ...) @printf(i8* getelementptr ([4 x i8], [4 x i8]* @Fn, i32 0, i32 0))
  ret void
}

define internal void @unexported() noinline {
  ret void
}

define i32 @main(i32 %argc, i8** %argv) {
  %arg1 = getelementptr i8*, i8** %argv, i64 1
  %arg = load i8*, i8** %arg1
  %case = call i32 @atoi(i8* %arg)
  switch i32 %case, label %bad [ i32 0, label %empty
                                 i32 1, label %limits
                                 i32 2, label %frames ]
empty:
  call void @__ormix_terminate(%ormix_exception* @Case0, %ormix_backtrace_item* null, i64 0)
  unreachable
limits:
  call void @__ormix_terminate(%ormix_exception* @Case1, %ormix_backtrace_item* null, i64 0)
  unreachable
frames:
  call i32 (i8*, ...) @printf(i8* getelementptr ([15 x i8], [15 x i8]* @Fmt, i32 0, i32 0),
                              i8* bitcast (void ()* @unexported to i8*))
  %items = getelementptr [8 x %ormix_backtrace_item], [8 x %ormix_backtrace_item]* @Frames, i32 0, i32 0
  call void @__ormix_terminate(%ormix_exception* @Case2, %ormix_backtrace_item* %items, i64 7)
  unreachable
bad:
  ret i32 2
}
