; What a landing pad receives: the exception object in the first register
; and, in the second, the payload, 32 bytes into it (after the unwinder's
; header), with every field as the raiser wrote it, `function` included
; (the library never reads it, but carries it).  Both a cleanup pad on the
; way and the handler print all eight fields.
; RUN: %matrix --modes=basic --exit=0 --stdout=CHECK --any-stderr %s

@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@File = private unnamed_addr constant [10 x i8] c"fields.om\00"
@Function = private unnamed_addr constant [12 x i8] c"parse_entry\00"
@Msg = private unnamed_addr constant [11 x i8] c"bad header\00"
@Fmt = private unnamed_addr constant [94 x i8] c"%s: name=%s file=%s line=%d column=%d function=%s message=%s params=[%ld,%ld,%ld] offset=%ld\0A\00"
@Where.cleanup = private unnamed_addr constant [8 x i8] c"cleanup\00"
@Where.handler = private unnamed_addr constant [8 x i8] c"handler\00"

define void @print_fields(i8* %where, i8* %object, i8* %payload) noinline {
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
  %o = ptrtoint i8* %object to i64
  %p = ptrtoint i8* %payload to i64
  %offset = sub i64 %p, %o
  call i32 (i8*, ...) @printf(i8* getelementptr ([94 x i8], [94 x i8]* @Fmt, i32 0, i32 0),
                              i8* %where, i8* %name, i8* %file, i32 %line, i32 %column,
                              i8* %function, i8* %message, i64 %p0, i64 %p1, i64 %p2, i64 %offset)
  ret void
}

; A payload with a distinct value in every field.
define void @raise_all_fields() noinline {
  %exn = alloca %ormix_exception, align 8
  %f.name = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 0
  store i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0), i8** %f.name
  %f.file = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 1
  store i8* getelementptr ([10 x i8], [10 x i8]* @File, i32 0, i32 0), i8** %f.file
  %f.line = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 2
  store i32 -2147483648, i32* %f.line
  %f.column = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 3
  store i32 2147483647, i32* %f.column
  %f.function = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 4
  store i8* getelementptr ([12 x i8], [12 x i8]* @Function, i32 0, i32 0), i8** %f.function
  %f.message = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 5
  store i8* getelementptr ([11 x i8], [11 x i8]* @Msg, i32 0, i32 0), i8** %f.message
  %f.p0 = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 6, i32 0
  store i64 -9223372036854775808, i64* %f.p0
  %f.p1 = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 6, i32 1
  store i64 1311768467463790320, i64* %f.p1
  %f.p2 = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 6, i32 2
  store i64 9223372036854775807, i64* %f.p2
  call void @__ormix_raise(%ormix_exception* %exn)
  unreachable
}

define void @with_cleanup() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @raise_all_fields() to label %ok unwind label %lpad
ok:
  ret void
lpad:
  %lp = landingpad { i8*, i8* } cleanup
  %object = extractvalue { i8*, i8* } %lp, 0
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @print_fields(i8* getelementptr ([8 x i8], [8 x i8]* @Where.cleanup, i32 0, i32 0), i8* %object, i8* %payload)
  call void @__ormix_reraise()
  unreachable
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @with_cleanup() to label %ok unwind label %lpad
ok:
  ret i32 1
lpad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %object = extractvalue { i8*, i8* } %lp, 0
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @print_fields(i8* getelementptr ([8 x i8], [8 x i8]* @Where.handler, i32 0, i32 0), i8* %object, i8* %payload)
  ret i32 0
}

; CHECK:      cleanup: name=ValueError file=fields.om line=-2147483648 column=2147483647 function=parse_entry message=bad header params=[-9223372036854775808,1311768467463790320,9223372036854775807] offset=32
; CHECK-NEXT: handler: name=ValueError file=fields.om line=-2147483648 column=2147483647 function=parse_entry message=bad header params=[-9223372036854775808,1311768467463790320,9223372036854775807] offset=32
; CHECK-EMPTY:
