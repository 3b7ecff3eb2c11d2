; Put in front of every IR test program by ormixcc: the payload type, the
; library's entry points and data, and two helpers, as the compiler emits
; them.  A test shows only its own flow.
;
; Landing pads take { i8*, i8* }: the exception object (rax) and the payload
; address (rdx).  Catch clauses name a type's name string; a payload's first
; word is that string's address.

target datalayout = "e-m:e-p270:32:32-p271:32:32-p272:64:64-i64:64-f80:128-n8:16:32:64-S128"
target triple = "x86_64-pc-linux-gnu"

; name (type identity), file, line, column, function, message, params
%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }
%ormix_backtrace_item = type { i64, i64 }

declare void @__ormix_raise(%ormix_exception*) noreturn
declare void @__ormix_reraise() noreturn
declare i32 @__ormix_personality(...)
declare void @__ormix_terminate(%ormix_exception*, %ormix_backtrace_item*, i64) noreturn
declare void @_Unwind_DeleteException(i8*)
declare i32 @printf(i8*, ...)
declare void @exit(i32) noreturn

@now = external global i64

@ormix.throw.fn = private unnamed_addr constant [12 x i8] c"ormix_throw\00"
@ormix.caught.fmt = private unnamed_addr constant [31 x i8] c"caught %s: %s (%ld, %ld, %ld)\0A\00"

; Raises an exception of type NAME with MSG, at FILE:LINE:COLUMN, with the
; three parameters.
define void @ormix_throw(i8* %name, i8* %msg, i8* %file, i32 %line, i32 %column,
                         i64 %p0, i64 %p1, i64 %p2) noinline noreturn {
  %exn = alloca %ormix_exception, align 8
  %f.name = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 0
  store i8* %name, i8** %f.name
  %f.file = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 1
  store i8* %file, i8** %f.file
  %f.line = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 2
  store i32 %line, i32* %f.line
  %f.column = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 3
  store i32 %column, i32* %f.column
  %f.function = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 4
  store i8* getelementptr ([12 x i8], [12 x i8]* @ormix.throw.fn, i32 0, i32 0), i8** %f.function
  %f.message = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 5
  store i8* %msg, i8** %f.message
  %f.p0 = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 6, i32 0
  store i64 %p0, i64* %f.p0
  %f.p1 = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 6, i32 1
  store i64 %p1, i64* %f.p1
  %f.p2 = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 6, i32 2
  store i64 %p2, i64* %f.p2
  call void @__ormix_raise(%ormix_exception* %exn)
  unreachable
}

; Prints "caught NAME: MSG (P0, P1, P2)" on stdout for the payload address
; that a landing pad received.
define void @ormix_print_caught(i8* %payload) noinline {
  %exn = bitcast i8* %payload to %ormix_exception*
  %f.name = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 0
  %name = load i8*, i8** %f.name
  %f.message = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 5
  %msg = load i8*, i8** %f.message
  %f.p0 = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 6, i32 0
  %p0 = load i64, i64* %f.p0
  %f.p1 = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 6, i32 1
  %p1 = load i64, i64* %f.p1
  %f.p2 = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 6, i32 2
  %p2 = load i64, i64* %f.p2
  %fmt = getelementptr [31 x i8], [31 x i8]* @ormix.caught.fmt, i32 0, i32 0
  call i32 (i8*, ...) @printf(i8* %fmt, i8* %name, i8* %msg, i64 %p0, i64 %p1, i64 %p2)
  ret void
}

; True when the payload's type identity is TYPE.
define i1 @ormix_is_a(i8* %payload, i8* %type) noinline {
  %slot = bitcast i8* %payload to i8**
  %name = load i8*, i8** %slot
  %same = icmp eq i8* %name, %type
  ret i1 %same
}

; ---- end of prelude ----
