; ormix-trace warns about an exception left in a landing pad: close's
; `finally` pad forgets __ormix_reraise and returns, so guard's handler for
; the ValueError never runs and guard goes on as if close had returned.
; The library says nothing; the tool writes one warning, where the trace
; shows that close's frame is gone.  main picks what comes next by its
; argument:
;   (none)    guard raises and catches a KeyError: its search visits guard,
;             which close's unwinding visited after close, and not close
;   end       nothing: the program exits with the pad still open
;   uncaught  main, which has no landing pads, raises a KeyError after guard
;             returned: its search walks the whole stack without meeting
;             close (or guard), and the report follows
;   deep      as without an argument, but the pad that returns is deep(2)'s,
;             whose callee deep(1) has a pad of the same function that does
;             call __ormix_reraise
; The exit status and stdout are the program's, as without the tool.  The
; split layout (abandoned-pad.split.test) puts the pad in a fragment of its
; own: the warning names the function, not the fragment.  (guard calls through a pointer: called
; directly, the optimiser would take close for what its IR says, a function
; that swallows every exception, and drop guard's call site for it.)
;
; REQUIRES: ormix-trace
; The split layout's runs are abandoned-pad.split.test's (x86-64 only).
; RUN: %matrix --modes=basic --link-flags=-rdynamic --any-stderr %s \
; RUN:   --run= --exit=0 --stdout=OUT,OUTC \
; RUN:   --run=end --exit=0 --stdout=OUT \
; RUN:   --run=uncaught --exit=1 --stdout=OUT,OUTU \
; RUN:   --run=deep --exit=0 --stdout=OUT,OUTC
; RUN: %expect-exit 0 %ormix-trace -- %t.O0 > %t.O0.out 2> %t.O0.err
; RUN: FileCheck %s --check-prefixes=OUT,OUTC --match-full-lines < %t.O0.out
; RUN: FileCheck %s --check-prefix=CAUGHT --match-full-lines < %t.O0.err
; RUN: %expect-exit 0 %ormix-trace -- %t.O2 > %t.O2.out 2> %t.O2.err
; RUN: FileCheck %s --check-prefixes=OUT,OUTC --match-full-lines < %t.O2.out
; RUN: FileCheck %s --check-prefix=CAUGHT --match-full-lines < %t.O2.err
; RUN: %expect-exit 0 %ormix-trace -- %t.O2 end > %t.end.out 2> %t.end.err
; RUN: FileCheck %s --check-prefix=OUT --match-full-lines < %t.end.out
; RUN: FileCheck %s --check-prefix=END --match-full-lines < %t.end.err
; RUN: %expect-exit 1 %ormix-trace -- %t.O0 uncaught > %t.uncaught.out 2> %t.uncaught.err
; RUN: FileCheck %s --check-prefixes=OUT,OUTU --match-full-lines < %t.uncaught.out
; RUN: FileCheck %s --check-prefix=UNCAUGHT --match-full-lines < %t.uncaught.err
; RUN: %expect-exit 0 %ormix-trace -- %t.O0 deep > %t.deep.out 2> %t.deep.err
; RUN: FileCheck %s --check-prefixes=OUT,OUTC --match-full-lines < %t.deep.out
; RUN: FileCheck %s --check-prefix=DEEP --match-full-lines < %t.deep.err

@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@KeyError = private unnamed_addr constant [9 x i8] c"KeyError\00"
@Msg = private unnamed_addr constant [7 x i8] c"failed\00"
@File = private unnamed_addr constant [9 x i8] c"close.om\00"
@Closed = private unnamed_addr constant [16 x i8] c"guard: returned\00"
@End = private unnamed_addr constant [4 x i8] c"end\00"
@Deep = private unnamed_addr constant [5 x i8] c"deep\00"

declare i32 @puts(i8*)
declare i32 @strcmp(i8*, i8*)

define void @work() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([7 x i8], [7 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @File, i32 0, i32 0),
                         i32 2, i32 8, i64 1, i64 0, i64 0)
  unreachable
}

define void @lookup() noinline {
  call void @ormix_throw(i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0),
                         i8* getelementptr ([7 x i8], [7 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @File, i32 0, i32 0),
                         i32 7, i32 4, i64 2, i64 0, i64 0)
  unreachable
}

define void @close() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %done unwind label %finally.pad
finally.pad:
  ; WRONG: the finally's code, then no __ormix_reraise.
  %lp = landingpad { i8*, i8* } cleanup
  br label %done
done:
  ret void
}

; deep(1) raises; each deep(n) has a finally, and only deep(1)'s ends with
; __ormix_reraise.
define void @deep(i32 %n) noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %leaf = icmp sle i32 %n, 1
  br i1 %leaf, label %raise, label %recurse
raise:
  invoke void @work() to label %done unwind label %finally.pad
recurse:
  %n1 = sub i32 %n, 1
  invoke void @deep(i32 %n1) to label %done unwind label %finally.pad
