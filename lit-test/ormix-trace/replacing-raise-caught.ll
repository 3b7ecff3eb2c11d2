; A replacing raise caught in the pad's own function, while the exception it
; replaces has a handler further out: no warning.
;
;   def save():
;       try:
;           try: work()                    # raises ValueError
;           finally: flush()               # raises KeyError
;       except KeyError: print("save: caught KeyError"); return
;   def main():
;       try: save()
;       except ValueError: print("main: caught ValueError")
;       print("main: done")
;
; The search for the ValueError finds main's handler; the unwinding enters
; save's pad (cleanup), whose flush() raises a KeyError.  One exception at a
; time: the KeyError replaces the ValueError, save's handler catches it and
; save returns, so main's handler never runs, and rightly.  The trace shows
; the pad entered for the ValueError, then a search that finds its handler
; in save itself: the pad's story ends there, and the tool says nothing.
; (A pad that forgot __ormix_reraise is abandoned-pad.ll.)
;
; REQUIRES: ormix-trace
; The split layout's run is replacing-raise-caught.split.test's (x86-64 only).
; RUN: %matrix --modes=basic --link-flags=-rdynamic --exit=0 --stdout=OUT --any-stderr %s
; RUN: %expect-exit 0 %ormix-trace -- %t.O0 > %t.O0.out 2> %t.O0.err
; RUN: FileCheck %s --check-prefix=OUT --match-full-lines < %t.O0.out
; RUN: FileCheck %s --check-prefix=TRACE < %t.O0.err
; RUN: not grep "^ormix-trace:" %t.O0.err
; RUN: %expect-exit 0 %ormix-trace -- %t.O2 > %t.O2.out 2> %t.O2.err
; RUN: FileCheck %s --check-prefix=OUT --match-full-lines < %t.O2.out
; RUN: not grep "^ormix-trace:" %t.O2.err

; OUT:      save: caught KeyError
; OUT-NEXT: main: done
; OUT-EMPTY:

; The pad in save entered for the ValueError (phase 2, no handler action),
; then the KeyError's search finding its handler in save.
; TRACE:      __ormix_raise: ===> raise (name=ValueError, {{.*}}
; TRACE:      __ormix_personality: ===> entry (actions = cleanup;{{.*}}
; TRACE:      __ormix_personality: => pc=save{{.*}}
; TRACE:      __ormix_personality: => jumping to landing pad
; TRACE:      __ormix_raise: ===> raise (name=KeyError, {{.*}}
; TRACE:      __ormix_personality: => pc=save{{.*}}
; TRACE:      __ormix_personality: => handler found

@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@KeyError = private unnamed_addr constant [9 x i8] c"KeyError\00"
@Msg = private unnamed_addr constant [7 x i8] c"failed\00"
@File = private unnamed_addr constant [11 x i8] c"replace.om\00"
@Text.save = private unnamed_addr constant [22 x i8] c"save: caught KeyError\00"
@Text.main = private unnamed_addr constant [24 x i8] c"main: caught ValueError\00"
@Text.done = private unnamed_addr constant [11 x i8] c"main: done\00"

declare i32 @puts(i8*)

define void @work() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([7 x i8], [7 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([11 x i8], [11 x i8]* @File, i32 0, i32 0), i32 3, i32 12, i64 1, i64 0, i64 0)
  unreachable
}

define void @flush() noinline {
  call void @ormix_throw(i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0),
                         i8* getelementptr ([7 x i8], [7 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([11 x i8], [11 x i8]* @File, i32 0, i32 0), i32 4, i32 17, i64 2, i64 0, i64 0)
  unreachable
}

; The pad of work()'s call lists the handler around it (KeyError) and the
; finally (cleanup); it runs the finally first, as the innermost.  Its code
; may raise, so it keeps a copy of the payload and ends by raising it.
define void @save() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %saved = alloca %ormix_exception, align 8
  invoke void @work() to label %finally unwind label %finally.pad
finally:
  invoke void @flush() to label %done unwind label %except.pad
finally.pad:
  %lp = landingpad { i8*, i8* } cleanup catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %dst = bitcast %ormix_exception* %saved to i8*
  call void @llvm.memcpy.p0i8.p0i8.i64(i8* align 8 %dst, i8* align 8 %payload, i64 64, i1 false)
  invoke void @flush() to label %after.finally unwind label %except.pad
after.finally:
  ; The finally completed: the exception it was entered for goes on, or
  ; the handler around it takes it.
  %slot = bitcast %ormix_exception* %saved to i8**
  %type = load i8*, i8** %slot
  %is.key = icmp eq i8* %type, getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  br i1 %is.key, label %on.key, label %pass
pass:
  call void @__ormix_raise(%ormix_exception* %saved)
  unreachable
except.pad:
  %lp.key = landingpad { i8*, i8* } catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  %payload.key = extractvalue { i8*, i8* } %lp.key, 1
  %slot.key = bitcast i8* %payload.key to i8**
  %type.key = load i8*, i8** %slot.key
  %is.key2 = icmp eq i8* %type.key, getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  br i1 %is.key2, label %on.key, label %resume
resume:
  call void @__ormix_reraise()
  unreachable
on.key:
  call i32 @puts(i8* getelementptr ([22 x i8], [22 x i8]* @Text.save, i32 0, i32 0))
  ret void
done:
  ret void
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @save() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %slot = bitcast i8* %payload to i8**
  %type = load i8*, i8** %slot
  %is.value = icmp eq i8* %type, getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  br i1 %is.value, label %on.value, label %resume
resume:
  call void @__ormix_reraise()
  unreachable
on.value:
  call i32 @puts(i8* getelementptr ([24 x i8], [24 x i8]* @Text.main, i32 0, i32 0))
  br label %done
done:
  call i32 @puts(i8* getelementptr ([11 x i8], [11 x i8]* @Text.done, i32 0, i32 0))
  ret i32 0
}

declare void @llvm.memcpy.p0i8.p0i8.i64(i8*, i8*, i64, i1)
