; demo.ll - a small program as the compiler emits it for libormix_support.
;
;   main                        catches ConfigError, then runs the clock
;    `- load_settings           has a cleanup: "closing settings.om"
;        `- parse_line          raises ConfigError("missing '='", 3, 14, 0)
;
; After that, main advances the timeline cursor `now` and calls
; check_deadline, which raises a TimeoutError that nobody catches: the
; library prints the uncaught report and ends the process with status 1.
target datalayout = "e-m:e-p270:32:32-p271:32:32-p272:64:64-i64:64-f80:128-n8:16:32:64-S128"
target triple = "x86_64-pc-linux-gnu"

%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }

declare void @__ormix_raise(%ormix_exception*) noreturn
declare void @__ormix_reraise() noreturn
declare i32 @__ormix_personality(...)
declare i32 @printf(i8*, ...)
@now = external global i64

; Type names: a type is the address of its name, so each is defined once
; per process, whichever modules name it.
$ConfigError = comdat any
@ConfigError = linkonce_odr constant [12 x i8] c"ConfigError\00", comdat
$TimeoutError = comdat any
@TimeoutError = linkonce_odr constant [13 x i8] c"TimeoutError\00", comdat
@file = private unnamed_addr constant [12 x i8] c"settings.om\00"
@fn.parse = private unnamed_addr constant [11 x i8] c"parse_line\00"
@fn.deadline = private unnamed_addr constant [15 x i8] c"check_deadline\00"
@msg.parse = private unnamed_addr constant [12 x i8] c"missing '='\00"
@msg.deadline = private unnamed_addr constant [18 x i8] c"deadline exceeded\00"
@fmt.closing = private unnamed_addr constant [31 x i8] c"[program] closing settings.om\0A\00"
@fmt.caught = private unnamed_addr constant [46 x i8] c"[program] recovered from %s: %s at line %lld\0A\00"
@fmt.now = private unnamed_addr constant [20 x i8] c"[program] now=%lld\0A\00"

define internal void @fill(%ormix_exception* %e, i8* %type, i32 %line, i32 %col, i8* %fn, i8* %msg,
                           i64 %p0, i64 %p1, i64 %p2) alwaysinline {
  %f0 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 0
  store i8* %type, i8** %f0
  %f1 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 1
  store i8* getelementptr ([12 x i8], [12 x i8]* @file, i32 0, i32 0), i8** %f1
  %f2 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 2
  store i32 %line, i32* %f2
  %f3 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 3
  store i32 %col, i32* %f3
  %f4 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 4
  store i8* %fn, i8** %f4
  %f5 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 5
  store i8* %msg, i8** %f5
  %p0p = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 6, i32 0
  store i64 %p0, i64* %p0p
  %p1p = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 6, i32 1
  store i64 %p1, i64* %p1p
  %p2p = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 6, i32 2
  store i64 %p2, i64* %p2p
  ret void
}

define void @parse_line() noinline {
  %e = alloca %ormix_exception
  call void @fill(%ormix_exception* %e, i8* getelementptr ([12 x i8], [12 x i8]* @ConfigError, i32 0, i32 0),
                  i32 3, i32 13, i8* getelementptr ([11 x i8], [11 x i8]* @fn.parse, i32 0, i32 0),
                  i8* getelementptr ([12 x i8], [12 x i8]* @msg.parse, i32 0, i32 0), i64 3, i64 14, i64 0)
  call void @__ormix_raise(%ormix_exception* %e)
  unreachable
}

; A cleanup-only landing pad: runs its cleanup, then hands the exception on.
define void @load_settings() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @parse_line() to label %done unwind label %cleanup
done:
  ret void
cleanup:
  %lp = landingpad { i8*, i8* } cleanup
  call i32 (i8*, ...) @printf(i8* getelementptr ([31 x i8], [31 x i8]* @fmt.closing, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
}

define void @check_deadline(i64 %t) noinline {
  %e = alloca %ormix_exception
  call void @fill(%ormix_exception* %e, i8* getelementptr ([13 x i8], [13 x i8]* @TimeoutError, i32 0, i32 0),
                  i32 21, i32 7, i8* getelementptr ([15 x i8], [15 x i8]* @fn.deadline, i32 0, i32 0),
                  i8* getelementptr ([18 x i8], [18 x i8]* @msg.deadline, i32 0, i32 0), i64 %t, i64 100, i64 -1)
  call void @__ormix_raise(%ormix_exception* %e)
  unreachable
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @load_settings() to label %clock unwind label %handler
handler:
  ; Catches ConfigError by type; the payload address arrives as the second
  ; landing-pad value.
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([12 x i8], [12 x i8]* @ConfigError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %exn = bitcast i8* %payload to %ormix_exception*
  %namep = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 0
  %name = load i8*, i8** %namep
  %msgp = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 5
  %msg = load i8*, i8** %msgp
  %linep = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 6, i32 0
  %line = load i64, i64* %linep
  call i32 (i8*, ...) @printf(i8* getelementptr ([46 x i8], [46 x i8]* @fmt.caught, i32 0, i32 0),
                              i8* %name, i8* %msg, i64 %line)
  br label %clock
clock:
  %t0 = load i64, i64* @now
  %t1 = add i64 %t0, 250
  store i64 %t1, i64* @now
  call i32 (i8*, ...) @printf(i8* getelementptr ([20 x i8], [20 x i8]* @fmt.now, i32 0, i32 0), i64 %t1)
  call void @check_deadline(i64 %t1)
  ret i32 0
}