finally.pad:
  %lp = landingpad { i8*, i8* } cleanup
  br i1 %leaf, label %resume, label %done
resume:
  call void @__ormix_reraise()
  unreachable
done:
  ret void
}

define void @deep2() noinline {
  call void @deep(i32 2)
  ret void
}

define void @guard(void ()* %f, i1 %again) noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void %f() to label %closed unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  ret void
closed:
  call i32 @puts(i8* getelementptr ([16 x i8], [16 x i8]* @Closed, i32 0, i32 0))
  br i1 %again, label %raise, label %done
raise:
  invoke void @lookup() to label %done unwind label %pad2
pad2:
  %lp2 = landingpad { i8*, i8* } catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  %payload2 = extractvalue { i8*, i8* } %lp2, 1
  call void @ormix_print_caught(i8* %payload2)
  br label %done
done:
  ret void
}

define i32 @main(i32 %argc, i8** %argv) {
  %has.arg = icmp sgt i32 %argc, 1
  br i1 %has.arg, label %which, label %again
again:
  call void @guard(void ()* @close, i1 true)
  ret i32 0
which:
  %arg1 = getelementptr i8*, i8** %argv, i64 1
  %arg = load i8*, i8** %arg1
  %deep = call i32 @strcmp(i8* %arg, i8* getelementptr ([5 x i8], [5 x i8]* @Deep, i32 0, i32 0))
  %is.deep = icmp eq i32 %deep, 0
  br i1 %is.deep, label %recursive, label %once
recursive:
  call void @guard(void ()* @deep2, i1 true)
  ret i32 0
once:
  call void @guard(void ()* @close, i1 false)
  %cmp = call i32 @strcmp(i8* %arg, i8* getelementptr ([4 x i8], [4 x i8]* @End, i32 0, i32 0))
  %is.end = icmp eq i32 %cmp, 0
  br i1 %is.end, label %done, label %uncaught
uncaught:
  call void @lookup()
  br label %done
done:
  ret i32 0
}

; OUT:               guard: returned
; OUTC-NEXT:   caught KeyError: failed (2, 0, 0)
; OUTU-NEXT: Uncaught KeyError: failed (2, 0, 0)
; OUTU-NEXT: at close.om:7:5

; The pad is entered, returns, and guard raises a KeyError: its search meets
; guard's frame first (in the split layout, another fragment of guard than
; the one the first search met), and close's frame is gone.  One warning,
; then none.
; CAUGHT-NOT:  ormix-trace:
; CAUGHT:      __ormix_personality: ===> entry (actions = cleanup; {{.*}})
; CAUGHT-NEXT: __ormix_personality: => exception name=ValueError
; CAUGHT:      __ormix_personality: => jumping to landing pad
; CAUGHT-NEXT: __ormix_raise: ===> raise (name=KeyError, msg=failed, params=[2,0,0])
; CAUGHT-NOT:  ormix-trace:
; CAUGHT:      __ormix_personality: => pc=[[GUARD:guard[._a-z0-9]*]]+[[PC:0x[0-9a-f]+]] ([[GUARD]]+[[PC]])
; CAUGHT-NEXT: ormix-trace: warning: ValueError was left in a landing pad of close, which did not end with __ormix_reraise: the handler in guard never ran
; CAUGHT-NOT:  ormix-trace:

; END-NOT:  ormix-trace:
; END:      __ormix_personality: => jumping to landing pad
; END-NEXT: ormix-trace: warning: ValueError was left in a landing pad of close, which did not end with __ormix_reraise: the handler in guard never ran
; END-EMPTY:

; UNCAUGHT-NOT:  ormix-trace:
; UNCAUGHT:      __ormix_raise: ===> raise (name=KeyError, msg=failed, params=[2,0,0])
; UNCAUGHT-NOT:  ormix-trace:
; UNCAUGHT:      __ormix_uncaught_exception: ===> uncaught (pc=(nil)+(nil))
; UNCAUGHT-NEXT: __ormix_uncaught_exception: end of stack
; UNCAUGHT-NEXT: ormix-trace: warning: ValueError was left in a landing pad of close, which did not end with __ormix_reraise: the handler in guard never ran
; UNCAUGHT-EMPTY:

; deep(1)'s pad resumes, deep(2)'s returns: the warning names deep, and
; comes where the KeyError's search meets guard.
; DEEP-NOT:  ormix-trace:
; DEEP:      __ormix_reraise: ===> resume
; DEEP-NOT:  ormix-trace:
; DEEP:      __ormix_raise: ===> raise (name=KeyError, msg=failed, params=[2,0,0])
; DEEP-NOT:  ormix-trace:
; DEEP:      __ormix_personality: => pc=guard+[[PC:0x[0-9a-f]+]] (guard+[[PC]])
; DEEP-NEXT: ormix-trace: warning: ValueError was left in a landing pad of deep, which did not end with __ormix_reraise: the handler in guard never ran
; DEEP-NOT:  ormix-trace:
