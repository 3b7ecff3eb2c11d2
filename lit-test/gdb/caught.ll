; gdb on a caught exception, with `ormix catch raise` on: it stops at the
; raise (the payload is __ormix_raise's argument), at the re-raise that ends
; a cleanup pad (resume) and at the one that throws again from a handler,
; once (not again at the __ormix_raise that the re-raise calls), each time
; with the payload.  In main's handler `ormix exception` shows the payload
; with handled 1 and no backtrace; after _Unwind_DeleteException and before
; the first raise nothing is in flight.  `ormix catch raise off` deletes the
; breakpoints: the second raise then runs through.  A core file written in
; the handler shows the same exception; once the program has exited there is
; none to show, and no catch to turn off.
; gdb starts the program itself, which it cannot for another machine's
; program; under emulation it attaches through qemu's stub (gdb/remote.ll).
; UNSUPPORTED: emulated
; RUN: %ormixcc %s -o %t
; RUN: %gdb -iex "add-auto-load-safe-path %{ormix_libdir}" \
; RUN:   -ex "break main" -ex "run > %t.out 2> %t.err" -ex "ormix exception" \
; RUN:   -ex "ormix catch raise" -ex "ormix catch raise" -ex "tbreak ormix_print_caught" \
; RUN:   -ex continue -ex continue -ex continue -ex continue -ex "ormix exception" \
; RUN:   -ex "ormix catch raise off" -ex "gcore %t.core" -ex "break after_delete" -ex continue \
; RUN:   -ex "ormix exception" -ex continue -ex "ormix exception" -ex "ormix catch raise off" %t > %t.gdb 2>&1
; RUN: FileCheck %s --match-full-lines < %t.gdb
; RUN: FileCheck %s --match-full-lines --check-prefix=OUT < %t.out
; RUN: %gdb -iex "add-auto-load-safe-path %{ormix_libdir}" -ex "ormix exception" %t %t.core > %t.core.gdb 2>&1
; RUN: FileCheck %s --match-full-lines --check-prefix=CORE < %t.core.gdb

@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [10 x i8] c"caught.om\00"
@Again = private unnamed_addr constant [6 x i8] c"again\00"
@Fmt.cleanup = private unnamed_addr constant [9 x i8] c"cleanup\0A\00"

define void @thrower(i8* %msg, i64 %p0) noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* %msg, i8* getelementptr ([10 x i8], [10 x i8]* @File, i32 0, i32 0),
                         i32 30, i32 0, i64 %p0, i64 -2, i64 3)
  unreachable
}

; A cleanup on the way: its pad resumes the unwinding.
define void @with_cleanup(i8* %msg, i64 %p0) noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @thrower(i8* %msg, i64 %p0) to label %ok unwind label %pad
ok:
  ret void
pad:
  %lp = landingpad { i8*, i8* } cleanup
  call i32 (i8*, ...) @printf(i8* getelementptr ([9 x i8], [9 x i8]* @Fmt.cleanup, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
}

; Catches ValueError and throws it again.
define void @rethrower() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @with_cleanup(i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0), i64 1)
      to label %ok unwind label %pad
ok:
  ret void
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  call void @__ormix_reraise()
  unreachable
}

define void @after_delete() noinline {
  ret void
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @rethrower() to label %unexpected unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %exn = extractvalue { i8*, i8* } %lp, 0
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  call void @_Unwind_DeleteException(i8* %exn)
  call void @after_delete()
  invoke void @thrower(i8* getelementptr ([6 x i8], [6 x i8]* @Again, i32 0, i32 0), i64 2)
      to label %unexpected unwind label %pad2
pad2:
  %lp2 = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload2 = extractvalue { i8*, i8* } %lp2, 1
  call void @ormix_print_caught(i8* %payload2)
  ret i32 0
unexpected:
  ret i32 1
}

; CHECK:      Breakpoint 1, {{.*}} main ()
; CHECK-NEXT: No exception in flight (the payload's type is 0).
; CHECK-NEXT: Breakpoint 2 at 0x{{[0-9a-f]+}}{{(: file .*)?}}
; CHECK-NEXT: Breakpoint 3 at 0x{{[0-9a-f]+}}{{(: file .*)?}}
; CHECK-NEXT: Stopping at every raise and re-raise (breakpoints 2, 3); `ormix catch raise off` ends it.
; CHECK-NEXT: Already stopping at raises (breakpoints 2, 3).
; CHECK-NEXT: Temporary breakpoint 4 at 0x{{[0-9a-f]+}}

; CHECK:      Breakpoint 2, {{.*}}__ormix_raise {{.*}}
; CHECK:      Raise (payload at 0x{{[0-9a-f]+}}):
; CHECK-NEXT:   type:      ValueError
; CHECK-NEXT:   message:   bad data
; CHECK-NEXT:   location:  caught.om:30:1
; CHECK-NEXT:   params:    1, -2, 3

; CHECK:      Breakpoint 3, {{.*}}__ormix_reraise {{.*}}
; CHECK:      Re-raise, resume the unwinding (in-flight payload at 0x[[PAYLOAD:[0-9a-f]+]]):
; CHECK-NEXT:   type:      ValueError
; CHECK-NEXT:   message:   bad data
; CHECK-NEXT:   location:  caught.om:30:1
; CHECK-NEXT:   params:    1, -2, 3

; CHECK:      Breakpoint 3, {{.*}}__ormix_reraise {{.*}}
; CHECK:      Re-raise, throw again (in-flight payload at 0x[[PAYLOAD]]):
; CHECK-NEXT:   type:      ValueError
; CHECK-NEXT:   message:   bad data
; CHECK-NEXT:   location:  caught.om:30:1
; CHECK-NEXT:   params:    1, -2, 3

; The next stop is main's handler, in ormix_print_caught.
; CHECK-NOT:  Breakpoint 2,
; CHECK:      Temporary breakpoint 4, {{.*}}ormix_print_caught ()
; CHECK-NEXT: Exception in flight (object at 0x{{[0-9a-f]+}} in libormix_support.so.0):
; CHECK-NEXT:   type:      ValueError
; CHECK-NEXT:   message:   bad data
; CHECK-NEXT:   location:  caught.om:30:1
; CHECK-NEXT:   params:    1, -2, 3
; CHECK-NEXT:   handled:   1
; CHECK-NEXT:   backtrace: none (frames are recorded while an uncaught exception unwinds)
; CHECK-NEXT: No longer stopping at raises.
; CHECK:      Saved corefile {{.*}}.core
; CHECK-NEXT: Breakpoint 5 at 0x{{[0-9a-f]+}}

; CHECK:      Breakpoint 5, {{.*}}after_delete ()
; CHECK-NEXT: No exception in flight (the payload's type is 0).
; CHECK-NOT:  Breakpoint
; CHECK:      [Inferior 1 (process {{[0-9]+}}) exited normally]
; CHECK-NEXT: The program is not running.
; CHECK-NEXT: ormix catch raise was not on.

; OUT:      cleanup
; OUT-NEXT: caught ValueError: bad data (1, -2, 3)
; OUT-NEXT: caught ValueError: again (2, -2, 3)
; OUT-EMPTY:

; CORE:      Exception in flight (object at 0x{{[0-9a-f]+}} in libormix_support.so.0):
; CORE-NEXT:   type:      ValueError
; CORE-NEXT:   message:   bad data
; CORE-NEXT:   location:  caught.om:30:1
; CORE-NEXT:   params:    1, -2, 3
; CORE-NEXT:   handled:   1
; CORE-NEXT:   backtrace: none (frames are recorded while an uncaught exception unwinds)
