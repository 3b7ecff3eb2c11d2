; The library allocates nothing: not for a raise, a trace line, a cleanup
; pad's re-raise, a catch, nor for the uncaught report and its backtrace.
; The program counts every call of the allocator's entry points (its own
; definitions, forwarding to glibc's __libc_* ones, interpose those of libc
; for the library, libgcc_s and libc itself).  A strdup before the counted
; flows shows that the counter sees libc's allocations.  The uncaught
; report ends in exit(1); the exit handler prints the count of that flow.
; Run on every target: this is what shows it on aarch64 as on x86-64.
; valgrind replaces the program's allocator functions with its own, so
; nothing here would be counted under it.
; UNSUPPORTED: valgrind
; RUN: %matrix --modes=basic --link-flags=-rdynamic --exit=1 --stdout=OUT --any-stderr %s

@KeyError = private unnamed_addr constant [9 x i8] c"KeyError\00"
@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [11 x i8] c"bad record\00"
@File = private unnamed_addr constant [8 x i8] c"save.om\00"
@Probe = private unnamed_addr constant [6 x i8] c"probe\00"
@Fmt.count = private unnamed_addr constant [23 x i8] c"%s: %ld allocation(s)\0A\00"
@What.probe = private unnamed_addr constant [7 x i8] c"strdup\00"
@What.caught = private unnamed_addr constant [22 x i8] c"raise, cleanup, catch\00"
@What.uncaught = private unnamed_addr constant [23 x i8] c"uncaught, report, exit\00"
@Start = private unnamed_addr constant [6 x i8] c"start\00"

@allocations = global i64 0
@uncaught.base = global i64 0
@kept = global i8* null

declare i8* @__libc_malloc(i64)
declare i8* @__libc_calloc(i64, i64)
declare i8* @__libc_realloc(i8*, i64)
declare i8* @__libc_memalign(i64, i64)
declare i8* @strdup(i8*)
declare i32 @puts(i8*)
declare i32 @atexit(void ()*)

define void @count_one() noinline {
  %n = load volatile i64, i64* @allocations
  %n1 = add i64 %n, 1
  store volatile i64 %n1, i64* @allocations
  ret void
}

define i8* @malloc(i64 %size) {
  call void @count_one()
  %p = call i8* @__libc_malloc(i64 %size)
  ret i8* %p
}

define i8* @calloc(i64 %count, i64 %size) {
  call void @count_one()
  %p = call i8* @__libc_calloc(i64 %count, i64 %size)
  ret i8* %p
}

define i8* @realloc(i8* %old, i64 %size) {
  call void @count_one()
  %p = call i8* @__libc_realloc(i8* %old, i64 %size)
  ret i8* %p
}

define i8* @memalign(i64 %align, i64 %size) {
  call void @count_one()
  %p = call i8* @__libc_memalign(i64 %align, i64 %size)
  ret i8* %p
}

define i8* @aligned_alloc(i64 %align, i64 %size) {
  call void @count_one()
  %p = call i8* @__libc_memalign(i64 %align, i64 %size)
  ret i8* %p
}

define i32 @posix_memalign(i8** %out, i64 %align, i64 %size) {
  call void @count_one()
  %p = call i8* @__libc_memalign(i64 %align, i64 %size)
  store i8* %p, i8** %out
  ret i32 0
}

define void @print_count(i8* %what, i64 %base) noinline {
  %now = load volatile i64, i64* @allocations
  %n = sub i64 %now, %base
  call i32 (i8*, ...) @printf(i8* getelementptr ([23 x i8], [23 x i8]* @Fmt.count, i32 0, i32 0), i8* %what, i64 %n)
  ret void
}

define void @at_exit() {
  %base = load i64, i64* @uncaught.base
  call void @print_count(i8* getelementptr ([23 x i8], [23 x i8]* @What.uncaught, i32 0, i32 0), i64 %base)
  ret void
}

define void @thrower(i8* %name) noinline {
  call void @ormix_throw(i8* %name,
                         i8* getelementptr ([11 x i8], [11 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([8 x i8], [8 x i8]* @File, i32 0, i32 0),
                         i32 2, i32 6, i64 7, i64 8, i64 9)
  unreachable
}

; A cleanup pad on the way: it re-raises.
define void @save(i8* %name) noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @thrower(i8* %name) to label %ok unwind label %lpad
ok:
  ret void
lpad:
  %lp = landingpad { i8*, i8* } cleanup
  call void @__ormix_reraise()
  unreachable
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  ; stdout's buffer is allocated by its first output, before any count.
  call i32 @puts(i8* getelementptr ([6 x i8], [6 x i8]* @Start, i32 0, i32 0))
  %base.probe = load volatile i64, i64* @allocations
  %copy = call i8* @strdup(i8* getelementptr ([6 x i8], [6 x i8]* @Probe, i32 0, i32 0))
  store volatile i8* %copy, i8** @kept
  call void @print_count(i8* getelementptr ([7 x i8], [7 x i8]* @What.probe, i32 0, i32 0), i64 %base.probe)
  %base.caught = load volatile i64, i64* @allocations
  invoke void @save(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0))
          to label %not.raised unwind label %lpad
not.raised:
  ret i32 2
lpad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %object = extractvalue { i8*, i8* } %lp, 0
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  call void @_Unwind_DeleteException(i8* %object)
  call void @print_count(i8* getelementptr ([22 x i8], [22 x i8]* @What.caught, i32 0, i32 0), i64 %base.caught)
  call i32 @atexit(void ()* @at_exit)
  %base.uncaught = load volatile i64, i64* @allocations
  store i64 %base.uncaught, i64* @uncaught.base
  call void @save(i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0))
  ret i32 3
}

; OUT:      start
; OUT-NEXT: strdup: 1 allocation(s)
; OUT-NEXT: caught ValueError: bad record (7, 8, 9)
; OUT-NEXT: raise, cleanup, catch: 0 allocation(s)
; OUT-NEXT: Uncaught KeyError: bad record (7, 8, 9)
; OUT-NEXT: at save.om:2:7
; OUT-NEXT: at __ormix_raise+{{0x[0-9a-f]+}}
; OUT-NEXT: at ormix_throw+{{0x[0-9a-f]+}}
; OUT-NEXT: at thrower+{{0x[0-9a-f]+}}
; OUT-NEXT: at save+{{0x[0-9a-f]+}}
; OUT-NEXT: at __ormix_reraise+{{0x[0-9a-f]+}}
; OUT-NEXT: at save+{{0x[0-9a-f]+}}
; OUT-NEXT: at main+{{0x[0-9a-f]+}}
; OUT:      at _start+{{0x[0-9a-f]+}}
; OUT-NEXT: uncaught, report, exit: 0 allocation(s)
; OUT-EMPTY:
