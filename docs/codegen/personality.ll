; personality.ll - name __ormix_personality on functions with landing
; pads only.
;
;   def main():
;       try: forward_named()               # -> work(), raises ValueError
;       except ValueError: ...
;       try: forward_plain()               # -> work()
;       except ValueError: ...
;
; forward_named and forward_plain are the same function without landing
; pads; only forward_named names the personality.  The unwinder calls the
; personality in its frame in both phases, and each call walks its table
; to find that no call site has a pad; forward_plain's frame costs
; nothing.
target triple = "x86_64-pc-linux-gnu"

%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }

declare void @__ormix_raise(%ormix_exception*) noreturn
declare void @__ormix_reraise() noreturn
declare i32 @__ormix_personality(...)
declare i32 @puts(i8*)

$ValueError = comdat any
@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00", comdat

@file = private unnamed_addr constant [15 x i8] c"personality.om\00"
@msg = private unnamed_addr constant [7 x i8] c"failed\00"
@exn.value = private constant %ormix_exception {
  i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
  i8* getelementptr ([15 x i8], [15 x i8]* @file, i32 0, i32 0), i32 2, i32 8, i8* null,
  i8* getelementptr ([7 x i8], [7 x i8]* @msg, i32 0, i32 0), [3 x i64] [i64 1, i64 0, i64 0] }

@text.named = private unnamed_addr constant [26 x i8] c"main: caught, named frame\00"
@text.plain = private unnamed_addr constant [26 x i8] c"main: caught, plain frame\00"

define void @work() noinline {
  call void @__ormix_raise(%ormix_exception* @exn.value)
  unreachable
}

; WRONG: a personality on a function without landing pads.
define void @forward_named() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  call void @work()
  ret void
}

define void @forward_plain() noinline {
  call void @work()
  ret void
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @forward_named() to label %second unwind label %pad.named
pad.named:
  %lp.named = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  call i32 @puts(i8* getelementptr ([26 x i8], [26 x i8]* @text.named, i32 0, i32 0))
  br label %second
second:
  invoke void @forward_plain() to label %done unwind label %pad.plain
pad.plain:
  %lp.plain = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  call i32 @puts(i8* getelementptr ([26 x i8], [26 x i8]* @text.plain, i32 0, i32 0))
  br label %done
done:
  ret i32 0
}
