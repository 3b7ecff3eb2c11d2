; check --pedantic notes a catch clause that a catch-all ahead of it in the
; same action chain shadows: one try whose `except:` comes before `except
; KeyError:`, and a right nested try (the inner try's catch-all ahead of the
; outer try's KeyError) make the same chain, so it is a note, never a
; finding: plain `check` is silent and the exit status stays 0, at -O0 and
; -O2.  The program runs right: both handlers print, and main returns 0.
;
; REQUIRES: ormix-trace
; RUN: %ormixcc %s -O0 -rdynamic -o %t.O0
; RUN: %expect-exit 0 %t.O0 2> /dev/null | FileCheck %s --check-prefix=OUT --match-full-lines
; OUT:      handled
; OUT-NEXT: handled
; OUT-EMPTY:
; RUN: %expect-exit 0 %ormix-trace check %t.O0 | FileCheck %s --check-prefix=PLAIN --match-full-lines
; PLAIN:      1 module checked, 0 findings
; PLAIN-EMPTY:
; RUN: %expect-exit 0 %ormix-trace check --pedantic %t.O0 | FileCheck %s --check-prefix=NOTES --match-full-lines
; NOTES:      note: {{.*}}: catch_all_first: action chain {{[0-9]+}}: catch clause &"KeyError" comes after a catch-all: the search stops at the catch-all for every exception, so none is caught through this clause (a nested try's inner catch-all ahead of the outer try's clauses makes the same chain)
; NOTES-NEXT: note: {{.*}}: nested: action chain {{[0-9]+}}: catch clause &"KeyError" comes after a catch-all: {{.*}}
; NOTES-NEXT: 1 module checked, 0 findings, 2 notes
; NOTES-EMPTY:
; RUN: %ormixcc %s -O2 -rdynamic -o %t.O2
; RUN: %expect-exit 0 %ormix-trace check %t.O2 | FileCheck %s --check-prefix=PLAIN --match-full-lines
; RUN: %expect-exit 0 %ormix-trace check --pedantic %t.O2 | FileCheck %s --check-prefix=NOTES --match-full-lines

$KeyError = comdat any
@KeyError = linkonce_odr constant [9 x i8] c"KeyError\00", comdat
@text = private unnamed_addr constant [9 x i8] c"handled\0A\00"
@Msg = private unnamed_addr constant [5 x i8] c"lost\00"
@File = private unnamed_addr constant [10 x i8] c"shadow.om\00"

define void @work() noinline {
  call void @ormix_throw(i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0),
                         i8* getelementptr ([5 x i8], [5 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([10 x i8], [10 x i8]* @File, i32 0, i32 0),
                         i32 1, i32 0, i64 0, i64 0, i64 0)
  unreachable
}

;   try: work()
;   except: print("handled")
;   except KeyError: ...           # never runs
define void @catch_all_first() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* null catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  call i32 (i8*, ...) @printf(i8* getelementptr ([9 x i8], [9 x i8]* @text, i32 0, i32 0))
  br label %done
done:
  ret void
}

;   try:
;       try: work()
;       except: print("handled")
;   except KeyError: print("handled")
define void @nested() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @work() to label %done unwind label %inner.pad
inner.pad:
  %lp = landingpad { i8*, i8* } catch i8* null catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
  call i32 (i8*, ...) @printf(i8* getelementptr ([9 x i8], [9 x i8]* @text, i32 0, i32 0))
  br label %done
done:
  ret void
}

define i32 @main() {
  call void @catch_all_first()
  call void @nested()
  ret i32 0
}
