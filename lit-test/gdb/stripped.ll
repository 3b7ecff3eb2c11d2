; gdb on a library without its .symtab, where the in-flight object cannot
; be found by its symbol.  `strip` drops the .debug_gdb_scripts section with
; the rest, so the two copies here keep it.
;
; In the first (prefix STRIP) everything else is gone: `ormix exception`
; says why it cannot find the object, and at the entry of __ormix_terminate
; it reads the payload and the backtrace from the arguments instead
; (handled is not among them); the catch command's re-raise stop says the
; same.  The second (SPLIT) has its symbols and debug information in a
; separate file that it names (.gnu_debuglink): gdb loads that, and the
; script reads the .symtab from there.  The debug file's copy of the
; section holds the same script, and gdb runs it once.
;
; Each program finds its copy of the library first through its rpath.
; gdb starts the program itself, which it cannot for another machine's
; program; under emulation it attaches through qemu's stub (gdb/remote.ll).
; UNSUPPORTED: emulated
; RUN: rm -rf %t.strip %t.split && mkdir %t.strip %t.split
; RUN: llvm-strip --strip-all --keep-section=.debug_gdb_scripts %ormix_lib -o %t.strip/libormix_support.so.0
; RUN: llvm-objcopy --only-keep-debug %ormix_lib %t.split/libormix_support.so.0.debug
; RUN: llvm-strip --strip-all --keep-section=.debug_gdb_scripts %ormix_lib -o %t.split/libormix_support.so.0
; RUN: llvm-objcopy --add-gnu-debuglink=%t.split/libormix_support.so.0.debug %t.split/libormix_support.so.0
; RUN: %ormixcc %s -o %t.strip.program -Wl,-rpath,%t.strip
; RUN: %ormixcc %s -o %t.split.program -Wl,-rpath,%t.split
;
; RUN: %gdb -iex "add-auto-load-safe-path %t.strip" -ex "set breakpoint pending on" \
; RUN:   -ex "break __ormix_terminate" -ex "break main" -ex "run > %t.strip.out 2> %t.strip.err" \
; RUN:   -ex "info sharedlibrary libormix" -ex "ormix exception" -ex "ormix catch raise" \
; RUN:   -ex continue -ex continue -ex continue -ex "ormix exception" %t.strip.program > %t.strip.gdb 2>&1
; RUN: FileCheck %s --match-full-lines --check-prefixes=CHECK,STRIP < %t.strip.gdb
;
; RUN: %gdb -iex "add-auto-load-safe-path %t.split" -ex "set breakpoint pending on" \
; RUN:   -ex "break __ormix_terminate" -ex "break main" -ex "run > %t.split.out 2> %t.split.err" \
; RUN:   -ex "info sharedlibrary libormix" -ex "info auto-load python-scripts ormix" -ex "ormix exception" \
; RUN:   -ex "ormix catch raise" -ex continue -ex continue -ex continue -ex "ormix exception" \
; RUN:   %t.split.program > %t.split.gdb 2>&1
; RUN: FileCheck %s --match-full-lines --check-prefixes=CHECK,SPLIT < %t.split.gdb

@Type = private unnamed_addr constant [9 x i8] c"KeyError\00"
@Msg = private unnamed_addr constant [8 x i8] c"missing\00"
@File = private unnamed_addr constant [9 x i8] c"table.om\00"

define void @lookup() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @ormix_throw(i8* getelementptr ([9 x i8], [9 x i8]* @Type, i32 0, i32 0),
                           i8* getelementptr ([8 x i8], [8 x i8]* @Msg, i32 0, i32 0),
                           i8* getelementptr ([9 x i8], [9 x i8]* @File, i32 0, i32 0),
                           i32 4, i32 9, i64 10, i64 20, i64 30)
      to label %ok unwind label %pad
ok:
  ret void
pad:
  %lp = landingpad { i8*, i8* } cleanup
  call void @__ormix_reraise()
  unreachable
}

define i32 @main() {
  call void @lookup()
  ret i32 0
}

; CHECK:       Breakpoint 2, {{.*}} main ()
; CHECK-NEXT:  From {{.*}}
; STRIP-NEXT:  {{.*}} Yes (*) {{.*}}.strip/libormix_support.so.0
; SPLIT-NEXT:  {{.*}} Yes{{.*}}.split/libormix_support.so.0
; SPLIT:       Loaded  Script
; SPLIT-NEXT:  Yes     ormix_support-gdb.py
; SPLIT-NEXT:  No exception in flight (the payload's type is 0).
; STRIP:       libormix_support.so.0 has no .symtab (stripped): the in-flight exception object, (anonymous namespace)::storage, cannot be found.
; CHECK-NEXT:  Breakpoint 3 at 0x{{[0-9a-f]+}}{{.*}}
; CHECK-NEXT:  Breakpoint 4 at 0x{{[0-9a-f]+}}{{.*}}
; CHECK-NEXT:  Stopping at every raise and re-raise (breakpoints 3, 4); `ormix catch raise off` ends it.

; CHECK:       Raise (payload at 0x{{[0-9a-f]+}}):
; CHECK-NEXT:    type:      KeyError
; CHECK-NEXT:    message:   missing
; CHECK-NEXT:    location:  table.om:4:10
; CHECK-NEXT:    params:    10, 20, 30

; CHECK:       Breakpoint 4, {{.*}}__ormix_reraise {{.*}}
; STRIP:       __ormix_reraise: libormix_support.so.0 has no .symtab (stripped): the in-flight exception object, (anonymous namespace)::storage, cannot be found.
; SPLIT:       Re-raise, resume the unwinding (in-flight payload at 0x{{[0-9a-f]+}}):
; SPLIT-NEXT:    type:      KeyError

; CHECK:       Breakpoint 1, {{.*}}__ormix_terminate {{.*}}
; STRIP:       libormix_support.so.0 has no .symtab (stripped): the in-flight exception object, (anonymous namespace)::storage, cannot be found.
; STRIP-NEXT:  From the arguments of __ormix_terminate (payload at 0x{{[0-9a-f]+}}):
; SPLIT:       Exception in flight (object at 0x{{[0-9a-f]+}} in libormix_support.so.0):
; CHECK-NEXT:    type:      KeyError
; CHECK-NEXT:    message:   missing
; CHECK-NEXT:    location:  table.om:4:10
; CHECK-NEXT:    params:    10, 20, 30
; STRIP-NEXT:    handled:   unknown
; SPLIT-NEXT:    handled:   0
; CHECK-NEXT:    backtrace: [[#]] entries
; CHECK-NEXT:      #0   0x{{[0-9a-f]+}} in __ormix_raise+0x{{[0-9a-f]+}}{{( at .+)?}}
; CHECK-NEXT:      #1   0x{{[0-9a-f]+}} in ormix_throw+0x{{[0-9a-f]+}}
; CHECK-NEXT:      #2   0x{{[0-9a-f]+}} in lookup+0x{{[0-9a-f]+}}
; CHECK-NEXT:      #3   0x{{[0-9a-f]+}} in __ormix_reraise+0x{{[0-9a-f]+}}{{( at .+)?}}
; CHECK-NEXT:      #4   0x{{[0-9a-f]+}} in lookup+0x{{[0-9a-f]+}}
; CHECK-NEXT:      #5   0x{{[0-9a-f]+}} in main+0x{{[0-9a-f]+}}
