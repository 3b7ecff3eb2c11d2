#!/usr/bin/env python3
"""gen-pads.py N OUTPUT.ll

Writes a program of N functions that all have landing pads, as the
compiler would emit it (LLVM IR, a complete module): function fK invokes
`step`, which raises a Stop when its argument is not zero, with a cleanup
pad that hands the exception on (every third function also catches Stop).
main calls f0 once with a raise, catches the Stop and returns 0, so the
run's trace is short however large the program is; the other functions
are there for the tools to read (their symbols and exception tables).
"""
import sys

PRELUDE = r'''target datalayout = "e-m:e-p270:32:32-p271:32:32-p272:64:64-i64:64-f80:128-n8:16:32:64-S128"
target triple = "x86_64-pc-linux-gnu"

%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }

declare void @__ormix_raise(%ormix_exception*) noreturn
declare void @__ormix_reraise() noreturn
declare i32 @__ormix_personality(...)

$Stop = comdat any
@Stop = linkonce_odr constant [5 x i8] c"Stop\00", comdat
@file = private unnamed_addr constant [8 x i8] c"pads.om\00"
@msg = private unnamed_addr constant [5 x i8] c"stop\00"

define void @step(i64 %x) noinline {
  %go = icmp ne i64 %x, 0
  br i1 %go, label %raise, label %done
raise:
  %e = alloca %ormix_exception
  %f0 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 0
  store i8* getelementptr ([5 x i8], [5 x i8]* @Stop, i32 0, i32 0), i8** %f0
  %f1 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 1
  store i8* getelementptr ([8 x i8], [8 x i8]* @file, i32 0, i32 0), i8** %f1
  %f2 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 2
  store i32 1, i32* %f2
  %f3 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 3
  store i32 1, i32* %f3
  %f4 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 4
  store i8* null, i8** %f4
  %f5 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 5
  store i8* getelementptr ([5 x i8], [5 x i8]* @msg, i32 0, i32 0), i8** %f5
  %p = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 6, i32 0
  store i64 %x, i64* %p
  call void @__ormix_raise(%ormix_exception* %e)
  unreachable
done:
  ret void
}
'''

CLEANUP = '''
define void @f{k}(i64 %x) noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {{
  invoke void @step(i64 %x) to label %ok unwind label %pad
ok:
  call void @step(i64 {k})
  ret void
pad:
  %lp = landingpad {{ i8*, i8* }} cleanup
  call void @__ormix_reraise()
  unreachable
}}
'''

CATCH = '''
define void @f{k}(i64 %x) noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {{
  invoke void @step(i64 %x) to label %ok unwind label %pad
ok:
  ret void
pad:
  %lp = landingpad {{ i8*, i8* }} cleanup catch i8* getelementptr ([5 x i8], [5 x i8]* @Stop, i32 0, i32 0)
  call void @__ormix_reraise()
  unreachable
}}
'''

MAIN = '''
define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @f0(i64 1) to label %ok unwind label %pad
ok:
  ret i32 2
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([5 x i8], [5 x i8]* @Stop, i32 0, i32 0)
  ret i32 0
}
'''


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    n = int(sys.argv[1])
    with open(sys.argv[2], 'w') as out:
        out.write(PRELUDE)
        for k in range(n):
            out.write((CATCH if k % 3 == 2 else CLEANUP).format(k=k))
        out.write(MAIN)


if __name__ == '__main__':
    main()
