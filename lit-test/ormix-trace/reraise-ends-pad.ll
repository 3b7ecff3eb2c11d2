; A cleanup pad that ends with __ormix_reraise after its code caught an
; exception of its own: guarded's pad, entered for a ValueError on its way
; to main's catch-all, calls helper, which raises and catches a KeyError.
; The one exception object is the caught KeyError now, so the pad's
; __ormix_reraise raises it afresh (`===> reraise`), and the search finds
; its handler in guarded itself, around the pad's call.  The pad ended
; there: ormix-trace gives no warning, at -O0 and -O2.
;
; REQUIRES: ormix-trace
; RUN: %matrix --modes=basic --link-flags=-rdynamic --any-stderr --exit=0 --stdout=OUT %s
; RUN: %expect-exit 0 %ormix-trace -- %t.O0 > %t.O0.out 2> %t.O0.err
; RUN: FileCheck %s --check-prefix=TRACE --match-full-lines < %t.O0.err
; RUN: FileCheck %s --check-prefix=QUIET < %t.O0.err
; RUN: %expect-exit 0 %ormix-trace -- %t.O2 2>&1 > /dev/null | FileCheck %s --check-prefix=QUIET

@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@KeyError = private unnamed_addr constant [9 x i8] c"KeyError\00"
@Msg = private unnamed_addr constant [7 x i8] c"failed\00"
@File = private unnamed_addr constant [11 x i8] c"reraise.om\00"
@Done = private unnamed_addr constant [14 x i8] c"main: returns\00"

declare i32 @puts(i8*)

define void @work() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([7 x i8], [7 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([11 x i8], [11 x i8]* @File, i32 0, i32 0),
                         i32 1, i32 0, i64 1, i64 0, i64 0)
  unreachable
}

define void @lookup() noinline {
  call void @ormix_throw(i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0),
                         i8* getelementptr ([7 x i8], [7 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([11 x i8], [11 x i8]* @File, i32 0, i32 0),
                         i32 2, i32 0, i64 2, i64 0, i64 0)
  unreachable
}

; Raises a KeyError and catches it.
define void @helper() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @lookup() to label %done unwind label %lpad
lpad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  br label %done
done:
  ret void
}

define void @guarded() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %done unwind label %cleanup
cleanup:
  %lp = landingpad { i8*, i8* } cleanup
  call void @helper()
  invoke void @__ormix_reraise() to label %never unwind label %handler
handler:
  %lp2 = landingpad { i8*, i8* } catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp2, 1
  call void @ormix_print_caught(i8* %payload)
  br label %done
never:
  unreachable
done:
  ret void
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @guarded() to label %done unwind label %all
all:
  %lp = landingpad { i8*, i8* } catch i8* null
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  br label %done
done:
  call i32 @puts(i8* getelementptr ([14 x i8], [14 x i8]* @Done, i32 0, i32 0))
  ret i32 0
}

; OUT:      caught KeyError: failed (2, 0, 0)
; OUT-NEXT: caught KeyError: failed (2, 0, 0)
; OUT-NEXT: main: returns
; OUT-EMPTY:

; TRACE:      __ormix_raise: ===> raise (name=ValueError, msg=failed, params=[1,0,0])
; TRACE:      __ormix_raise: ===> raise (name=KeyError, msg=failed, params=[2,0,0])
; TRACE:      __ormix_reraise: ===> reraise
; TRACE-NEXT: __ormix_raise: ===> raise (name=KeyError, msg=failed, params=[2,0,0])
; TRACE:      __ormix_personality: => handler found
; QUIET-NOT:  ormix-trace:
