; finally.ll - `finally` as a cleanup pad, a `finally` inside a handler,
; and what a handler does when it is done.
;
;   def close():
;       try: work()                        # raises ValueError
;       finally: print("close: finally")
;   def handle():
;       try: close()
;       except ValueError:
;           print("handle: except ValueError")
;           try: report()                  # raises KeyError
;           finally: print("handle: finally in the handler")
;   def main():
;       try: handle()
;       except KeyError: print("main: except KeyError")
;       print("main: done")
;
; close is emitted as om.close: close is a name of the C library, which a
; function of the program never takes (section 9).
target triple = "x86_64-pc-linux-gnu"

%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }

declare void @__ormix_raise(%ormix_exception*) noreturn
declare void @__ormix_reraise() noreturn
declare i32 @__ormix_personality(...)
declare void @_Unwind_DeleteException(i8*)
declare i32 @puts(i8*)

$KeyError = comdat any
@KeyError = linkonce_odr constant [9 x i8] c"KeyError\00", comdat
$ValueError = comdat any
@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00", comdat

@file = private unnamed_addr constant [11 x i8] c"finally.om\00"
@msg = private unnamed_addr constant [7 x i8] c"failed\00"
@exn.value = private constant %ormix_exception {
  i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
  i8* getelementptr ([11 x i8], [11 x i8]* @file, i32 0, i32 0), i32 2, i32 8, i8* null,
  i8* getelementptr ([7 x i8], [7 x i8]* @msg, i32 0, i32 0), [3 x i64] [i64 1, i64 0, i64 0] }
@exn.key = private constant %ormix_exception {
  i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0),
  i8* getelementptr ([11 x i8], [11 x i8]* @file, i32 0, i32 0), i32 9, i32 16, i8* null,
  i8* getelementptr ([7 x i8], [7 x i8]* @msg, i32 0, i32 0), [3 x i64] [i64 2, i64 0, i64 0] }

@text.close = private unnamed_addr constant [15 x i8] c"close: finally\00"
@text.handle = private unnamed_addr constant [26 x i8] c"handle: except ValueError\00"
@text.handle.finally = private unnamed_addr constant [31 x i8] c"handle: finally in the handler\00"
@text.main = private unnamed_addr constant [22 x i8] c"main: except KeyError\00"
@text.done = private unnamed_addr constant [11 x i8] c"main: done\00"

define void @work() noinline {
  call void @__ormix_raise(%ormix_exception* @exn.value)
  unreachable
}

define void @report() noinline {
  call void @__ormix_raise(%ormix_exception* @exn.key)
  unreachable
}

define void @"om.close"() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %finally unwind label %finally.pad
finally:
  call i32 @puts(i8* getelementptr ([15 x i8], [15 x i8]* @text.close, i32 0, i32 0))
  ret void
finally.pad:
  ; A finally catches nothing: cleanup, then pass the exception on.
  %lp = landingpad { i8*, i8* } cleanup
  call i32 @puts(i8* getelementptr ([15 x i8], [15 x i8]* @text.close, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
}

define void @handle() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @"om.close"() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %slot = bitcast i8* %payload to i8**
  %type = load i8*, i8** %slot
  %is.value = icmp eq i8* %type, getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  br i1 %is.value, label %except.value, label %resume
resume:
  call void @__ormix_reraise()
  unreachable
except.value:
  call i32 @puts(i8* getelementptr ([26 x i8], [26 x i8]* @text.handle, i32 0, i32 0))
  ; The handler's own try/finally: an ordinary cleanup pad.  The KeyError
  ; raised in it replaces the ValueError, as a raise in a handler does.
  invoke void @report() to label %handler.finally unwind label %handler.finally.pad
handler.finally:
  call i32 @puts(i8* getelementptr ([31 x i8], [31 x i8]* @text.handle.finally, i32 0, i32 0))
  br label %done
handler.finally.pad:
  %lp.inner = landingpad { i8*, i8* } cleanup
  call i32 @puts(i8* getelementptr ([31 x i8], [31 x i8]* @text.handle.finally, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
done:
  ret void
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @handle() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  %object = extractvalue { i8*, i8* } %lp, 0
  %payload = extractvalue { i8*, i8* } %lp, 1
  %slot = bitcast i8* %payload to i8**
  %type = load i8*, i8** %slot
  %is.key = icmp eq i8* %type, getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  br i1 %is.key, label %except.key, label %resume
resume:
  call void @__ormix_reraise()
  unreachable
except.key:
  call i32 @puts(i8* getelementptr ([22 x i8], [22 x i8]* @text.main, i32 0, i32 0))
  ; The handler is done: nothing needs to be called.  Deleting the
  ; exception empties the payload, so that a stray __ormix_reraise after
  ; this point stops with a fatal line instead of throwing it again.
  call void @_Unwind_DeleteException(i8* %object)
  br label %done
done:
  call i32 @puts(i8* getelementptr ([11 x i8], [11 x i8]* @text.done, i32 0, i32 0))
  ret i32 0
}
