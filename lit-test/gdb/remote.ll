; gdb on an aarch64 program from an x86-64 host: qemu-user runs it with its
; gdb stub, gdb-multiarch attaches (tools/gdb-remote.py picks a free port),
; stops at __ormix_terminate, and `ormix exception` reads the payload, the
; handled flag and the recorded backtrace as it does natively (gdb/uncaught.ll,
; the same program).  gdb's output and the report are checked as one text.
; In the libunwind run the guest runs on the target's LLVM libunwind.
; REQUIRES: aarch64, emulated
; RUN: %ormixcc %s -o %t.dyn -rdynamic
; RUN: %{gdb_remote} %t.dyn -- -ex "set breakpoint pending on" -ex "break __ormix_terminate" \
; RUN:   -ex continue -ex "info sharedlibrary" -ex "ormix exception" -ex continue > %t.dyn.gdb 2>&1
; RUN: cat %t.dyn.gdb %t.dyn.out | FileCheck %s --match-full-lines --check-prefixes=DYN,GDB,%{unwinder}

@Type = private unnamed_addr constant [11 x i8] c"ParseError\00"
@Msg = private unnamed_addr constant [17 x i8] c"unexpected token\00"
@File = private unnamed_addr constant [10 x i8] c"parser.om\00"
@Cleanup = private unnamed_addr constant [18 x i8] c"cleanup in outer\0A\00"

; Not in the dynamic symbol table, even with -rdynamic.
define internal void @middle() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @Type, i32 0, i32 0),
                         i8* getelementptr ([17 x i8], [17 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([10 x i8], [10 x i8]* @File, i32 0, i32 0),
                         i32 12, i32 4, i64 7, i64 -1, i64 9223372036854775807)
  unreachable
}

; Its cleanup runs in the forced unwinding, so it is recorded twice: at
; its call, and at its pad's call to __ormix_reraise.
define void @outer() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @middle() to label %ok unwind label %pad
ok:
  ret void
pad:
  %lp = landingpad { i8*, i8* } cleanup
  call i32 (i8*, ...) @printf(i8* getelementptr ([18 x i8], [18 x i8]* @Cleanup, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
}

define i32 @main() {
  call void @outer()
  ret i32 0
}

; GDB:             Breakpoint 1, {{.*}}__ormix_terminate {{.*}}
; LIBGCC-NOT:      {{.*}}libunwind{{.*}}
; LIBUNWIND:       {{.*}}/libunwind.so.1{{(.0)?}}
; GDB:             Exception in flight (object at 0x{{[0-9a-f]+}} in libormix_support.so.0{{(.1.0)?}}):
; GDB-NEXT:          type:      ParseError
; GDB-NEXT:          message:   unexpected token
; GDB-NEXT:          location:  parser.om:12:5
; GDB-NEXT:          params:    7, -1, 9223372036854775807
; GDB-NEXT:          handled:   0
; GDB-NEXT:          backtrace: [[#ENTRIES:]] entries
; GDB-NEXT:            #0   0x{{[0-9a-f]+}} in __ormix_raise+[[RAISE:0x[0-9a-f]+]]{{( at .+)?}}
; GDB-NEXT:            #1   0x{{[0-9a-f]+}} in ormix_throw+[[THROW:0x[0-9a-f]+]]
; GDB-NEXT:            #2   0x{{[0-9a-f]+}} in middle+[[MIDDLE:0x[0-9a-f]+]]
; GDB-NEXT:            #3   0x{{[0-9a-f]+}} in outer+[[OUTER:0x[0-9a-f]+]]
; GDB-NEXT:            #4   0x{{[0-9a-f]+}} in __ormix_reraise+[[RERAISE:0x[0-9a-f]+]]{{( at .+)?}}
; GDB-NEXT:            #5   0x{{[0-9a-f]+}} in outer+[[PAD:0x[0-9a-f]+]]
; GDB-NEXT:            #6   0x{{[0-9a-f]+}} in main+[[MAIN:0x[0-9a-f]+]]
; GDB:                 #[[#ENTRIES-1]] {{ *}}0x{{[0-9a-f]+}} in _start+[[START:0x[0-9a-f]+]]
; GDB-NEXT:        [Inferior 1 (process {{[0-9]+}}) exited with code 01]

; DYN:        cleanup in outer
; DYN-NEXT:   Uncaught ParseError: unexpected token (7, -1, 9223372036854775807)
; DYN-NEXT:   at parser.om:12:5
; DYN-NEXT:   at __ormix_raise+[[RAISE]]
; DYN-NEXT:   at ormix_throw+[[THROW]]
; DYN-NEXT:   at 0x{{[0-9a-f]+}}+[[MIDDLE]]
; DYN-NEXT:   at outer+[[OUTER]]
; DYN-NEXT:   at __ormix_reraise+[[RERAISE]]
; DYN-NEXT:   at outer+[[PAD]]
; DYN-NEXT:   at main+[[MAIN]]
; DYN:        at _start+[[START]]
; DYN-EMPTY:
