; ormix-trace on one program in every code model and with basic-block
; sections: a ValueError raised two frames below main passes a cleanup pad in
; `middle` and is caught by main's second clause (the first names KeyError).
; The annotated trace names every function, landing pad, table and type; no
; address of the run is left in it, so two runs of a build print the same
; trace.  The program's stdin, stdout and exit status pass through: it exits
; with the digit it reads.  Offsets, and the sizes of the type entries,
; differ between the builds; with basic-block sections each landing pad sits
; in a fragment of its own, which the table names in lpStart.
;
; The code models both targets have are here (PIE, no PIC, large without
; PIC); x86-64's medium and PIE large code models and the split layouts are
; code-models.x86_64.test's.
;
; REQUIRES: ormix-trace
; RUN: %ormixcc %s -o %t.pie -O2
; RUN: echo 3 | %expect-exit 3 %ormix-trace -- %t.pie > %t.pie.out 2> %t.pie.err
; RUN: FileCheck %s --check-prefix=OUT --match-full-lines < %t.pie.out
; RUN: FileCheck %s --check-prefix=ERR --match-full-lines -D#SIZE=%{type_entry_size} -DPAD_MIDDLE=middle -DPAD_MAIN=main < %t.pie.err
; RUN: echo 3 | %expect-exit 3 %ormix-trace -- %t.pie > /dev/null 2> %t.pie.again
; RUN: diff %t.pie.err %t.pie.again
; RUN: %ormix-trace lsda --check %t.pie | FileCheck %s --check-prefix=TABLES
;
; RUN: %ormixcc %s -o %t.nopic -O2 -fno-pic -no-pie
; RUN: echo 3 | %expect-exit 3 %ormix-trace -- %t.nopic > %t.nopic.out 2> %t.nopic.err
; RUN: FileCheck %s --check-prefix=OUT --match-full-lines < %t.nopic.out
; RUN: FileCheck %s --check-prefix=ERR --match-full-lines -D#SIZE=%{type_entry_size} -DPAD_MIDDLE=middle -DPAD_MAIN=main < %t.nopic.err
; RUN: %ormix-trace lsda --check %t.nopic | FileCheck %s --check-prefix=TABLES
;
; RUN: %ormixcc %s -o %t.abs -O2 -fno-pic -no-pie -mcmodel=large
; RUN: echo 3 | %expect-exit 3 %ormix-trace -- %t.abs > %t.abs.out 2> %t.abs.err
; RUN: FileCheck %s --check-prefix=OUT --match-full-lines < %t.abs.out
; RUN: FileCheck %s --check-prefix=ERR --match-full-lines -D#SIZE=8 -DPAD_MIDDLE=middle -DPAD_MAIN=main < %t.abs.err
; RUN: %ormix-trace lsda --check %t.abs | FileCheck %s --check-prefix=TABLES

@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@KeyError = private unnamed_addr constant [9 x i8] c"KeyError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [10 x i8] c"models.om\00"
@Fmt.cleanup = private unnamed_addr constant [19 x i8] c"cleanup in middle\0A\00"

declare i32 @getchar()

define void @thrower() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([10 x i8], [10 x i8]* @File, i32 0, i32 0),
                         i32 7, i32 2, i64 -1, i64 0, i64 42)
  unreachable
}

define void @middle() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @thrower() to label %ok unwind label %cleanup
ok:
  ret void
cleanup:
  %lp = landingpad { i8*, i8* } cleanup
  call i32 (i8*, ...) @printf(i8* getelementptr ([19 x i8], [19 x i8]* @Fmt.cleanup, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
}

; The exit status: the digit on stdin.
define i32 @read_status() noinline {
  %c = call i32 @getchar()
  %status = sub i32 %c, 48
  ret i32 %status
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @middle() to label %ok unwind label %lpad
ok:
  ret i32 99
lpad:
  %lp = landingpad { i8*, i8* }
      catch i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0)
      catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  %status = call i32 @read_status()
  ret i32 %status
}

; OUT:      cleanup in middle
; OUT-NEXT: caught ValueError: bad data (-1, 0, 42)
; OUT-EMPTY:

; TABLES: 2 exception tables, 0 unusable

; main in three fragments: the invoke, the normal return, the landing pad.
; Each has its header and its own records; the chain and the types are
; shared.
; SPLIT:      main:LSDA: exception table of main, in 3 fragments
; SPLIT-NEXT:   fragment main [main, main+{{0x[0-9a-f]+}})
; SPLIT-NEXT:     lpStartEncoding=0x10 (pcrel absptr) lpStart=main.__part.2
; SPLIT-NEXT:     ttypeEncoding=0x9b (indirect pcrel sdata4) classInfo=main:LSDA+[[CI:0x[0-9a-f]+]]
; SPLIT-NEXT:     callSiteEncoding=0x01 (uleb128) callSiteTableLength={{[0-9]+}}
; SPLIT-NEXT:     call site 1: [main+{{0x[0-9a-f]+}}, main+{{0x[0-9a-f]+}}) landingPad=main.__part.2+{{0x[0-9a-f]+}} actionValue=[[AV:[0-9]+]]
; SPLIT-NEXT:   fragment main.__part.1 [main.__part.1, main.__part.1+{{0x[0-9a-f]+}})
; SPLIT-NEXT:     lpStartEncoding=0x10 (pcrel absptr) lpStart=main.__part.2
; SPLIT-NEXT:     ttypeEncoding=0x9b (indirect pcrel sdata4) classInfo=main:LSDA+[[CI]]
; SPLIT-NEXT:     callSiteEncoding=0x01 (uleb128) callSiteTableLength={{[0-9]+}}
; SPLIT-NEXT:   fragment main.__part.2 [main.__part.2, main.__part.2+{{0x[0-9a-f]+}})
; SPLIT-NEXT:     lpStartEncoding=0x10 (pcrel absptr) lpStart=main.__part.2
; SPLIT-NEXT:     ttypeEncoding=0x9b (indirect pcrel sdata4) classInfo=main:LSDA+[[CI]]
; SPLIT-NEXT:     callSiteEncoding=0x01 (uleb128) callSiteTableLength={{[0-9]+}}
; SPLIT-NEXT:     call site 1: [main.__part.2, main.__part.2+{{0x[0-9a-f]+}}) no landing pad actionValue=0
; SPLIT-NEXT:   action [[AV]] at main:LSDA+{{0x[0-9a-f]+}}: catch type 2 &"KeyError" -> catch type 1 &"ValueError"
; SPLIT-NEXT:   type 1 at main:LSDA+{{0x[0-9a-f]+}}: &"ValueError"
; SPLIT-NEXT:   type 2 at main:LSDA+{{0x[0-9a-f]+}}: &"KeyError"
; SPLIT-EMPTY:

; ERR:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[-1,0,42])
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ:libormix_support\.so[.0-9]*!.+]], context=[stack])
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=middle:LSDA
; ERR-NEXT: __ormix_personality: => pc=middle+[[PC_MIDDLE:0x[0-9a-f]+]] (middle+[[PC_MIDDLE]])
; ERR-NEXT: __ormix_personality: call site (start=middle+[[START_MIDDLE:0x[0-9a-f]+]], len={{[0-9]+}}, landingPad=[[PAD_MIDDLE]]+[[LP_MIDDLE:0x[0-9a-f]+]], actionValue=0)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: => handler not found
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context=[stack])
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=main:LSDA
; ERR-NEXT: __ormix_personality: => pc=main+[[PC_MAIN:0x[0-9a-f]+]] (main+[[PC_MAIN]])
; ERR-NEXT: __ormix_personality: classInfo=main:LSDA+[[CLASSINFO:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: call site (start=main+[[START_MAIN:0x[0-9a-f]+]], len={{[0-9]+}}, landingPad=[[PAD_MAIN]]+[[LP_MAIN:0x[0-9a-f]+]], actionValue=[[AV:[0-9]+]])
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry=main:LSDA+[[ACTION:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x2 actionOffset=[[NEXT:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=main:LSDA+[[ENTRY2:0x[0-9a-f]+]] typeInfoPtr=&"KeyError"
; ERR-NEXT: __ormix_personality: typeInfo=KeyError
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=main:LSDA+[[CLASSINFO]] typeInfoPtr=&"ValueError"
; ERR-NEXT: __ormix_personality: typeInfo=ValueError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => handler found

; Cleanup phase: middle's pad runs and resumes, main's pad is the handler.
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup; class=4f524d584f524d58; object=[[OBJ]], context=[stack])
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=middle:LSDA
; ERR-NEXT: __ormix_personality: => pc=middle+[[PC_MIDDLE]] (middle+[[PC_MIDDLE]])
; ERR-NEXT: __ormix_personality: call site (start=middle+[[START_MIDDLE]], len={{[0-9]+}}, landingPad=[[PAD_MIDDLE]]+[[LP_MIDDLE]], actionValue=0)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: => jumping to landing pad
; ERR-NEXT: __ormix_reraise: ===> resume
; The unwinding goes on from the pad's call of __ormix_reraise, which no
; record with a landing pad covers.
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup; class=4f524d584f524d58; object=[[OBJ]], context=[stack])
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[PAD_MIDDLE]]:LSDA
; ERR-NEXT: __ormix_personality: => pc=[[PAD_MIDDLE]]+[[PC_PAD:0x[0-9a-f]+]] ([[PAD_MIDDLE]]+[[PC_PAD]])
; ERR:      __ormix_personality: no landing pad, skipping
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=[[OBJ]], context=[stack])
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=main:LSDA
; ERR-NEXT: __ormix_personality: => pc=main+[[PC_MAIN]] (main+[[PC_MAIN]])
; ERR-NEXT: __ormix_personality: classInfo=main:LSDA+[[CLASSINFO]]
; ERR-NEXT: __ormix_personality: call site (start=main+[[START_MAIN]], len={{[0-9]+}}, landingPad=[[PAD_MAIN]]+[[LP_MAIN]], actionValue=[[AV]])
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry=main:LSDA+[[ACTION]]
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x2 actionOffset=[[NEXT]]
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=main:LSDA+[[ENTRY2]] typeInfoPtr=&"KeyError"
; ERR-NEXT: __ormix_personality: typeInfo=KeyError
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=main:LSDA+[[CLASSINFO]] typeInfoPtr=&"ValueError"
; ERR-NEXT: __ormix_personality: typeInfo=ValueError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => jumping to landing pad
; ERR-EMPTY:
