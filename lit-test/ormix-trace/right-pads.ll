; Landing pads that do finish their exception, in the shapes where an
; open pad is easiest to take for a lost one: ormix-trace gives no warning.
;   inner_try     a finally with a try inside: the pad copies the payload,
;                 a KeyError raised and caught in the pad's own try, then
;                 the pad raises its copy of the ValueError
;   replacing     a finally whose code raises a KeyError that leaves the
;                 pad: it replaces the ValueError (one exception at a time)
;   nested        a finally whose code calls a function with a finally of
;                 its own, entered for a KeyError that leaves through it
;   resumed       a finally that resumes, in a frame of the function whose
;                 handler is then left by a later raise in that function
; main runs each under a catch-all and prints what it caught; with the
; argument `uncaught` a ValueError passes two finally pads on its way to the
; report.  right-pads.split.test builds it with basic-block sections too,
; where each pad's code lies in a fragment of its own, and the layout test's
; relay, split by machine-function splitting (its pad, in relay.cold,
; resumes).
;
; REQUIRES: ormix-trace
; The split layouts' runs are right-pads.split.test's (x86-64 only).
; RUN: %matrix --modes=basic --link-flags=-rdynamic --any-stderr %s \
; RUN:   --run= --exit=0 --stdout=OUT \
; RUN:   --run=uncaught --exit=1 --stdout=UNCAUGHT
; RUN: %expect-exit 0 %ormix-trace -- %t.O0 2>&1 > /dev/null | FileCheck %s --check-prefix=QUIET
; RUN: %expect-exit 0 %ormix-trace -- %t.O2 2>&1 > /dev/null | FileCheck %s --check-prefix=QUIET
; RUN: %expect-exit 1 %ormix-trace -- %t.O0 uncaught 2>&1 > /dev/null | FileCheck %s --check-prefix=QUIET
; RUN: %expect-exit 1 %ormix-trace -- %t.O2 uncaught 2>&1 > /dev/null | FileCheck %s --check-prefix=QUIET

@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@KeyError = private unnamed_addr constant [9 x i8] c"KeyError\00"
@Msg = private unnamed_addr constant [7 x i8] c"failed\00"
@File = private unnamed_addr constant [9 x i8] c"right.om\00"
@Uncaught = private unnamed_addr constant [9 x i8] c"uncaught\00"
@Inner = private unnamed_addr constant [19 x i8] c"inner_try: handled\00"
@Finally = private unnamed_addr constant [17 x i8] c"finally: cleanup\00"

declare i32 @puts(i8*)
declare i32 @strcmp(i8*, i8*)
declare void @llvm.memcpy.p0i8.p0i8.i64(i8*, i8*, i64, i1)

define void @work() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([7 x i8], [7 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @File, i32 0, i32 0),
                         i32 1, i32 0, i64 1, i64 0, i64 0)
  unreachable
}

define void @lookup() noinline {
  call void @ormix_throw(i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0),
                         i8* getelementptr ([7 x i8], [7 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @File, i32 0, i32 0),
                         i32 2, i32 0, i64 2, i64 0, i64 0)
  unreachable
}

define void @inner_try() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %saved = alloca %ormix_exception, align 8
  invoke void @work() to label %done unwind label %finally.pad
finally.pad:
  %lp = landingpad { i8*, i8* } cleanup
  %payload = extractvalue { i8*, i8* } %lp, 1
  %dst = bitcast %ormix_exception* %saved to i8*
  call void @llvm.memcpy.p0i8.p0i8.i64(i8* align 8 %dst, i8* align 8 %payload, i64 64, i1 false)
  invoke void @lookup() to label %again unwind label %try.pad
try.pad:
  %lp.try = landingpad { i8*, i8* } catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  call i32 @puts(i8* getelementptr ([19 x i8], [19 x i8]* @Inner, i32 0, i32 0))
  br label %again
again:
  call void @__ormix_raise(%ormix_exception* %saved)
  unreachable
done:
  ret void
}

define void @replacing() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %done unwind label %finally.pad
finally.pad:
  %lp = landingpad { i8*, i8* } cleanup
  call void @lookup()
  call void @__ormix_reraise()
  unreachable
done:
  ret void
}

define void @finally_of_its_own() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @lookup() to label %done unwind label %finally.pad
finally.pad:
  %lp = landingpad { i8*, i8* } cleanup
  call i32 @puts(i8* getelementptr ([17 x i8], [17 x i8]* @Finally, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
done:
  ret void
}

define void @nested() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %done unwind label %finally.pad
finally.pad:
  %lp = landingpad { i8*, i8* } cleanup
  call void @finally_of_its_own()
  call void @__ormix_reraise()
  unreachable
done:
  ret void
}

define void @closing() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %done unwind label %finally.pad
finally.pad:
  %lp = landingpad { i8*, i8* } cleanup
  call i32 @puts(i8* getelementptr ([17 x i8], [17 x i8]* @Finally, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
done:
  ret void
}

define void @resumed() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @closing() to label %next unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  br label %next
next:
  invoke void @lookup() to label %done unwind label %pad2
pad2:
  %lp2 = landingpad { i8*, i8* } catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  %payload2 = extractvalue { i8*, i8* } %lp2, 1
  call void @ormix_print_caught(i8* %payload2)
  br label %done
done:
  ret void
}

; Runs f under a catch-all and prints what it caught.
define void @attempt(void ()* %f) noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void %f() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* null
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  br label %done
done:
  ret void
}

define void @uncaught() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @closing() to label %done unwind label %finally.pad
finally.pad:
  %lp = landingpad { i8*, i8* } cleanup
  call i32 @puts(i8* getelementptr ([17 x i8], [17 x i8]* @Finally, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
done:
  ret void
}

define i32 @main(i32 %argc, i8** %argv) {
  %has.arg = icmp sgt i32 %argc, 1
  br i1 %has.arg, label %report, label %caught
report:
  call void @uncaught()
  ret i32 0
caught:
  call void @attempt(void ()* @inner_try)
  call void @attempt(void ()* @replacing)
  call void @attempt(void ()* @nested)
  call void @attempt(void ()* @resumed)
  ret i32 0
}

; OUT:      inner_try: handled
; OUT-NEXT: caught ValueError: failed (1, 0, 0)
; OUT-NEXT: caught KeyError: failed (2, 0, 0)
; OUT-NEXT: finally: cleanup
; OUT-NEXT: caught KeyError: failed (2, 0, 0)
; OUT-NEXT: finally: cleanup
; OUT-NEXT: caught ValueError: failed (1, 0, 0)
; OUT-NEXT: caught KeyError: failed (2, 0, 0)
; OUT-EMPTY:

; UNCAUGHT:      finally: cleanup
; UNCAUGHT-NEXT: finally: cleanup
; UNCAUGHT-NEXT: Uncaught ValueError: failed (1, 0, 0)

; QUIET:     __ormix_raise: ===> raise {{.*}}
; QUIET-NOT: ormix-trace:
