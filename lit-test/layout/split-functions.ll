; Functions whose code LLVM lays out in several sections: with
; -basic-block-sections=all every block is a fragment of its own, and with
; -split-machine-functions the blocks that the profile below makes cold
; (the landing pads) go to .text.split.<function>.  Each fragment has its
; own FDE and exception-table header, all naming an lpStart (the fragment
; that holds the landing pads: pcrel in PIC code, absolute in static code);
; call-site starts stay relative to the fragment's own region start, and the
; fragments share one action and type table.
;
; relay calls @thrower twice: first with a plain call (a record without
; landing pad, in the first fragment, which the other fragments' headers
; follow in the table), then with an invoke into a cleanup pad.  main
; catches ValueError by type.  Three runs of each build:
;   (none)    ValueError from the invoke: relay's cleanup runs, main catches;
;   plain     ValueError from the plain call: relay's frame ends at its
;             record without landing pad, main catches;
;   uncaught  KeyError from the invoke: nobody catches; the forced unwinding
;             enters relay's pad and main's (which passes it on), and the
;             report follows.
; Each build first checks, in the assembly llc wrote, that relay really is
; split that way: its landing pad in another section than its calls, and
; every header's lpStart naming that section.
;
; The split layouts (tools/matrix): basic-block sections, PIC and static,
; -O0 and -O2; machine-function splitting, PIC at -O0 and -O2, static at
; -O2.  At -O2 the profile's branch weights make the pads cold by the
; default cutoff; at -O0, where llc gives every successor of the invoke half
; the weight, the mode's count threshold does; the block after the invoke
; goes with them.
;
; LLVM 14 builds neither layout right for aarch64 (tools/matrix says why),
; so the test is the x86-64 run's.
; UNSUPPORTED: aarch64
; RUN: %matrix --modes=split-layouts --link-flags=-rdynamic --asm={LAYOUT},{RELOC} %s \
; RUN:   --run= --exit=0 --stdout=OUT --stderr=ERR \
; RUN:   --run=plain --exit=0 --stdout=OUT-PLAIN --stderr=ERR-PLAIN \
; RUN:   --run=uncaught --exit=1 --output=UNCAUGHT

@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@KeyError = private unnamed_addr constant [9 x i8] c"KeyError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [9 x i8] c"split.om\00"
@Fmt.cleanup = private unnamed_addr constant [15 x i8] c"relay: cleanup\00"
@Fmt.unset = private unnamed_addr constant [13 x i8] c"where: unset\00"
@Fmt.ok = private unnamed_addr constant [13 x i8] c"no exception\00"

declare i32 @puts(i8*)

; Which call of relay raises (1: the plain call, 2: the invoke), and what.
; After each invoke a block that never runs (@where is always set), and
; that the profile makes cold: the split functions put it in front of their
; landing pads.  LLVM 14's machine-function splitter would otherwise leave a
; pad that is the first block of the cold section at lpStart + 0, and a
; landing pad of 0 is none at all.
@where = global i32 0
@type = global i8* null

define void @thrower(i32 %at) noinline {
  %w = load volatile i32, i32* @where
  %hit = icmp eq i32 %w, %at
  br i1 %hit, label %throw, label %done
throw:
  %t = load volatile i8*, i8** @type
  call void @ormix_throw(i8* %t,
                         i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @File, i32 0, i32 0),
                         i32 3, i32 1, i64 1, i64 2, i64 3)
  unreachable
done:
  ret void
}

define void @relay() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) !prof !100 {
  call void @thrower(i32 1)
  invoke void @thrower(i32 2) to label %ok unwind label %lpad, !prof !101
ok:
  %w = load volatile i32, i32* @where
  %unset = icmp eq i32 %w, 0
  br i1 %unset, label %report, label %done, !prof !102
report:
  call i32 @puts(i8* getelementptr ([13 x i8], [13 x i8]* @Fmt.unset, i32 0, i32 0))
  br label %done
done:
  ret void
lpad:
  %lp = landingpad { i8*, i8* } cleanup
  call i32 @puts(i8* getelementptr ([15 x i8], [15 x i8]* @Fmt.cleanup, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
}

; The last argument's first letter says which run this is: 'p' (plain) or
; 'u' (uncaught); without arguments it is the program's path.  No branch:
; main's invoke stays in its first block.
define i32 @main(i32 %argc, i8** %argv) personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) !prof !100 {
  %last = add i32 %argc, -1
  %last.idx = sext i32 %last to i64
  %arg.slot = getelementptr i8*, i8** %argv, i64 %last.idx
  %arg = load i8*, i8** %arg.slot
  %m = load i8, i8* %arg
  %plain = icmp eq i8 %m, 112
  %at = select i1 %plain, i32 1, i32 2
  store volatile i32 %at, i32* @where
  %uncaught = icmp eq i8 %m, 117
  %t = select i1 %uncaught, i8* getelementptr ([9 x i8], [9 x i8]* @KeyError, i32 0, i32 0),
                            i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  store volatile i8* %t, i8** @type
  invoke void @relay() to label %ok unwind label %lpad, !prof !101
ok:
  %w = load volatile i32, i32* @where
  %unset = icmp eq i32 %w, 0
  br i1 %unset, label %report, label %done, !prof !102
report:
  call i32 @puts(i8* getelementptr ([13 x i8], [13 x i8]* @Fmt.unset, i32 0, i32 0))
  br label %done
done:
  call i32 @puts(i8* getelementptr ([13 x i8], [13 x i8]* @Fmt.ok, i32 0, i32 0))
  ret i32 1
lpad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %is = call i1 @ormix_is_a(i8* %payload, i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0))
  br i1 %is, label %caught, label %pass
caught:
  call void @ormix_print_caught(i8* %payload)
  ret i32 0
pass:
  call void @__ormix_reraise()
  unreachable
}

; The profile: relay and main run 1000 times, and no call ever unwinds.
!100 = !{!"function_entry_count", i64 1000}
!101 = !{!"branch_weights", i32 1000, i32 0}
!102 = !{!"branch_weights", i32 0, i32 1000}
!llvm.module.flags = !{!0}
!0 = !{i32 1, !"ProfileSummary", !1}
!1 = !{!2, !3, !4, !5, !6, !7, !8, !9}
!2 = !{!"ProfileFormat", !"InstrProf"}
!3 = !{!"TotalCount", i64 10000}
!4 = !{!"MaxCount", i64 1000}
!5 = !{!"MaxInternalCount", i64 1000}
!6 = !{!"MaxFunctionCount", i64 1000}
!7 = !{!"NumCounts", i64 3}
!8 = !{!"NumFunctions", i64 3}
!9 = !{!"DetailedSummary", !10}
!10 = !{!11, !12, !13}
!11 = !{i32 10000, i64 1000, i32 1}
!12 = !{i32 999000, i64 1000, i32 1}
!13 = !{i32 999999, i64 1, i32 2}

; ---- the layout ----
; relay's calls lie in its first fragment; its landing pad, in a section of
; its own, starts the fragment PAD that every header's lpStart names.
; BBS-LABEL: relay:
; BBS:       .cfi_lsda {{[0-9]+}}, .Lexception[[#]]
; BBS:       {{callq|bl}} thrower
; BBS:       {{callq|bl}} thrower
; BBS:       .cfi_endproc
; BBS:       .section .text.{{(hot.)?}}relay,"ax",@progbits,unique,[[#]]
; BBS:       [[PAD:relay.__part.[0-9]+]]: {{#|//}} %lpad
; BBS-NEXT:  .cfi_startproc
; BBS:       .cfi_lsda {{[0-9]+}}, .Lexception[[#]]
; BBS:       .cfi_endproc
; MFS-LABEL: relay:
; MFS:       .cfi_lsda {{[0-9]+}}, .Lexception[[#]]
; MFS:       {{callq|bl}} thrower
; MFS:       {{callq|bl}} thrower
; MFS:       .cfi_endproc
; MFS:       .section .text.split.relay,"ax",@progbits
; MFS-NEXT:  [[PAD:relay.cold]]: {{#|//}} %{{ok|report}}
; MFS-NEXT:  .cfi_startproc
; MFS:       .cfi_lsda {{[0-9]+}}, .Lexception[[#]]
; MFS-NOT:   .section
; MFS:       {{#|//}} %lpad
; MFS:       .cfi_endproc
; The headers: an lpStart in each, pcrel (0x10) or absolute (0x00).
; PCREL:      .section .gcc_except_table
; PCREL:      .byte 16 {{#|//}} @LPStart Encoding = pcrel
; PCREL-NEXT: [[REF:.Ltmp[0-9]+]]:
; PCREL-NEXT: {{.quad|.xword}} [[PAD]]-[[REF]]
; PCREL:      .byte 16 {{#|//}} @LPStart Encoding = pcrel
; PCREL-NEXT: [[REF:.Ltmp[0-9]+]]:
; PCREL-NEXT: {{.quad|.xword}} [[PAD]]-[[REF]]
; ABS:        .section .gcc_except_table
; ABS:        .byte 0 {{#|//}} @LPStart Encoding = absptr
; ABS-NEXT:   {{.quad|.xword}} [[PAD]]
; ABS:        .byte 0 {{#|//}} @LPStart Encoding = absptr
; ABS-NEXT:   {{.quad|.xword}} [[PAD]]

; ---- the cleanup, then the catch by type ----
; OUT:      relay: cleanup
; OUT-NEXT: caught ValueError: bad data (1, 2, 3)
; OUT-EMPTY:

; relay's first fragment: the plain call's record has no landing pad and
; does not cover the pc; the invoke's does, with a pad counted from lpStart.
; ERR:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ:0x[0-9a-f]+]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_RELAY:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_RELAY:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; ERR-NEXT: __ormix_personality: call site (start=+(nil), len={{[0-9]+}}, landingPad=+(nil), actionValue=0)
; ERR-NEXT: __ormix_personality: no landing pad, skipping
; ERR-NEXT: __ormix_personality: call site (start=+0x{{[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+0x{{[0-9a-f]+}}, actionValue=0)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: => handler not found
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_MAIN:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_MAIN:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; ERR-NEXT: __ormix_personality: classInfo=[[CI:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: call site (start=+0x{{[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+0x{{[0-9a-f]+}}, actionValue=1)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=[[CI]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=ValueError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => handler found
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_RELAY]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_RELAY]]
; ERR-NEXT: __ormix_personality: call site (start=+(nil), len={{[0-9]+}}, landingPad=+(nil), actionValue=0)
; ERR-NEXT: __ormix_personality: no landing pad, skipping
; ERR-NEXT: __ormix_personality: call site (start=+0x{{[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+0x{{[0-9a-f]+}}, actionValue=0)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: => jumping to landing pad
; ERR-NEXT: __ormix_reraise: ===> resume
; The unwinding resumes in relay's pad fragment: another header, whose one
; record (the call to __ormix_reraise) has no landing pad.
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: call site (start=+(nil), len={{[0-9]+}}, landingPad=+(nil), actionValue=0)
; ERR-NEXT: __ormix_personality: no landing pad, skipping
; ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=[[LSDA_MAIN]]
; ERR-NEXT: __ormix_personality: => pc=[[PC_MAIN]]
; ERR-NEXT: __ormix_personality: classInfo=[[CI]]
; ERR-NEXT: __ormix_personality: call site (start=+0x{{[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+0x{{[0-9a-f]+}}, actionValue=1)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=[[CI]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfo=ValueError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => jumping to landing pad
; ERR-EMPTY:

; ---- the raise from the plain call ----
; OUT-PLAIN:      caught ValueError: bad data (1, 2, 3)
; OUT-PLAIN-EMPTY:

; The pc lies in the first record of relay's first fragment, which has no
; landing pad: that decides the frame, in both phases.  The records that
; follow it in the table (the invoke's, and the other fragments' headers
; and records) are not read.
; ERR-PLAIN:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
; ERR-PLAIN-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ:0x[0-9a-f]+]], context={{0x[0-9a-f]+}})
; ERR-PLAIN-NEXT: __ormix_personality: => exception name=ValueError
; ERR-PLAIN-NEXT: __ormix_personality: lsda=[[LSDA_RELAY:0x[0-9a-f]+]]
; ERR-PLAIN-NEXT: __ormix_personality: => pc=[[PC_RELAY:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; ERR-PLAIN-NEXT: __ormix_personality: call site (start=+(nil), len={{[0-9]+}}, landingPad=+(nil), actionValue=0)
; ERR-PLAIN-NEXT: __ormix_personality: no landing pad, skipping
; ERR-PLAIN-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-PLAIN-NEXT: __ormix_personality: => exception name=ValueError
; ERR-PLAIN-NEXT: __ormix_personality: lsda=[[LSDA_MAIN:0x[0-9a-f]+]]
; ERR-PLAIN-NEXT: __ormix_personality: => pc=[[PC_MAIN:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; ERR-PLAIN-NEXT: __ormix_personality: classInfo=[[CI:0x[0-9a-f]+]]
; ERR-PLAIN-NEXT: __ormix_personality: call site (start=+0x{{[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+0x{{[0-9a-f]+}}, actionValue=1)
; ERR-PLAIN-NEXT: __ormix_personality: => call site matches pc
; ERR-PLAIN-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-PLAIN-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-PLAIN-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=[[CI]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-PLAIN-NEXT: __ormix_personality: typeInfo=ValueError
; ERR-PLAIN-NEXT: __ormix_personality: matching action found
; ERR-PLAIN-NEXT: __ormix_personality: => handler found
; ERR-PLAIN-NEXT: __ormix_personality: ===> entry (actions = cleanup; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-PLAIN-NEXT: __ormix_personality: => exception name=ValueError
; ERR-PLAIN-NEXT: __ormix_personality: lsda=[[LSDA_RELAY]]
; ERR-PLAIN-NEXT: __ormix_personality: => pc=[[PC_RELAY]]
; ERR-PLAIN-NEXT: __ormix_personality: call site (start=+(nil), len={{[0-9]+}}, landingPad=+(nil), actionValue=0)
; ERR-PLAIN-NEXT: __ormix_personality: no landing pad, skipping
; ERR-PLAIN-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; ERR-PLAIN-NEXT: __ormix_personality: => exception name=ValueError
; ERR-PLAIN-NEXT: __ormix_personality: lsda=[[LSDA_MAIN]]
; ERR-PLAIN-NEXT: __ormix_personality: => pc=[[PC_MAIN]]
; ERR-PLAIN-NEXT: __ormix_personality: classInfo=[[CI]]
; ERR-PLAIN-NEXT: __ormix_personality: call site (start=+0x{{[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+0x{{[0-9a-f]+}}, actionValue=1)
; ERR-PLAIN-NEXT: __ormix_personality: => call site matches pc
; ERR-PLAIN-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; ERR-PLAIN-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-PLAIN-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=[[CI]] typeInfoPtr={{0x[0-9a-f]+}}
; ERR-PLAIN-NEXT: __ormix_personality: typeInfo=ValueError
; ERR-PLAIN-NEXT: __ormix_personality: matching action found
; ERR-PLAIN-NEXT: __ormix_personality: => jumping to landing pad
; ERR-PLAIN-EMPTY:

; ---- nobody catches ----
; The stderr trace, then stdout.  Search: relay has a cleanup only, main's
; clause names another type.
; UNCAUGHT:      __ormix_raise: ===> raise (name=KeyError, msg=bad data, params=[1,2,3])
; UNCAUGHT-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ:0x[0-9a-f]+]], context={{0x[0-9a-f]+}})
; UNCAUGHT-NEXT: __ormix_personality: => exception name=KeyError
; UNCAUGHT-NEXT: __ormix_personality: lsda=[[LSDA_RELAY:0x[0-9a-f]+]]
; UNCAUGHT-NEXT: __ormix_personality: => pc=[[PC_RELAY:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; UNCAUGHT-NEXT: __ormix_personality: call site (start=+(nil), len={{[0-9]+}}, landingPad=+(nil), actionValue=0)
; UNCAUGHT-NEXT: __ormix_personality: no landing pad, skipping
; UNCAUGHT-NEXT: __ormix_personality: call site (start=+0x{{[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+0x{{[0-9a-f]+}}, actionValue=0)
; UNCAUGHT-NEXT: __ormix_personality: => call site matches pc
; UNCAUGHT-NEXT: __ormix_personality: => handler not found
; UNCAUGHT-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; UNCAUGHT-NEXT: __ormix_personality: => exception name=KeyError
; UNCAUGHT-NEXT: __ormix_personality: lsda=[[LSDA_MAIN:0x[0-9a-f]+]]
; UNCAUGHT-NEXT: __ormix_personality: => pc=[[PC_MAIN:0x[0-9a-f]+ \(0x[0-9a-f]+\+0x[0-9a-f]+\)]]
; UNCAUGHT-NEXT: __ormix_personality: classInfo=[[CI:0x[0-9a-f]+]]
; UNCAUGHT-NEXT: __ormix_personality: call site (start=+0x{{[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+0x{{[0-9a-f]+}}, actionValue=1)
; UNCAUGHT-NEXT: __ormix_personality: => call site matches pc
; UNCAUGHT-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; UNCAUGHT-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; UNCAUGHT-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=[[CI]] typeInfoPtr={{0x[0-9a-f]+}}
; UNCAUGHT-NEXT: __ormix_personality: typeInfo=ValueError
; UNCAUGHT-NEXT: __ormix_personality: => handler not found
; Forced unwinding: __ormix_raise, ormix_throw, thrower, then relay, whose
; pad runs and resumes from its own fragment.
; UNCAUGHT-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O0:0x[0-9a-f]+]])
; UNCAUGHT-NEXT: __ormix_uncaught_exception: continue
; UNCAUGHT-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O1:0x[0-9a-f]+]])
; UNCAUGHT-NEXT: __ormix_uncaught_exception: continue
; UNCAUGHT-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O2:0x[0-9a-f]+]])
; UNCAUGHT-NEXT: __ormix_uncaught_exception: continue
; UNCAUGHT-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O3:0x[0-9a-f]+]])
; UNCAUGHT-NEXT: __ormix_uncaught_exception: continue
; UNCAUGHT-NEXT: __ormix_personality: ===> entry (actions = cleanup force-unwind; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; UNCAUGHT-NEXT: __ormix_personality: => exception name=KeyError
; UNCAUGHT-NEXT: __ormix_personality: lsda=[[LSDA_RELAY]]
; UNCAUGHT-NEXT: __ormix_personality: => pc=[[PC_RELAY]]
; UNCAUGHT-NEXT: __ormix_personality: call site (start=+(nil), len={{[0-9]+}}, landingPad=+(nil), actionValue=0)
; UNCAUGHT-NEXT: __ormix_personality: no landing pad, skipping
; UNCAUGHT-NEXT: __ormix_personality: call site (start=+0x{{[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+0x{{[0-9a-f]+}}, actionValue=0)
; UNCAUGHT-NEXT: __ormix_personality: => call site matches pc
; UNCAUGHT-NEXT: __ormix_personality: => jumping to landing pad
; UNCAUGHT-NEXT: __ormix_reraise: ===> resume
; UNCAUGHT-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O4:0x[0-9a-f]+]])
; UNCAUGHT-NEXT: __ormix_uncaught_exception: continue
; UNCAUGHT-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=[[RELAY_PAD:0x[0-9a-f]+]]+[[O5:0x[0-9a-f]+]])
; UNCAUGHT-NEXT: __ormix_uncaught_exception: continue
; UNCAUGHT-NEXT: __ormix_personality: ===> entry (actions = cleanup force-unwind; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; UNCAUGHT-NEXT: __ormix_personality: => exception name=KeyError
; UNCAUGHT-NEXT: __ormix_personality: lsda={{0x[0-9a-f]+}}
; UNCAUGHT-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ([[RELAY_PAD]]+{{0x[0-9a-f]+}})
; UNCAUGHT-NEXT: __ormix_personality: call site (start=+(nil), len={{[0-9]+}}, landingPad=+(nil), actionValue=0)
; UNCAUGHT-NEXT: __ormix_personality: no landing pad, skipping
; main: its pad is entered (the clause does not match; the pad passes the
; exception on), and the unwinding resumes from main's pad fragment.
; UNCAUGHT-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O6:0x[0-9a-f]+]])
; UNCAUGHT-NEXT: __ormix_uncaught_exception: continue
; UNCAUGHT-NEXT: __ormix_personality: ===> entry (actions = cleanup force-unwind; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; UNCAUGHT-NEXT: __ormix_personality: => exception name=KeyError
; UNCAUGHT-NEXT: __ormix_personality: lsda=[[LSDA_MAIN]]
; UNCAUGHT-NEXT: __ormix_personality: => pc=[[PC_MAIN]]
; UNCAUGHT-NEXT: __ormix_personality: classInfo=[[CI]]
; UNCAUGHT-NEXT: __ormix_personality: call site (start=+0x{{[0-9a-f]+}}, len={{[0-9]+}}, landingPad=+0x{{[0-9a-f]+}}, actionValue=1)
; UNCAUGHT-NEXT: __ormix_personality: => call site matches pc
; UNCAUGHT-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; UNCAUGHT-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; UNCAUGHT-NEXT: __ormix_personality: encodingSize=[[#SIZE]] typeInfoPtrPtr=[[CI]] typeInfoPtr={{0x[0-9a-f]+}}
; UNCAUGHT-NEXT: __ormix_personality: typeInfo=ValueError
; UNCAUGHT-NEXT: __ormix_personality: => jumping to landing pad
; UNCAUGHT-NEXT: __ormix_reraise: ===> resume
; UNCAUGHT-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O7:0x[0-9a-f]+]])
; UNCAUGHT-NEXT: __ormix_uncaught_exception: continue
; UNCAUGHT-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=[[MAIN_PAD:0x[0-9a-f]+]]+[[O8:0x[0-9a-f]+]])
; UNCAUGHT-NEXT: __ormix_uncaught_exception: continue
; UNCAUGHT-NEXT: __ormix_personality: ===> entry (actions = cleanup force-unwind; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
; UNCAUGHT-NEXT: __ormix_personality: => exception name=KeyError
; UNCAUGHT-NEXT: __ormix_personality: lsda={{0x[0-9a-f]+}}
; UNCAUGHT-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ([[MAIN_PAD]]+{{0x[0-9a-f]+}})
; UNCAUGHT-NEXT: __ormix_personality: classInfo=[[CI]]
; UNCAUGHT-NEXT: __ormix_personality: call site (start=+(nil), len={{[0-9]+}}, landingPad=+(nil), actionValue=0)
; UNCAUGHT-NEXT: __ormix_personality: no landing pad, skipping
; The C runtime's three frames, then the end of the stack.
; UNCAUGHT-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O9:0x[0-9a-f]+]])
; UNCAUGHT-NEXT: __ormix_uncaught_exception: continue
; UNCAUGHT-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O10:0x[0-9a-f]+]])
; UNCAUGHT-NEXT: __ormix_uncaught_exception: continue
; UNCAUGHT-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O11:0x[0-9a-f]+]])
; UNCAUGHT-NEXT: __ormix_uncaught_exception: continue
; UNCAUGHT-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=(nil)+(nil))
; UNCAUGHT-NEXT: __ormix_uncaught_exception: end of stack
; stdout: the pad's line, then the report.  A fragment that starts no
; function has no symbol of its own and is printed as its address.
; UNCAUGHT-NEXT: relay: cleanup
; UNCAUGHT-NEXT: Uncaught KeyError: bad data (1, 2, 3)
; UNCAUGHT-NEXT: at split.om:3:2
; UNCAUGHT-NEXT: at __ormix_raise+[[O0]]
; UNCAUGHT-NEXT: at ormix_throw+[[O1]]
; UNCAUGHT-NEXT: at {{.+}}+[[O2]]
; UNCAUGHT-NEXT: at relay+[[O3]]
; UNCAUGHT-NEXT: at __ormix_reraise+[[O4]]
; UNCAUGHT-NEXT: at [[RELAY_PAD]]+[[O5]]
; UNCAUGHT-NEXT: at main+[[O6]]
; UNCAUGHT-NEXT: at __ormix_reraise+[[O7]]
; UNCAUGHT-NEXT: at [[MAIN_PAD]]+[[O8]]
; UNCAUGHT-NEXT: at {{.+}}+[[O9]]
; UNCAUGHT-NEXT: at {{.+}}+[[O10]]
; UNCAUGHT-NEXT: at _start+[[O11]]
; UNCAUGHT-EMPTY:
