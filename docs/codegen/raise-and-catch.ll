; raise-and-catch.ll - what every module declares, a raise with a payload
; filled on the stack, and a `try` with two `except` clauses.
;
;   def parse(line):                  raises ValueError("no '='", line, 14, 0)
;   def main():
;       now += 10
;       try: parse(3)
;       except KeyError: print("KeyError")
;       except ValueError as e: print(...)
target triple = "x86_64-pc-linux-gnu"

; The payload, 64 bytes: type (the address of its name), file, line,
; column (zero-based), function, message, three parameters.
%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }
%ormix_backtrace_item = type { i64, i64 }

declare void @__ormix_raise(%ormix_exception*) noreturn
declare void @__ormix_reraise() noreturn
declare i32 @__ormix_personality(...)
declare void @__ormix_terminate(%ormix_exception*, %ormix_backtrace_item*, i64) noreturn
@now = external global i64

; Type names: one definition in the whole process (see "Type identity").
$KeyError = comdat any
@KeyError = linkonce_odr constant [9 x i8] c"KeyError\00", comdat
$ValueError = comdat any
@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00", comdat

@file = private unnamed_addr constant [9 x i8] c"parse.om\00"
@fn.parse = private unnamed_addr constant [6 x i8] c"parse\00"
@msg = private unnamed_addr constant [7 x i8] c"no '='\00"
@fmt.key = private unnamed_addr constant [23 x i8] c"main: caught KeyError\0A\00"
@fmt.value = private unnamed_addr constant [40 x i8] c"main: caught %s: %s (line %ld) now=%ld\0A\00"

declare i32 @printf(i8*, ...)

define void @parse(i64 %line) noinline {
  %e = alloca %ormix_exception, align 8
  %name = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 0
  store i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0), i8** %name
  %file = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 1
  store i8* getelementptr ([9 x i8], [9 x i8]* @file, i32 0, i32 0), i8** %file
  %ln = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 2
  %ln32 = trunc i64 %line to i32
  store i32 %ln32, i32* %ln
  %col = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 3
  store i32 13, i32* %col
  %fn = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 4
  store i8* getelementptr ([6 x i8], [6 x i8]* @fn.parse, i32 0, i32 0), i8** %fn
  %message = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 5
  store i8* getelementptr ([7 x i8], [7 x i8]* @msg, i32 0, i32 0), i8** %message
  %p0 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 6, i32 0
  store i64 %line, i64* %p0
  %p1 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 6, i32 1
  store i64 14, i64* %p1
  %p2 = getelementptr %ormix_exception, %ormix_exception* %e, i32 0, i32 6, i32 2
  store i64 0, i64* %p2
  call void @__ormix_raise(%ormix_exception* %e)
  unreachable
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %t0 = load i64, i64* @now
  %t1 = add i64 %t0, 10
  store i64 %t1, i64* @now
  invoke void @parse(i64 3) to label %done unwind label %pad
pad:
  ; Every type this pad handles, in the order of the except clauses.
  %lp = landingpad { i8*, i8* }
          catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
          catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %exn = bitcast i8* %payload to %ormix_exception*
  %type.slot = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 0
  %type = load i8*, i8** %type.slot
  %is.key = icmp eq i8* %type, getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  br i1 %is.key, label %on.key, label %not.key
not.key:
  %is.value = icmp eq i8* %type, getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  br i1 %is.value, label %on.value, label %resume
resume:
  ; Entered for a type no clause names: pass it on.
  call void @__ormix_reraise()
  unreachable
on.key:
  call i32 (i8*, ...) @printf(i8* getelementptr ([23 x i8], [23 x i8]* @fmt.key, i32 0, i32 0))
  br label %done
on.value:
  %msg.slot = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 5
  %m = load i8*, i8** %msg.slot
  %line.slot = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 6, i32 0
  %l = load i64, i64* %line.slot
  %t = load i64, i64* @now
  call i32 (i8*, ...) @printf(i8* getelementptr ([40 x i8], [40 x i8]* @fmt.value, i32 0, i32 0),
                              i8* %type, i8* %m, i64 %l, i64 %t)
  br label %done
done:
  ret i32 0
}
