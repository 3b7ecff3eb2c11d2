; nested-try-wrong.ll - the wrong way to compile two `try` blocks in one
; function: each landing pad lists only its own try's clauses.
;
;   def run():
;       try:
;           try:
;               work()                     # raises ValueError
;           except KeyError: print("run: inner except KeyError")
;           work()                         # in the outer try only
;       except ValueError: print("run: outer except ValueError")
;   def main():
;       run()
;       print("main: done")
;
; The inner pad does not take the ValueError and calls __ormix_reraise,
; expecting the outer pad to be next, as it is for the second call.  It
; never is: the unwinding goes on in main's frame.  The search phase already saw only KeyError in run, so
; the ValueError is uncaught: the report, exit status 1, and the outer
; handler never runs.
target triple = "x86_64-pc-linux-gnu"

%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }

declare void @__ormix_raise(%ormix_exception*) noreturn
declare void @__ormix_reraise() noreturn
declare i32 @__ormix_personality(...)
declare i32 @puts(i8*)

$KeyError = comdat any
@KeyError = linkonce_odr constant [9 x i8] c"KeyError\00", comdat
$ValueError = comdat any
@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00", comdat

@file = private unnamed_addr constant [10 x i8] c"nested.om\00"
@msg = private unnamed_addr constant [7 x i8] c"failed\00"
@exn.value = private constant %ormix_exception {
  i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
  i8* getelementptr ([10 x i8], [10 x i8]* @file, i32 0, i32 0), i32 5, i32 4, i8* null,
  i8* getelementptr ([7 x i8], [7 x i8]* @msg, i32 0, i32 0), [3 x i64] [i64 1, i64 0, i64 0] }

@text.inner = private unnamed_addr constant [27 x i8] c"run: inner except KeyError\00"
@text.outer = private unnamed_addr constant [29 x i8] c"run: outer except ValueError\00"
@text.done = private unnamed_addr constant [11 x i8] c"main: done\00"

define void @work() noinline {
  call void @__ormix_raise(%ormix_exception* @exn.value)
  unreachable
}

define void @run() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %inner.done unwind label %inner.pad
inner.pad:
  ; WRONG: the outer try's ValueError is missing from this list.
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %slot = bitcast i8* %payload to i8**
  %type = load i8*, i8** %slot
  %is.key = icmp eq i8* %type, getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  br i1 %is.key, label %except.key, label %to.outer
to.outer:
  ; WRONG: this resumes in the caller, not at %outer.pad.
  call void @__ormix_reraise()
  unreachable
except.key:
  call i32 @puts(i8* getelementptr ([27 x i8], [27 x i8]* @text.inner, i32 0, i32 0))
  br label %inner.done
inner.done:
  invoke void @work() to label %done unwind label %outer.pad
outer.pad:
  %lp.outer = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload.outer = extractvalue { i8*, i8* } %lp.outer, 1
  %slot.outer = bitcast i8* %payload.outer to i8**
  %type.outer = load i8*, i8** %slot.outer
  %is.value = icmp eq i8* %type.outer, getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  br i1 %is.value, label %except.value, label %resume
resume:
  call void @__ormix_reraise()
  unreachable
except.value:
  call i32 @puts(i8* getelementptr ([29 x i8], [29 x i8]* @text.outer, i32 0, i32 0))
  br label %done
done:
  ret void
}

define i32 @main() {
  call void @run()
  call i32 @puts(i8* getelementptr ([11 x i8], [11 x i8]* @text.done, i32 0, i32 0))
  ret i32 0
}
