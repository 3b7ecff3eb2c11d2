; rethrow.ll - `raise` with no argument inside a handler.
;
;   def probe():                           # raises and catches its own
;       try: lookup()                      # KeyError
;       except KeyError: pass
;   def plain():
;       try: work()                        # raises ValueError
;       except ValueError: raise
;   def copied():
;       try: work()
;       except ValueError: probe(); raise
;   def bare():                            # the same, compiled WRONG
;       try: work()
;       except ValueError: probe(); raise
;   def main():
;       for f in plain, copied, bare:
;           try: f()
;           except (ValueError, KeyError) as e: print("main: caught", e.name)
;
; __ormix_reraise throws the exception in flight, which is the last one
; raised: after probe() that is the KeyError.  A handler that may raise
; before its rethrow copies the 64-byte payload when it is entered and
; raises the copy.
target triple = "x86_64-pc-linux-gnu"

%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }

declare void @__ormix_raise(%ormix_exception*) noreturn
declare void @__ormix_reraise() noreturn
declare i32 @__ormix_personality(...)
declare i32 @printf(i8*, ...)
declare void @llvm.memcpy.p0i8.p0i8.i64(i8*, i8*, i64, i1)

$KeyError = comdat any
@KeyError = linkonce_odr constant [9 x i8] c"KeyError\00", comdat
$ValueError = comdat any
@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00", comdat

@file = private unnamed_addr constant [11 x i8] c"rethrow.om\00"
@msg = private unnamed_addr constant [7 x i8] c"failed\00"
@exn.value = private constant %ormix_exception {
  i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
  i8* getelementptr ([11 x i8], [11 x i8]* @file, i32 0, i32 0), i32 6, i32 8, i8* null,
  i8* getelementptr ([7 x i8], [7 x i8]* @msg, i32 0, i32 0), [3 x i64] [i64 1, i64 0, i64 0] }
@exn.key = private constant %ormix_exception {
  i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0),
  i8* getelementptr ([11 x i8], [11 x i8]* @file, i32 0, i32 0), i32 2, i32 8, i8* null,
  i8* getelementptr ([7 x i8], [7 x i8]* @msg, i32 0, i32 0), [3 x i64] [i64 2, i64 0, i64 0] }

@fmt = private unnamed_addr constant [21 x i8] c"main: %s: caught %s\0A\00"
@name.plain = private unnamed_addr constant [6 x i8] c"plain\00"
@name.copied = private unnamed_addr constant [7 x i8] c"copied\00"
@name.bare = private unnamed_addr constant [5 x i8] c"bare\00"

define void @work() noinline {
  call void @__ormix_raise(%ormix_exception* @exn.value)
  unreachable
}

define void @lookup() noinline {
  call void @__ormix_raise(%ormix_exception* @exn.key)
  unreachable
}

define void @probe() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @lookup() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %slot = bitcast i8* %payload to i8**
  %type = load i8*, i8** %slot
  %is.key = icmp eq i8* %type, getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  br i1 %is.key, label %done, label %resume
resume:
  call void @__ormix_reraise()
  unreachable
done:
  ret void
}

; Nothing raises between entry and rethrow: __ormix_reraise is enough.
define void @plain() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  ; No dispatch needed: a caught ValueError is raised again, and any other
  ; exception (the pad is entered for those too) passes on.
  call void @__ormix_reraise()
  unreachable
done:
  ret void
}

define void @copied() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %saved = alloca %ormix_exception, align 8
  invoke void @work() to label %done unwind label %pad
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
  ; First thing in the handler: keep the caught payload.
  %dst = bitcast %ormix_exception* %saved to i8*
  call void @llvm.memcpy.p0i8.p0i8.i64(i8* align 8 %dst, i8* align 8 %payload, i64 64, i1 false)
  invoke void @probe() to label %rethrow unwind label %handler.pad
rethrow:
  call void @__ormix_raise(%ormix_exception* %saved)
  unreachable
handler.pad:
  ; Raised in the handler and not caught there: it replaces the ValueError.
  %lp.inner = landingpad { i8*, i8* } cleanup
  call void @__ormix_reraise()
  unreachable
done:
  ret void
}

define void @bare() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %done unwind label %pad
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
  invoke void @probe() to label %rethrow unwind label %handler.pad
rethrow:
  ; WRONG after probe(): throws probe's KeyError, not the ValueError.
  call void @__ormix_reraise()
  unreachable
handler.pad:
  %lp.inner = landingpad { i8*, i8* } cleanup
  call void @__ormix_reraise()
  unreachable
done:
  ret void
}

define void @try.f(void ()* %f, i8* %name) noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void %f() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* }
          catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
          catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  ; Both clauses print the type's name, so no dispatch is needed.
  %payload = extractvalue { i8*, i8* } %lp, 1
  %slot = bitcast i8* %payload to i8**
  %type = load i8*, i8** %slot
  call i32 (i8*, ...) @printf(i8* getelementptr ([21 x i8], [21 x i8]* @fmt, i32 0, i32 0), i8* %name, i8* %type)
  br label %done
done:
  ret void
}

define i32 @main() {
  call void @try.f(void ()* @plain, i8* getelementptr ([6 x i8], [6 x i8]* @name.plain, i32 0, i32 0))
  call void @try.f(void ()* @copied, i8* getelementptr ([7 x i8], [7 x i8]* @name.copied, i32 0, i32 0))
  call void @try.f(void ()* @bare, i8* getelementptr ([5 x i8], [5 x i8]* @name.bare, i32 0, i32 0))
  ret i32 0
}
