; nested-try.ll - two `try` blocks in one function, with a `finally`.
;
;   def run(kind):
;       try:
;           try:
;               work(kind)                 # KeyError, ValueError or OSError
;           except KeyError: print("run: inner except KeyError")
;       except ValueError: print("run: outer except ValueError")
;       finally: print("run: finally")
;   def main():
;       for kind in 0, 1, 2:
;           try: run(kind)
;           except OSError: print("main: except OSError")
;
; The landing pad of the inner call lists the clauses of every handler
; around it in this function, innermost first, and `cleanup` for the
; `finally`, and dispatches to all of them itself.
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
$OSError = comdat any
@OSError = linkonce_odr constant [8 x i8] c"OSError\00", comdat

@file = private unnamed_addr constant [10 x i8] c"nested.om\00"
@msg = private unnamed_addr constant [7 x i8] c"failed\00"
; A payload that never changes can be a constant: the library copies it.
@exn.key = private constant %ormix_exception {
  i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0),
  i8* getelementptr ([10 x i8], [10 x i8]* @file, i32 0, i32 0), i32 5, i32 4, i8* null,
  i8* getelementptr ([7 x i8], [7 x i8]* @msg, i32 0, i32 0), [3 x i64] [i64 0, i64 0, i64 0] }
@exn.value = private constant %ormix_exception {
  i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
  i8* getelementptr ([10 x i8], [10 x i8]* @file, i32 0, i32 0), i32 5, i32 4, i8* null,
  i8* getelementptr ([7 x i8], [7 x i8]* @msg, i32 0, i32 0), [3 x i64] [i64 1, i64 0, i64 0] }
@exn.os = private constant %ormix_exception {
  i8* getelementptr ([8 x i8], [8 x i8]* @OSError, i32 0, i32 0),
  i8* getelementptr ([10 x i8], [10 x i8]* @file, i32 0, i32 0), i32 5, i32 4, i8* null,
  i8* getelementptr ([7 x i8], [7 x i8]* @msg, i32 0, i32 0), [3 x i64] [i64 2, i64 0, i64 0] }

@text.inner = private unnamed_addr constant [27 x i8] c"run: inner except KeyError\00"
@text.outer = private unnamed_addr constant [29 x i8] c"run: outer except ValueError\00"
@text.finally = private unnamed_addr constant [13 x i8] c"run: finally\00"
@text.main = private unnamed_addr constant [21 x i8] c"main: except OSError\00"

define void @work(i64 %kind) noinline {
  switch i64 %kind, label %os [ i64 0, label %key
                                i64 1, label %value ]
key:
  call void @__ormix_raise(%ormix_exception* @exn.key)
  unreachable
value:
  call void @__ormix_raise(%ormix_exception* @exn.value)
  unreachable
os:
  call void @__ormix_raise(%ormix_exception* @exn.os)
  unreachable
}

define void @run(i64 %kind) noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work(i64 %kind) to label %finally unwind label %inner.pad
inner.pad:
  ; The inner try's clause, then the outer try's, then the finally.
  %lp = landingpad { i8*, i8* }
          cleanup
          catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
          catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %slot = bitcast i8* %payload to i8**
  %type = load i8*, i8** %slot
  %is.key = icmp eq i8* %type, getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  br i1 %is.key, label %except.key, label %not.key
not.key:
  %is.value = icmp eq i8* %type, getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  br i1 %is.value, label %except.value, label %finally.unwinding
except.key:
  ; Inside the outer try: a call here that may raise would be an invoke
  ; whose pad lists ValueError and cleanup.  (puts cannot raise.)
  call i32 @puts(i8* getelementptr ([27 x i8], [27 x i8]* @text.inner, i32 0, i32 0))
  br label %finally
except.value:
  ; Inside the finally only: a pad here would be cleanup alone.
  call i32 @puts(i8* getelementptr ([29 x i8], [29 x i8]* @text.outer, i32 0, i32 0))
  br label %finally
finally:
  call i32 @puts(i8* getelementptr ([13 x i8], [13 x i8]* @text.finally, i32 0, i32 0))
  ret void
finally.unwinding:
  ; No handler of this function takes it: run the finally, pass it on.
  call i32 @puts(i8* getelementptr ([13 x i8], [13 x i8]* @text.finally, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  br label %loop
loop:
  %kind = phi i64 [ 0, %0 ], [ %next, %next.kind ]
  invoke void @run(i64 %kind) to label %next.kind unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([8 x i8], [8 x i8]* @OSError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %slot = bitcast i8* %payload to i8**
  %type = load i8*, i8** %slot
  %is.os = icmp eq i8* %type, getelementptr ([8 x i8], [8 x i8]* @OSError, i32 0, i32 0)
  br i1 %is.os, label %except.os, label %resume
resume:
  call void @__ormix_reraise()
  unreachable
except.os:
  call i32 @puts(i8* getelementptr ([21 x i8], [21 x i8]* @text.main, i32 0, i32 0))
  br label %next.kind
next.kind:
  %next = add i64 %kind, 1
  %more = icmp ult i64 %next, 3
  br i1 %more, label %loop, label %done
done:
  ret i32 0
}
