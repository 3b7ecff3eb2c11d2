; A program built without PIC, for check-right.test: what it reads of other
; modules' data it reads from copies in its own .bss, which the loader fills
; (copy relocations).  It catches the ValueError that
; docs/codegen/type-identity-lib.ll raises, whose name that library defines
; and the program only declares (one definition, in the shared object: the
; type entry names the program's copy), and it writes to stderr, a copy of
; the C library's object, which libormix_support uses too.
@ValueError = external constant [11 x i8]
@stderr = external dso_local global i8*
@text = private unnamed_addr constant [17 x i8] c"main: caught %s\0A\00"

declare i32 @fprintf(i8*, i8*, ...)
declare void @lib_fail()

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @lib_fail() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %slot = bitcast i8* %payload to i8**
  %type = load i8*, i8** %slot
  %is.value = icmp eq i8* %type, getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  br i1 %is.value, label %caught, label %resume
resume:
  call void @__ormix_reraise()
  unreachable
caught:
  %err = load i8*, i8** @stderr
  call i32 (i8*, i8*, ...) @fprintf(i8* %err, i8* getelementptr ([17 x i8], [17 x i8]* @text, i32 0, i32 0), i8* %type)
  br label %done
done:
  ret i32 0
}
