; one-exception.ll - a `finally` that raises and catches an exception of
; its own, while another is being unwound through it.
;
;   def flush():                           # raises and catches its own
;       try: store()                       # KeyError
;       except KeyError: pass
;   def save_bare():                       # compiled WRONG
;       try: work()                        # raises ValueError
;       finally: flush()
;   def save_copied():                     # the same, compiled right
;       try: work()
;       finally: flush()
;   def main():
;       for f in save_bare, save_copied:
;           try: f()
;           except (ValueError, KeyError) as e: print("main: caught", e.name)
;
; There is one exception object.  flush()'s KeyError replaces the
; ValueError that is being unwound, and __ormix_reraise at the end of the
; pad then throws the KeyError.  A pad whose code may raise copies the
; payload on entry and ends by raising the copy.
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

@file = private unnamed_addr constant [7 x i8] c"one.om\00"
@msg = private unnamed_addr constant [7 x i8] c"failed\00"
@exn.value = private constant %ormix_exception {
  i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
  i8* getelementptr ([7 x i8], [7 x i8]* @file, i32 0, i32 0), i32 6, i32 8, i8* null,
  i8* getelementptr ([7 x i8], [7 x i8]* @msg, i32 0, i32 0), [3 x i64] [i64 1, i64 0, i64 0] }
@exn.key = private constant %ormix_exception {
  i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0),
  i8* getelementptr ([7 x i8], [7 x i8]* @file, i32 0, i32 0), i32 2, i32 8, i8* null,
  i8* getelementptr ([7 x i8], [7 x i8]* @msg, i32 0, i32 0), [3 x i64] [i64 2, i64 0, i64 0] }

@fmt = private unnamed_addr constant [21 x i8] c"main: %s: caught %s\0A\00"
@name.bare = private unnamed_addr constant [10 x i8] c"save_bare\00"
@name.copied = private unnamed_addr constant [12 x i8] c"save_copied\00"

define void @work() noinline {
  call void @__ormix_raise(%ormix_exception* @exn.value)
  unreachable
}

define void @store() noinline {
  call void @__ormix_raise(%ormix_exception* @exn.key)
  unreachable
}

define void @flush() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @store() to label %done unwind label %pad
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

define void @save_bare() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %finally unwind label %finally.pad
finally:
  call void @flush()
  ret void
finally.pad:
  %lp = landingpad { i8*, i8* } cleanup
  call void @flush()
  ; WRONG after flush(): throws flush's KeyError, not the ValueError.
  call void @__ormix_reraise()
  unreachable
}

define void @save_copied() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %saved = alloca %ormix_exception, align 8
  invoke void @work() to label %finally unwind label %finally.pad
finally:
  call void @flush()
  ret void
finally.pad:
  %lp = landingpad { i8*, i8* } cleanup
  %payload = extractvalue { i8*, i8* } %lp, 1
  %dst = bitcast %ormix_exception* %saved to i8*
  call void @llvm.memcpy.p0i8.p0i8.i64(i8* align 8 %dst, i8* align 8 %payload, i64 64, i1 false)
  call void @flush()
  ; A fresh raise of the saved payload: a new search from here.
  call void @__ormix_raise(%ormix_exception* %saved)
  unreachable
}

define void @try.f(void ()* %f, i8* %name) noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void %f() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* }
          catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
          catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %slot = bitcast i8* %payload to i8**
  %type = load i8*, i8** %slot
  call i32 (i8*, ...) @printf(i8* getelementptr ([21 x i8], [21 x i8]* @fmt, i32 0, i32 0), i8* %name, i8* %type)
  br label %done
done:
  ret void
}

define i32 @main() {
  call void @try.f(void ()* @save_bare, i8* getelementptr ([10 x i8], [10 x i8]* @name.bare, i32 0, i32 0))
  call void @try.f(void ()* @save_copied, i8* getelementptr ([12 x i8], [12 x i8]* @name.copied, i32 0, i32 0))
  ret i32 0
}
