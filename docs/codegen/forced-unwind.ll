; forced-unwind.ll - landing pads entered for an exception that nobody
; catches, and a `finally` that can end the exception itself.
;
;   def lenient_wrong():                   # compiled WRONG
;       try: work()                        # raises ValueError
;       finally: return                    # the language drops the exception
;   def lenient():                         # the same, compiled right
;       try: work()
;       finally: return
;   def main():
;       lenient()
;       print("main: after lenient")
;       lenient_wrong()
;       print("main: after lenient_wrong")
;
; No except clause names ValueError, so the search phase finds no handler
; and the stack is unwound by force, entering every pad on the way; the
; report comes at the end of the stack.  A pad entered then that does not
; end with __ormix_reraise stops that: lenient_wrong's pad returns, and
; the program carries on with no report and exit status 0, while the
; trace says "uncaught".  A pad that may end the exception says so with a
; catch-all clause, so that the search finds it, as in lenient.
target triple = "x86_64-pc-linux-gnu"

%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }

declare void @__ormix_raise(%ormix_exception*) noreturn
declare void @__ormix_reraise() noreturn
declare i32 @__ormix_personality(...)
declare i32 @puts(i8*)

$ValueError = comdat any
@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00", comdat

@file = private unnamed_addr constant [10 x i8] c"forced.om\00"
@msg = private unnamed_addr constant [7 x i8] c"failed\00"
@exn.value = private constant %ormix_exception {
  i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
  i8* getelementptr ([10 x i8], [10 x i8]* @file, i32 0, i32 0), i32 2, i32 8, i8* null,
  i8* getelementptr ([7 x i8], [7 x i8]* @msg, i32 0, i32 0), [3 x i64] [i64 1, i64 0, i64 0] }

@text.lenient = private unnamed_addr constant [20 x i8] c"main: after lenient\00"
@text.wrong = private unnamed_addr constant [26 x i8] c"main: after lenient_wrong\00"

define void @work() noinline {
  call void @__ormix_raise(%ormix_exception* @exn.value)
  unreachable
}

define void @lenient() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %done unwind label %finally.pad
finally.pad:
  ; This finally may end the exception: it catches everything.
  %lp = landingpad { i8*, i8* } catch i8* null
  br label %done
done:
  ret void
}

define void @lenient_wrong() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %done unwind label %finally.pad
finally.pad:
  ; WRONG: a cleanup that does not end with __ormix_reraise.
  %lp = landingpad { i8*, i8* } cleanup
  br label %done
done:
  ret void
}

define i32 @main() {
  call void @lenient()
  call i32 @puts(i8* getelementptr ([20 x i8], [20 x i8]* @text.lenient, i32 0, i32 0))
  call void @lenient_wrong()
  call i32 @puts(i8* getelementptr ([26 x i8], [26 x i8]* @text.wrong, i32 0, i32 0))
  ret i32 0
}
