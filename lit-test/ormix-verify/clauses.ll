; A catch-all ahead of a specific clause in one pad.  One try whose
; `except:` comes before `except KeyError:` (the KeyError arm is dead) and
; a right nested try (the inner try's catch-all ahead of the outer try's
; KeyError, as the guide's rule lists them) give the same clauses and the
; same dispatch, so the verifier names the shape only with --pedantic
; (opt: ormix-verify<pedantic>), as a note, which does not change the exit
; status.
;
; REQUIRES: ormix-verify
; RUN: cat %S/../Inputs/prelude.ll %s > %t.ll
; RUN: %tool-exit 0 %ormix-trace check-ir %t.ll | FileCheck %s --check-prefix=PLAIN --match-full-lines
; PLAIN: 1 module checked, 0 findings
; RUN: %tool-exit 0 %ormix-trace check-ir --pedantic %t.ll | FileCheck %s --check-prefixes=CHECK,COUNT
; RUN: opt -load-pass-plugin=%ormix-verify-plugin -passes=ormix-verify -disable-output %t.ll 2>&1 \
; RUN:   | FileCheck %s --check-prefix=QUIET --allow-empty
; QUIET-NOT: ormix-verify
; RUN: opt -load-pass-plugin=%ormix-verify-plugin -passes='ormix-verify<pedantic>' -disable-output %t.ll 2>&1 \
; RUN:   | FileCheck %s --check-prefix=CHECK

$KeyError = comdat any
@KeyError = linkonce_odr constant [9 x i8] c"KeyError\00", comdat
@text = private unnamed_addr constant [9 x i8] c"handled\0A\00"

declare void @work()

;   try: work()
;   except: print("handled")
;   except KeyError: ...           # never runs
define void @catch_all_first() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* null catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
; CHECK: note: {{.*}}@catch_all_first: landing pad %pad: the clause @KeyError comes after a catch-all (catch i8* null): the search stops at the catch-all for every exception, so this clause's arm never runs from this pad; that is right when the catch-all is an inner try's and this clause an outer try's; put a try's catch-all after its other clauses (docs/codegen.md, sections 1 ("Clauses") and 2)
  call i32 (i8*, ...) @printf(i8* getelementptr ([9 x i8], [9 x i8]* @text, i32 0, i32 0))
  br label %done
done:
  ret void
}

;   try:
;       try: work()
;       except: print("handled")
;       work()
;   except KeyError: print("handled")
define void @nested() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %inner.done unwind label %inner.pad
inner.pad:
  %lp = landingpad { i8*, i8* } catch i8* null catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
; CHECK: note: {{.*}}@nested: landing pad %inner.pad: the clause @KeyError comes after a catch-all (catch i8* null)
  call i32 (i8*, ...) @printf(i8* getelementptr ([9 x i8], [9 x i8]* @text, i32 0, i32 0))
  br label %inner.done
inner.done:
  invoke void @work() to label %done unwind label %outer.pad
outer.pad:
  %lp.outer = landingpad { i8*, i8* } catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp.outer, 1
  %is.key = call i1 @ormix_is_a(i8* %payload, i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0))
  br i1 %is.key, label %except.key, label %resume
resume:
  call void @__ormix_reraise()
  unreachable
except.key:
  call i32 (i8*, ...) @printf(i8* getelementptr ([9 x i8], [9 x i8]* @text, i32 0, i32 0))
  br label %done
done:
  ret void
}

; COUNT: 1 module checked, 0 findings, 2 notes
