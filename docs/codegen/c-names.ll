; c-names.ll - functions of the program named like the C library's.
;
;   def exit(code):                    # the program's own: statuses from 40
;       print("exit: status", 40 + code)
;       os._exit(40 + code)
;   def abort():                       # the program's own
;       print("abort: giving up")
;       os._exit(7)
;   def main(args):
;       if args: raise                 # nothing to raise again: a fatal error
;       raise ValueError("unhandled")  # uncaught: the report, exit status 1
;
; exit and abort are emitted as om.exit and om.abort.  Under their own
; names they would be the process's exit and abort: the library ends its
; report with exit(1) and a fatal error with abort(), and the dynamic
; linker binds those calls to the first definition it finds, which is the
; program's, not the C library's.
target triple = "x86_64-pc-linux-gnu"

%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }

declare void @__ormix_raise(%ormix_exception*) noreturn
declare void @__ormix_reraise() noreturn
declare i32 @printf(i8*, ...)
declare i32 @fflush(i8*)
declare void @_exit(i32) noreturn

$ValueError = comdat any
@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00", comdat

@file = private unnamed_addr constant [9 x i8] c"names.om\00"
@msg = private unnamed_addr constant [10 x i8] c"unhandled\00"
@exn.value = private constant %ormix_exception {
  i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
  i8* getelementptr ([9 x i8], [9 x i8]* @file, i32 0, i32 0), i32 11, i32 4, i8* null,
  i8* getelementptr ([10 x i8], [10 x i8]* @msg, i32 0, i32 0), [3 x i64] [i64 0, i64 0, i64 0] }

@fmt.exit = private unnamed_addr constant [17 x i8] c"exit: status %d\0A\00"
@text.abort = private unnamed_addr constant [18 x i8] c"abort: giving up\0A\00"

; The source's exit and abort, under names of the language's own.
define void @"om.exit"(i32 %code) noinline noreturn {
  %status = add i32 %code, 40
  call i32 (i8*, ...) @printf(i8* getelementptr ([17 x i8], [17 x i8]* @fmt.exit, i32 0, i32 0), i32 %status)
  call i32 @fflush(i8* null)
  call void @_exit(i32 %status)
  unreachable
}

define void @"om.abort"() noinline noreturn {
  call i32 (i8*, ...) @printf(i8* getelementptr ([18 x i8], [18 x i8]* @text.abort, i32 0, i32 0))
  call i32 @fflush(i8* null)
  call void @_exit(i32 7)
  unreachable
}

define i32 @main(i32 %argc, i8** %argv) {
  %bare = icmp sgt i32 %argc, 1
  br i1 %bare, label %reraise, label %raise
reraise:
  ; A bare `raise` with no exception in flight.
  call void @__ormix_reraise()
  unreachable
raise:
  call void @__ormix_raise(%ormix_exception* @exn.value)
  unreachable
}
