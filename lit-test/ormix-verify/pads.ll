; The landing-pad checks of the IR verifier: wrong pads, each named with
; its function beside the line it is about, and right pads beside them that
; stay silent.  The same findings come from `ormix-trace check-ir`, from opt
; with the plugin, and from clang-14 -fpass-plugin at -O0 and -O2 (the pass
; runs at the pipeline's start, before the optimiser).
;
; REQUIRES: ormix-verify
; RUN: cat %S/../Inputs/prelude.ll %s > %t.ll
; RUN: %tool-exit 1 %ormix-trace check-ir %t.ll | FileCheck %s --check-prefixes=CHECK,COUNT --implicit-check-not=@right
; RUN: opt -load-pass-plugin=%ormix-verify-plugin -passes=ormix-verify -disable-output %t.ll 2>&1 \
; RUN:   | FileCheck %s --implicit-check-not=@right
; RUN: %{ormix_clang} -Wno-override-module -O0 -fpass-plugin=%ormix-verify-plugin -c %t.ll -o %t.O0.o 2>&1 \
; RUN:   | FileCheck %s --check-prefixes=CHECK,CLANG --implicit-check-not=@right
; RUN: %{ormix_clang} -Wno-override-module -O2 -fpass-plugin=%ormix-verify-plugin -c %t.ll -o %t.O2.o 2>&1 \
; RUN:   | FileCheck %s --check-prefixes=CHECK,CLANG --implicit-check-not=@right
; With -Werror the warnings stop the compile.
; RUN: not %{ormix_clang} -Wno-override-module -Werror -O2 -fpass-plugin=%ormix-verify-plugin -c %t.ll -o %t.O2.o

$KeyError = comdat any
@KeyError = linkonce_odr constant [9 x i8] c"KeyError\00", comdat
$ValueError = comdat any
@ValueError = linkonce_odr constant [11 x i8] c"ValueError\00", comdat
@msg = private unnamed_addr constant [4 x i8] c"bad\00"
@file = private unnamed_addr constant [8 x i8] c"pads.om\00"
@text = private unnamed_addr constant [9 x i8] c"handled\0A\00"

define void @work() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([4 x i8], [4 x i8]* @msg, i32 0, i32 0),
                         i8* getelementptr ([8 x i8], [8 x i8]* @file, i32 0, i32 0), i32 1, i32 0, i64 0, i64 0, i64 0)
  unreachable
}

; The arm compares with ValueError, which the pad does not list, and no
; path re-raises.
define void @foreign() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %slot = bitcast i8* %payload to i8**
  %type = load i8*, i8** %slot
  %is.value = icmp eq i8* %type, getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  br i1 %is.value, label %handler, label %done
; CHECK: @foreign: landing pad %pad: compares the type with @ValueError in %pad, which is not one of the pad's clauses (@KeyError): the search never stops at this frame for that type, so the arm runs only when such an exception is on its way to another frame's handler (or uncaught), and takes it from there; list the type among the pad's clauses (for a nested try, the clauses of every handler around the call, innermost first), or drop the arm (docs/codegen.md, section 2)
handler:
  call i32 (i8*, ...) @printf(i8* getelementptr ([9 x i8], [9 x i8]* @text, i32 0, i32 0))
  br label %done
done:
  ret void
}

declare void @llvm.memcpy.p0i8.p0i8.i64(i8*, i8*, i64, i1)

; The same, through a copy of the payload (a handler that calls out keeps
; one, as the guide's templates do).
define void @foreign_copy() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %copy = alloca %ormix_exception, align 8
  invoke void @work() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %dst = bitcast %ormix_exception* %copy to i8*
  call void @llvm.memcpy.p0i8.p0i8.i64(i8* align 8 %dst, i8* align 8 %payload, i64 64, i1 false)
  %slot = bitcast %ormix_exception* %copy to i8**
  %type = load i8*, i8** %slot
  %is.value = icmp eq i8* %type, getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  br i1 %is.value, label %handler, label %rest
; CHECK: @foreign_copy: landing pad %pad: compares the type with @ValueError in %pad, which is not one of the pad's clauses (@KeyError)
handler:
  call i32 (i8*, ...) @printf(i8* getelementptr ([9 x i8], [9 x i8]* @text, i32 0, i32 0))
  br label %done
rest:
  call void @__ormix_reraise()
  unreachable
done:
  ret void
}

; Right: the copy's type compared with the pad's own clause.
define void @right_copy() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %copy = alloca %ormix_exception, align 8
  invoke void @work() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %dst = bitcast %ormix_exception* %copy to i8*
  call void @llvm.memcpy.p0i8.p0i8.i64(i8* align 8 %dst, i8* align 8 %payload, i64 64, i1 false)
  %slot = bitcast %ormix_exception* %copy to i8**
  %type = load i8*, i8** %slot
  %is.key = icmp eq i8* %type, getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  br i1 %is.key, label %handler, label %rest
handler:
  call void @work()
  call i32 (i8*, ...) @printf(i8* getelementptr ([9 x i8], [9 x i8]* @text, i32 0, i32 0))
  br label %done
rest:
  call void @__ormix_reraise()
  unreachable
done:
  ret void
}

; The dispatch finds none of its clauses and returns.
define void @dropped() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %is.key = call i1 @ormix_is_a(i8* %payload, i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0))
  br i1 %is.key, label %handler, label %done
handler:
  call i32 (i8*, ...) @printf(i8* getelementptr ([9 x i8], [9 x i8]* @text, i32 0, i32 0))
  br label %done
done:
  ret void
; CHECK: @dropped: landing pad %pad: the path %pad -> %done returns without __ormix_reraise, for an exception that is not @KeyError: an exception that none of the pad's clauses names stops here although it is on its way to a handler in another frame, or uncaught: the program goes on as if it had been handled, that handler never runs and no report comes; end every path that handles none of the pad's clauses with `call void @__ormix_reraise()` (docs/codegen.md, sections 1 ("Dispatch in the pad") and 6)
}

; A finally that returns, with the debug location of its return.
define void @finally_returns() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) !dbg !4 {
  invoke void @work() to label %done unwind label %finally
finally:
  %lp = landingpad { i8*, i8* } cleanup
  call i32 (i8*, ...) @printf(i8* getelementptr ([9 x i8], [9 x i8]* @text, i32 0, i32 0))
  ret void, !dbg !7
; CHECK: @finally_returns: landing pad %finally: the path %finally returns (pads.om:7:3) without __ormix_reraise, for any exception (the pad has no catch clause): an exception
done:
  ret void
}

; LLVM's resume, in a cleanup pad and in a pad that only catches.
define void @resumed() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %next unwind label %cleanup
cleanup:
  %lp = landingpad { i8*, i8* } cleanup
  resume { i8*, i8* } %lp
; CHECK: @resumed: resume in %cleanup: LLVM's `resume` in a function whose personality is __ormix_personality: resume calls _Unwind_Resume behind the library's back
next:
  invoke void @work() to label %done unwind label %catch
catch:
  %lp.catch = landingpad { i8*, i8* } catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  resume { i8*, i8* } %lp.catch
; CHECK: @resumed: resume in %catch: LLVM's `resume`
done:
  ret void
}

; An exception specification: the pad is never entered.
define void @filtered() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } filter [1 x i8*] [i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)]
; CHECK: @filtered: landing pad %pad: a filter clause (an exception specification): the library does not take exception specifications: a search that reaches the filter ends the process with "__ormix_personality fatal: (typeInfoOffset >= 0) && "Filter clauses are not supported""; list catch clauses only (and `cleanup`), and check in the pad's code what the exception specification allows (README.md, "Exception tables")
  call void @__ormix_reraise()
  unreachable
done:
  ret void
}

; Right: the guide's dispatch, clause by clause, then __ormix_reraise.
define void @right_dispatch() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* }
          catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
          catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %slot = bitcast i8* %payload to i8**
  %type = load i8*, i8** %slot
  %is.key = icmp eq i8* %type, getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  br i1 %is.key, label %handler, label %not.key
not.key:
  %is.value = icmp ne i8* %type, getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  br i1 %is.value, label %resume, label %handler
resume:
  call void @__ormix_reraise()
  unreachable
handler:
  call i32 (i8*, ...) @printf(i8* getelementptr ([9 x i8], [9 x i8]* @text, i32 0, i32 0))
  br label %done
done:
  ret void
}

; Right: a front end's -O0 shape, the payload kept in a slot, and the type
; compared through the prelude's helper.
define void @right_slot() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %exn.slot = alloca i8*
  invoke void @work() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } cleanup catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  store i8* %payload, i8** %exn.slot
  br label %dispatch
dispatch:
  %p = load i8*, i8** %exn.slot
  %is.key = call i1 @ormix_is_a(i8* %p, i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0))
  br i1 %is.key, label %handler, label %finally
finally:
  call i32 (i8*, ...) @printf(i8* getelementptr ([9 x i8], [9 x i8]* @text, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
handler:
  br label %done
done:
  ret void
}

; Right: a catch-all that completes, one handler for both clauses without
; a dispatch (rethrow.ll's try.f), a pad that raises anew, one that ends the
; process.
define void @right_ends() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %a unwind label %catch.all
catch.all:
  %lp.all = landingpad { i8*, i8* } catch i8* null
  br label %a
a:
  invoke void @work() to label %b unwind label %both
both:
  %lp.both = landingpad { i8*, i8* }
          catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
          catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  br label %b
b:
  invoke void @work() to label %c unwind label %raises
raises:
  %lp.raises = landingpad { i8*, i8* } cleanup
  call void @ormix_throw(i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0),
                         i8* getelementptr ([4 x i8], [4 x i8]* @msg, i32 0, i32 0),
                         i8* getelementptr ([8 x i8], [8 x i8]* @file, i32 0, i32 0), i32 2, i32 0, i64 0, i64 0, i64 0)
  unreachable
c:
  invoke void @work() to label %done unwind label %exits
exits:
  %lp.exits = landingpad { i8*, i8* } cleanup
  call void @exit(i32 3)
  unreachable
done:
  ret void
}

; COUNT: 1 module checked, 7 findings
; CLANG: 7 warnings generated.

!llvm.dbg.cu = !{!0}
!llvm.module.flags = !{!3}
!0 = distinct !DICompileUnit(language: DW_LANG_C, file: !1, producer: "ormix", isOptimized: false, runtimeVersion: 0, emissionKind: LineTablesOnly)
!1 = !DIFile(filename: "pads.om", directory: "")
!3 = !{i32 2, !"Debug Info Version", i32 3}
!4 = distinct !DISubprogram(name: "finally_returns", scope: !1, file: !1, line: 5, type: !5, scopeLine: 5, spFlags: DISPFlagDefinition, unit: !0)
!5 = !DISubroutineType(types: !6)
!6 = !{}
!7 = !DILocation(line: 7, column: 3, scope: !4)
