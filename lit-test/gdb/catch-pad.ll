; gdb with `ormix catch pad` on: it stops at the first instruction of each
; landing pad that __ormix_personality enters, a cleanup's and then the
; handler's, each time with what the pad receives (the exception object in
; rax, the payload in rdx, and the payload's fields) and which of the two
; it is; `ormix catch pad off` ends it, and the next raise runs to its
; report.  The functions have the dotted names a compiler gives them
; (om.close): the extension's lines and `ormix exception`'s backtrace print
; them as the symbol table has them (gdb's own stop lines show its
; demangler's om[close]).
; gdb starts the program itself, which it cannot for another machine's
; program (and the pad's registers are x86-64's); under emulation
; gdb/remote.ll attaches through qemu's stub.
; UNSUPPORTED: emulated
; RUN: %ormixcc %s -o %t -rdynamic
; RUN: %gdb -iex "add-auto-load-safe-path %{ormix_libdir}" -ex "set breakpoint pending on" \
; RUN:   -ex "break main" -ex "run > %t.out 2> %t.err" -ex "ormix catch pad" -ex "ormix catch pad" \
; RUN:   -ex continue -ex "info registers rip" -ex continue -ex "ormix catch pad off" \
; RUN:   -ex "break __ormix_terminate" -ex continue -ex "ormix exception" -ex "ormix catch pad off" \
; RUN:   -ex continue %t > %t.gdb 2>&1
; RUN: FileCheck %s --match-full-lines < %t.gdb
; RUN: FileCheck %s --match-full-lines --check-prefix=OUT < %t.out

@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@Late = private unnamed_addr constant [5 x i8] c"late\00"
@File = private unnamed_addr constant [9 x i8] c"close.om\00"
@Fmt.closing = private unnamed_addr constant [9 x i8] c"closing\0A\00"

define void @"om.raise"(i8* %msg, i64 %p0) noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* %msg, i8* getelementptr ([9 x i8], [9 x i8]* @File, i32 0, i32 0),
                         i32 12, i32 4, i64 %p0, i64 0, i64 -1)
  unreachable
}

define void @"om.close"() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @"om.raise"(i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0), i64 7)
      to label %ok unwind label %pad
ok:
  ret void
pad:
  %lp = landingpad { i8*, i8* } cleanup
  call i32 (i8*, ...) @printf(i8* getelementptr ([9 x i8], [9 x i8]* @Fmt.closing, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @"om.close"() to label %unexpected unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  call void @"om.raise"(i8* getelementptr ([5 x i8], [5 x i8]* @Late, i32 0, i32 0), i64 8)
  unreachable
unexpected:
  ret i32 2
}

; CHECK:      Breakpoint 1, {{.*}} main ()
; CHECK-NEXT: Breakpoint 2 at 0x{{[0-9a-f]+}}{{.*}}
; CHECK-NEXT: Stopping at every landing pad (breakpoint 2); `ormix catch pad off` ends it.
; CHECK-NEXT: Already stopping at landing pads (breakpoint 2).

; CHECK:      Temporary breakpoint {{.*}}, 0x{{0*}}[[CLEANUP:[1-9a-f][0-9a-f]*]] in {{.*}} ()
; CHECK-NEXT: Landing pad om.close+0x{{[0-9a-f]+}} entered, a cleanup, or a pad whose clauses did not match: it ends in __ormix_reraise:
; CHECK-NEXT:   object:    0x[[OBJECT:[0-9a-f]+]] (rax)
; CHECK-NEXT:   payload:   0x[[PAYLOAD:[0-9a-f]+]] (rdx)
; CHECK-NEXT:   type:      ValueError
; CHECK-NEXT:   message:   bad data
; CHECK-NEXT:   location:  close.om:12:5
; CHECK-NEXT:   params:    7, 0, -1
; CHECK-NEXT: rip 0x[[CLEANUP]] 0x[[CLEANUP]] <{{.*}}>

; CHECK:      Temporary breakpoint {{.*}}, 0x{{[0-9a-f]+}} in main ()
; CHECK-NEXT: Landing pad main+0x{{[0-9a-f]+}} entered, the handler the search found:
; CHECK-NEXT:   object:    0x[[OBJECT]] (rax)
; CHECK-NEXT:   payload:   0x[[PAYLOAD]] (rdx)
; CHECK-NEXT:   type:      ValueError
; CHECK-NEXT:   message:   bad data
; CHECK-NEXT:   location:  close.om:12:5
; CHECK-NEXT:   params:    7, 0, -1
; CHECK-NEXT: No longer stopping at landing pads.

; The late raise is uncaught: no pad stop on its way.
; CHECK-NOT:  Landing pad
; CHECK:      Breakpoint 3, {{.*}}__ormix_terminate {{.*}}
; CHECK:      Exception in flight (object at 0x[[OBJECT]] in libormix_support.so.0):
; CHECK-NEXT:   type:      ValueError
; CHECK-NEXT:   message:   late
; CHECK-NEXT:   location:  close.om:12:5
; CHECK-NEXT:   params:    8, 0, -1
; CHECK-NEXT:   handled:   0
; CHECK-NEXT:   backtrace: {{[0-9]+}} entries
; CHECK-NEXT:     #0   0x{{[0-9a-f]+}} in __ormix_raise+0x{{.*}}
; CHECK-NEXT:     #1   0x{{[0-9a-f]+}} in ormix_throw+0x{{[0-9a-f]+}}
; CHECK-NEXT:     #2   0x{{[0-9a-f]+}} in om.raise+0x{{[0-9a-f]+}}
; CHECK-NEXT:     #3   0x{{[0-9a-f]+}} in main+0x{{[0-9a-f]+}}
; CHECK:      ormix catch pad was not on.
; CHECK-NOT:  Landing pad

; OUT:      closing
; OUT-NEXT: caught ValueError: bad data (7, 0, -1)
; OUT-NEXT: Uncaught ValueError: late (8, 0, -1)
; OUT:      at om.raise+0x{{[0-9a-f]+}}
