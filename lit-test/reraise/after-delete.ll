; A landing pad deletes the exception (the cleanup callback empties the
; payload) and then re-raises: there is nothing left to throw, so the
; re-raise stops with the fatal line and aborts, whichever way the pad was
; entered.  The case number is the first argument:
;   0: the handler frame's pad (a caught exception: "reraise"),
;   1: a cleanup pad in the cleanup phase, below a handler ("resume"),
;   2: a cleanup pad in the forced unwinding of an uncaught one ("resume").
; Case 0 also prints the payload after the delete: all 64 bytes are zero.
; RUN: %matrix --modes=O0 --signal=SIGABRT --empty-stdout %s \
; RUN:   --run=0 --stdout=HANDLER-OUT --stderr=HANDLER \
; RUN:   --run=1 --stderr=CLEANUP \
; RUN:   --run=2 --stderr=FORCED

declare i32 @atoi(i8*)
declare i32 @fflush(i8*)

@Type = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [9 x i8] c"probe.om\00"
@Dump = private unnamed_addr constant [40 x i8] c"after delete: %p %p %d %d %p %p %ld %ld\00"
@Dump2 = private unnamed_addr constant [6 x i8] c" %ld\0A\00"

define void @thrower() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @Type, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @File, i32 0, i32 0),
                         i32 3, i32 1, i64 1, i64 2, i64 3)
  unreachable
}

; Prints every field of the payload.
define void @dump(i8* %payload) noinline {
  %exn = bitcast i8* %payload to %ormix_exception*
  %f.name = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 0
  %name = load i8*, i8** %f.name
  %f.file = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 1
  %file = load i8*, i8** %f.file
  %f.line = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 2
  %line = load i32, i32* %f.line
  %f.column = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 3
  %column = load i32, i32* %f.column
  %f.function = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 4
  %function = load i8*, i8** %f.function
  %f.message = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 5
  %message = load i8*, i8** %f.message
  %f.p0 = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 6, i32 0
  %p0 = load i64, i64* %f.p0
  %f.p1 = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 6, i32 1
  %p1 = load i64, i64* %f.p1
  %f.p2 = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 6, i32 2
  %p2 = load i64, i64* %f.p2
  call i32 (i8*, ...) @printf(i8* getelementptr ([40 x i8], [40 x i8]* @Dump, i32 0, i32 0),
                              i8* %name, i8* %file, i32 %line, i32 %column, i8* %function,
                              i8* %message, i64 %p0, i64 %p1)
  call i32 (i8*, ...) @printf(i8* getelementptr ([6 x i8], [6 x i8]* @Dump2, i32 0, i32 0), i64 %p2)
  ret void
}

; Case 0: catches the exception, deletes it, throws it again.
define void @handler() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @thrower() to label %ok unwind label %lpad
ok:
  ret void
lpad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @Type, i32 0, i32 0)
  %object = extractvalue { i8*, i8* } %lp, 0
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  call void @_Unwind_DeleteException(i8* %object)
  call void @dump(i8* %payload)
  ; abort does not flush stdout
  call i32 @fflush(i8* null)
  call void @__ormix_reraise()
  unreachable
}

; Cases 1 and 2: a cleanup that deletes the exception before passing it on.
define void @deleter() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @thrower() to label %ok unwind label %lpad
ok:
  ret void
lpad:
  %lp = landingpad { i8*, i8* } cleanup
  %object = extractvalue { i8*, i8* } %lp, 0
  call void @_Unwind_DeleteException(i8* %object)
  call void @__ormix_reraise()
  unreachable
}

; Case 1: the handler above the deleting cleanup; never entered.
define void @catcher() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @deleter() to label %ok unwind label %lpad
ok:
  ret void
lpad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @Type, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  ret void
}

define i32 @main(i32 %argc, i8** %argv) {
  %arg1 = getelementptr i8*, i8** %argv, i64 1
  %arg = load i8*, i8** %arg1
  %case = call i32 @atoi(i8* %arg)
  switch i32 %case, label %done [ i32 0, label %case0
                                  i32 1, label %case1
                                  i32 2, label %case2 ]
case0:
  call void @handler()
  br label %done
case1:
  call void @catcher()
  br label %done
case2:
  call void @deleter()
  br label %done
done:
  ret i32 0
}

; HANDLER-OUT:      caught ValueError: bad data (1, 2, 3)
; HANDLER-OUT-NEXT: after delete: (nil) (nil) 0 0 (nil) (nil) 0 0 0
; HANDLER-OUT-EMPTY:

; HANDLER:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
; HANDLER:      __ormix_personality: => handler found
; HANDLER:      __ormix_personality: ===> entry (actions = cleanup handler; {{.*}})
; HANDLER:      __ormix_personality: => jumping to landing pad
; HANDLER-NEXT: __ormix_cleanup: ===> cleanup
; HANDLER-NEXT: __ormix_reraise: ===> reraise
; HANDLER-NEXT: __ormix_reraise fatal: (inflight.ormix.typeinfo != 0) && "Need an exception to reraise"
; HANDLER-EMPTY:

; CLEANUP:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
; CLEANUP:      __ormix_personality: => handler found
; CLEANUP:      __ormix_personality: ===> entry (actions = cleanup; {{.*}})
; CLEANUP:      __ormix_personality: => jumping to landing pad
; CLEANUP-NEXT: __ormix_cleanup: ===> cleanup
; CLEANUP-NEXT: __ormix_reraise: ===> resume
; CLEANUP-NEXT: __ormix_reraise fatal: (inflight.ormix.typeinfo != 0) && "Need an exception to reraise"
; CLEANUP-EMPTY:

; FORCED:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
; FORCED:      __ormix_uncaught_exception: continue
; FORCED:      __ormix_personality: ===> entry (actions = cleanup force-unwind; {{.*}})
; FORCED:      __ormix_personality: => jumping to landing pad
; FORCED-NEXT: __ormix_cleanup: ===> cleanup
; FORCED-NEXT: __ormix_reraise: ===> resume
; FORCED-NEXT: __ormix_reraise fatal: (inflight.ormix.typeinfo != 0) && "Need an exception to reraise"
; FORCED-EMPTY:
