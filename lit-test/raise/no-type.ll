; A payload whose type (its first word) is 0 is "no exception": raising it
; is the raiser's mistake.  __ormix_raise writes its raise line, with
; "(null)" for the name, then the fatal line, and aborts before anything is
; unwound: no personality runs, so the catch-all around the call never
; sees it.
;
; A fatal line also keeps what the program printed before it: the lines on
; stdout (buffered, since stdout is a pipe in the first run and a file in
; the second) are written out before the process aborts.  With both streams
; on one file, those lines come before the fatal line.
;
; The check comes before the payload is copied into the exception object:
; with the argument "survive" the program first catches a ValueError and
; keeps the payload address its pad received, then raises the payload of no
; type with a SIGABRT handler installed, which reads the caught payload
; after the abort (still the ValueError) and exits with status 3.
; RUN: %matrix --modes=O0 --signal=SIGABRT --stdout=OUT --stderr=ERR %s --run= --pipe-stdout --run= \
; RUN:   --run=survive --exit=3 --stdout=SURVIVE
; RUN: %expect-signal SIGABRT %t.O0 > %t.both 2>&1
; RUN: FileCheck %s --check-prefix=BOTH --match-full-lines < %t.both

@Msg = private unnamed_addr constant [12 x i8] c"nobody's it\00"
@File = private unnamed_addr constant [10 x i8] c"notype.om\00"
@Fmt.before = private unnamed_addr constant [22 x i8] c"before the raise: %d\0A\00"
@Fmt.caught = private unnamed_addr constant [28 x i8] c"caught a payload of no type\00"

@Type = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg.first = private unnamed_addr constant [10 x i8] c"the first\00"
@Fmt.abort = private unnamed_addr constant [49 x i8] c"after the abort the caught payload reads %s: %s\0A\00"
@caught = internal global i8* null

declare i32 @puts(i8*)
declare void (i32)* @signal(i32, void (i32)*)
declare i32 @dprintf(i32, i8*, ...)
declare void @_exit(i32) noreturn

; Raises a ValueError, catches it, and keeps the payload address.
define void @catch_first() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @Type, i32 0, i32 0),
                           i8* getelementptr ([10 x i8], [10 x i8]* @Msg.first, i32 0, i32 0),
                           i8* getelementptr ([10 x i8], [10 x i8]* @File, i32 0, i32 0),
                           i32 3, i32 0, i64 1, i64 2, i64 3)
          to label %ok unwind label %lpad
ok:
  ret void
lpad:
  %lp = landingpad { i8*, i8* } catch i8* null
  %payload = extractvalue { i8*, i8* } %lp, 1
  store i8* %payload, i8** @caught
  ret void
}

; The SIGABRT handler: what the caught payload holds after the abort.
define void @on_abort(i32 %signal) {
  %payload = load i8*, i8** @caught
  %exn = bitcast i8* %payload to %ormix_exception*
  %f.name = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 0
  %name = load i8*, i8** %f.name
  %f.message = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 5
  %msg = load i8*, i8** %f.message
  call i32 (i32, i8*, ...) @dprintf(i32 1, i8* getelementptr ([49 x i8], [49 x i8]* @Fmt.abort, i32 0, i32 0),
                                    i8* %name, i8* %msg)
  call void @_exit(i32 3)
  unreachable
}

define i32 @main(i32 %argc, i8** %argv) personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  call i32 (i8*, ...) @printf(i8* getelementptr ([22 x i8], [22 x i8]* @Fmt.before, i32 0, i32 0), i32 1)
  call i32 (i8*, ...) @printf(i8* getelementptr ([22 x i8], [22 x i8]* @Fmt.before, i32 0, i32 0), i32 2)
  %survive = icmp sgt i32 %argc, 1
  br i1 %survive, label %first, label %raise
first:
  call void @catch_first()
  call void (i32)* @signal(i32 6, void (i32)* @on_abort)
  br label %raise
raise:
  invoke void @ormix_throw(i8* null,
                           i8* getelementptr ([12 x i8], [12 x i8]* @Msg, i32 0, i32 0),
                           i8* getelementptr ([10 x i8], [10 x i8]* @File, i32 0, i32 0),
                           i32 4, i32 0, i64 7, i64 8, i64 9)
          to label %ok unwind label %lpad
ok:
  ret i32 0
lpad:
  %lp = landingpad { i8*, i8* } catch i8* null
  call i32 @puts(i8* getelementptr ([28 x i8], [28 x i8]* @Fmt.caught, i32 0, i32 0))
  ret i32 2
}

; OUT:      before the raise: 1
; OUT-NEXT: before the raise: 2
; OUT-EMPTY:

; ERR:      __ormix_raise: ===> raise (name=(null), msg=nobody's it, params=[7,8,9])
; ERR-NEXT: __ormix_raise fatal: (ormix_exn->typeinfo != 0) && "Cannot raise an exception without a type"
; ERR-EMPTY:

; BOTH:      __ormix_raise: ===> raise (name=(null), msg=nobody's it, params=[7,8,9])
; BOTH-NEXT: before the raise: 1
; BOTH-NEXT: before the raise: 2
; BOTH-NEXT: __ormix_raise fatal: (ormix_exn->typeinfo != 0) && "Cannot raise an exception without a type"
; BOTH-EMPTY:

; SURVIVE:      before the raise: 1
; SURVIVE-NEXT: before the raise: 2
; SURVIVE-NEXT: after the abort the caught payload reads ValueError: the first
; SURVIVE-EMPTY:
