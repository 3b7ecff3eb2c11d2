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
; RUN: %matrix --modes=O0 --signal=SIGABRT --stdout=OUT --stderr=ERR %s --run= --pipe-stdout --run=
; RUN: %expect-signal SIGABRT %t.O0 > %t.both 2>&1
; RUN: FileCheck %s --check-prefix=BOTH --match-full-lines < %t.both

@Msg = private unnamed_addr constant [12 x i8] c"nobody's it\00"
@File = private unnamed_addr constant [10 x i8] c"notype.om\00"
@Fmt.before = private unnamed_addr constant [22 x i8] c"before the raise: %d\0A\00"
@Fmt.caught = private unnamed_addr constant [28 x i8] c"caught a payload of no type\00"

declare i32 @puts(i8*)

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  call i32 (i8*, ...) @printf(i8* getelementptr ([22 x i8], [22 x i8]* @Fmt.before, i32 0, i32 0), i32 1)
  call i32 (i8*, ...) @printf(i8* getelementptr ([22 x i8], [22 x i8]* @Fmt.before, i32 0, i32 0), i32 2)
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
