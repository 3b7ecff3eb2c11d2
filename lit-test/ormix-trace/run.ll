; How ormix-trace runs a program: lines the program writes to stderr itself
; pass through as they are (also one that looks like a trace line but is not
; one, an address that lies in no module, and a last line without a
; newline); stdout and the exit status are the program's, and so is the
; signal that kills it.  main picks by its number of arguments:
;   none   an uncaught ValueError: the uncaught lines name each frame, the
;          report on stdout is the program's own, exit status 1
;   one    a filter clause: the fatal line, then SIGABRT
;   two    a line without a newline on stderr, exit status 0
;
; REQUIRES: ormix-trace
; RUN: %ormixcc %s -o %t -rdynamic
; RUN: %expect-exit 1 %ormix-trace -- %t > %t.out 2> %t.err
; RUN: FileCheck %s --check-prefix=OUT --match-full-lines < %t.out
; RUN: FileCheck %s --check-prefix=ERR --match-full-lines < %t.err
; Without "--" the first argument that is not an option is the program.
; RUN: %expect-exit 1 %ormix-trace %t > /dev/null 2> %t.plain
; RUN: diff %t.err %t.plain
; RUN: %expect-exit 1 %ormix-trace --raw -- %t > /dev/null 2> %t.raw
; RUN: FileCheck %s --check-prefix=RAW --match-full-lines < %t.raw
; RUN: %expect-signal SIGABRT %ormix-trace -- %t filter > %t.abort.out 2> %t.abort.err
; RUN: FileCheck %s --check-prefix=ABORT-OUT --match-full-lines < %t.abort.out
; RUN: FileCheck %s --check-prefix=ABORT --match-full-lines < %t.abort.err
; RUN: %expect-exit 0 %ormix-trace -- %t no newline > %t.partial.out 2> %t.partial.err
; RUN: FileCheck %s --check-prefix=PARTIAL-OUT --match-full-lines < %t.partial.out
; RUN: FileCheck %s --check-prefix=PARTIAL --match-full-lines < %t.partial.err
; RUN: wc -l < %t.partial.err | FileCheck %s --check-prefix=NEWLINES
;
; A program the helper cannot go into: its lines stay as they are, and the
; tool says why.
; RUN: %{ormix_clang} %S/Inputs/static-line.ll -static -o %t.static
; RUN: %expect-exit 4 %ormix-trace -- %t.static 2>&1 | FileCheck %s --check-prefix=STATIC --match-full-lines
;
; The tool's own failures: a program that cannot be run, and no program.
; RUN: %expect-exit 127 %ormix-trace -- %t.missing 2>&1 | FileCheck %s --check-prefix=MISSING
; An ELF program of a machine the tool cannot run is named as such before
; the run (run-refused.test: one the kernel refuses).
; RUN: python3 %S/Inputs/elf-field.py %ormix-trace %t.riscv 18 243
; RUN: %expect-exit 127 %ormix-trace -- %t.riscv 2>&1 | FileCheck %s --check-prefix=OTHER-MACHINE --match-full-lines
; RUN: %expect-exit 2 %ormix-trace --raw 2>&1 | FileCheck %s --check-prefix=USAGE

@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@KeyError = private unnamed_addr constant [9 x i8] c"KeyError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [7 x i8] c"run.om\00"
@Own = private unnamed_addr constant [98 x i8] c"program: its own line\0A__ormix_personality: lsda=0x10 of no module\0A__ormix_personality: lsda=0x10\0A\00"
@Partial = private unnamed_addr constant [18 x i8] c"no newline at end\00"
@Fmt.out = private unnamed_addr constant [23 x i8] c"program: on stdout %d\0A\00"

declare i64 @write(i32, i8*, i64)

define void @inner() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([7 x i8], [7 x i8]* @File, i32 0, i32 0),
                         i32 5, i32 2, i64 0, i64 0, i64 0)
  unreachable
}

define void @outer() noinline {
  call void @inner()
  ret void
}

define void @filtered() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @inner() to label %ok unwind label %lpad
ok:
  ret void
lpad:
  %lp = landingpad { i8*, i8* }
          filter [1 x i8*] [i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)]
  ret void
}

define i32 @main(i32 %argc, i8** %argv) {
  %own = getelementptr [98 x i8], [98 x i8]* @Own, i32 0, i32 0
  call i64 @write(i32 2, i8* %own, i64 97)
  call i32 (i8*, ...) @printf(i8* getelementptr ([23 x i8], [23 x i8]* @Fmt.out, i32 0, i32 0), i32 %argc)
  switch i32 %argc, label %uncaught [i32 2, label %filter
                                     i32 3, label %partial]
uncaught:
  call void @outer()
  ret i32 0
filter:
  call void @filtered()
  ret i32 0
partial:
  %p = getelementptr [18 x i8], [18 x i8]* @Partial, i32 0, i32 0
  call i64 @write(i32 2, i8* %p, i64 17)
  ret i32 0
}

; OUT:      program: on stdout 1
; OUT-NEXT: Uncaught ValueError: bad data (0, 0, 0)
; OUT-NEXT: at run.om:5:3
; OUT-NEXT: at __ormix_raise+{{0x[0-9a-f]+}}
; OUT-NEXT: at ormix_throw+{{0x[0-9a-f]+}}
; OUT-NEXT: at inner+{{0x[0-9a-f]+}}
; OUT-NEXT: at outer+{{0x[0-9a-f]+}}
; OUT-NEXT: at main+{{0x[0-9a-f]+}}

; ERR:      program: its own line
; ERR-NEXT: __ormix_personality: lsda=0x10 of no module
; ERR-NEXT: __ormix_personality: lsda=0x10
; ERR-NEXT: __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[0,0,0])
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=libormix_support.so{{[.0-9]*}}!__ormix_raise+{{0x[0-9a-f]+}}){{( at .+:[0-9]+(:[0-9]+)?)?}}
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=ormix_throw+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=inner+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=outer+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=main+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR:      __ormix_uncaught_exception: ===> uncaught (pc=_start+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_uncaught_exception: continue
; ERR-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=(nil)+(nil))
; ERR-NEXT: __ormix_uncaught_exception: end of stack
; ERR-EMPTY:

; --raw: the line as the library wrote it, then each address with its name.
; RAW:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[0,0,0])
; RAW-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=[[START:0x[0-9a-f]+]]+[[OFF:0x[0-9a-f]+]]) ; [[START]]=libormix_support.so{{[.0-9]*}}!__ormix_raise{{( at .+)?}}
; RAW-NEXT: __ormix_uncaught_exception: continue
; RAW-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=[[START:0x[0-9a-f]+]]+[[OFF:0x[0-9a-f]+]]) ; [[START]]=ormix_throw
; RAW:      __ormix_uncaught_exception: ===> uncaught (pc=(nil)+(nil))

; ABORT:      program: its own line
; ABORT:      __ormix_personality: lsda=filtered:LSDA
; ABORT-NEXT: __ormix_personality: => pc=filtered+[[PC:0x[0-9a-f]+]] (filtered+[[PC]])
; ABORT-NEXT: __ormix_personality: classInfo=filtered:LSDA+{{0x[0-9a-f]+}}
; ABORT-NEXT: __ormix_personality: call site (start=filtered+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=filtered+{{0x[0-9a-f]+}}, actionValue=1)
; ABORT-NEXT: __ormix_personality: => call site matches pc
; ABORT-NEXT: __ormix_personality: actionEntry=filtered:LSDA+{{0x[0-9a-f]+}}
; ABORT-NEXT: __ormix_personality: typeInfoOffset=0xffffffffffffffff actionOffset=(nil)
; ABORT-NEXT: __ormix_personality fatal: (typeInfoOffset >= 0) && "Filter clauses are not supported"
; ABORT-EMPTY:
; ABORT-OUT:      program: on stdout 2
; ABORT-OUT-EMPTY:

; PARTIAL-OUT:      program: on stdout 3
; PARTIAL-OUT-EMPTY:
; PARTIAL:      __ormix_personality: lsda=0x10
; PARTIAL-NEXT: no newline at end
; Three lines of the program's own, and the last one without a newline.
; NEWLINES: {{^}}3{{$}}

; STATIC:      __ormix_personality: lsda=0x1234
; STATIC-NEXT: ormix-trace: the program reported no modules (statically linked, or set-user-ID?): its addresses are left as they are
; STATIC-EMPTY:

; MISSING: ormix-trace: cannot run {{.*}}missing: No such file or directory
; OTHER-MACHINE:      ormix-trace: cannot run {{.*}}riscv: a program for ELF machine 243, which is neither this host's nor one that ormix-trace runs through qemu-user (x86_64, aarch64)
; OTHER-MACHINE-EMPTY:
; USAGE: usage: ormix-trace [--raw] [--report] [--sysroot=DIR] [--] PROGRAM [ARGS...]
