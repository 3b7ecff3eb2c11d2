; The program whose exception tables the tables fuzzer corrupts: functions
; with the table shapes LLVM emits (a catch by type, several catches in one
; chain, a catch-all, a cleanup, cleanup and catch in one pad, nested pads,
; a type named by another module, a function without landing pads), built
; PIC and not, with the large code model, and with basic-block sections
; (lpStart tables in fragments).  It is linked, never run.

target datalayout = "e-m:e-p270:32:32-p271:32:32-p272:64:64-i64:64-f80:128-n8:16:32:64-S128"
target triple = "x86_64-pc-linux-gnu"

%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }

declare void @__ormix_raise(%ormix_exception*) noreturn
declare void @__ormix_reraise() noreturn
declare i32 @__ormix_personality(...)
declare void @work(i32)

$ValueError = comdat any
@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00", comdat
$KeyError = comdat any
@KeyError = linkonce_odr constant [9 x i8] c"KeyError\00", comdat
$IndexError = comdat any
@IndexError = linkonce_odr constant [11 x i8] c"IndexError\00", comdat
; Defined by the library the program links.
@ExternalError = external constant [14 x i8]

define void @raise(i32 %n) noinline {
  %exn = alloca %ormix_exception, align 8
  %name = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 0
  store i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0), i8** %name
  call void @__ormix_raise(%ormix_exception* %exn)
  unreachable
}

define void @catch_one(i32 %n) personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @raise(i32 %n) to label %ok unwind label %pad
ok:
  ret void
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  call void @work(i32 1)
  ret void
}

define void @catch_several(i32 %n) personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @raise(i32 %n) to label %next unwind label %pad
next:
  invoke void @work(i32 %n) to label %ok unwind label %other
ok:
  ret void
pad:
  %lp = landingpad { i8*, i8* }
      catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
      catch i8* getelementptr ([11 x i8], [11 x i8]* @IndexError, i32 0, i32 0)
      catch i8* getelementptr ([14 x i8], [14 x i8]* @ExternalError, i32 0, i32 0)
  call void @work(i32 2)
  ret void
other:
  %lp2 = landingpad { i8*, i8* } catch i8* null
  call void @work(i32 3)
  ret void
}

define void @cleanup_and_catch(i32 %n) personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @catch_one(i32 %n) to label %more unwind label %pad
more:
  invoke void @raise(i32 %n) to label %ok unwind label %cleanup
ok:
  ret void
pad:
  %lp = landingpad { i8*, i8* } cleanup
      catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  call void @work(i32 4)
  call void @__ormix_reraise()
  unreachable
cleanup:
  %lp2 = landingpad { i8*, i8* } cleanup
  call void @work(i32 5)
  call void @__ormix_reraise()
  unreachable
}

define void @nested(i32 %n) personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @raise(i32 %n) to label %ok unwind label %outer
ok:
  ret void
outer:
  %lp = landingpad { i8*, i8* } cleanup
      catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  invoke void @work(i32 6) to label %done unwind label %inner
done:
  ret void
inner:
  %lp2 = landingpad { i8*, i8* }
      catch i8* getelementptr ([11 x i8], [11 x i8]* @IndexError, i32 0, i32 0)
      catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  call void @work(i32 7)
  ret void
}

define void @no_pads(i32 %n) personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  call void @work(i32 %n)
  ret void
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  call void @catch_several(i32 0)
  call void @cleanup_and_catch(i32 1)
  call void @nested(i32 2)
  call void @no_pads(i32 3)
  ret i32 0
}
