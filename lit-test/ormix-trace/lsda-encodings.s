# `ormix-trace lsda` on hand-written tables that use every encoding the
# library reads: call-site fields in each of the eight formats; type entries
# absolute and pc-relative, direct and indirect, in 2, 4 and 8 bytes, or no
# type table at all; lpStart omitted, absolute, pc-relative and indirect
# (naming main, so that a pad read from the function start instead would
# land far off).
# The program runs too, and every function catches its exception: the
# runtime reads each table as the dump shows it.  The dump names every
# range, landing pad and table byte by symbol, and every type by its name
# string.  A function without an LSDA but with the personality is listed as
# such.  The absolute encodings need a position-dependent link.
#
# One source for both targets: the tables are data, the same on each, and
# the code comes from Inputs/<target>/shapes.s, laid out at the same
# offsets on x86-64 and aarch64, so every offset below holds on both.
#
# REQUIRES: ormix-trace
# RUN: %ormixcc %s -o %t -I %S/../exception-table/Inputs/%{target} -I %S/Inputs/%{target} -no-pie
# RUN: %expect-exit 0 %t | FileCheck %s --check-prefix=OUT --match-full-lines
# RUN: %ormix-trace lsda %t > %t.dump
# The dump's indentation counts: its CHECK lines start right after the colon.
# RUN: FileCheck %s --match-full-lines --strict-whitespace < %t.dump
# RUN: %ormix-trace lsda --check %t | FileCheck %s --check-prefix=CHECK-TABLES --match-full-lines
# RUN: %ormix-trace lsda %t cs_sdata2 | FileCheck %s --check-prefix=ONE --match-full-lines
# The trace names the same landing pads, from the same lpStart.
# RUN: %expect-exit 0 %ormix-trace -- %t 2>&1 > /dev/null | FileCheck %s --check-prefix=TRACE --match-full-lines

# OUT:      uleb128 caught ValueError
# OUT-NEXT: udata2 caught ValueError
# OUT-NEXT: udata4 caught ValueError
# OUT-NEXT: udata8 caught ValueError
# OUT-NEXT: sleb128 caught ValueError
# OUT-NEXT: sdata2 caught ValueError
# OUT-NEXT: sdata4 caught ValueError
# OUT-NEXT: sdata8 caught ValueError
# OUT-NEXT: no type table caught ValueError
# OUT-EMPTY:

# CHECK:cs_uleb128:LSDA: exception table of cs_uleb128 [cs_uleb128, cs_uleb128+0x28)
# CHECK-NEXT:  lpStartEncoding=0xff (omit)
# CHECK-NEXT:  ttypeEncoding=0x9b (indirect pcrel sdata4) classInfo=cs_uleb128:LSDA+0x1c
# CHECK-NEXT:  callSiteEncoding=0x01 (uleb128) callSiteTableLength=8
# CHECK-NEXT:  call site 1: [cs_uleb128+0x4, cs_uleb128+0x10) landingPad=cs_uleb128+0x10 actionValue=3
# CHECK-NEXT:  call site 2: [cs_uleb128+0x10, cs_uleb128+0x28) landingPad=cs_uleb128+0x10 actionValue=5
# CHECK-NEXT:  action 3 at cs_uleb128:LSDA+0xf: catch type 2 &"KeyError" -> catch type 1 &"ValueError"
# CHECK-NEXT:  action 5 at cs_uleb128:LSDA+0x11: cleanup
# CHECK-NEXT:  type 1 at cs_uleb128:LSDA+0x18: &"ValueError"
# CHECK-NEXT:  type 2 at cs_uleb128:LSDA+0x14: &"KeyError"
# CHECK-EMPTY:
# CHECK-NEXT:cs_udata2:LSDA: exception table of cs_udata2 [cs_udata2, cs_udata2+0x28)
# CHECK-NEXT:  lpStartEncoding=0xff (omit)
# CHECK-NEXT:  ttypeEncoding=0x1b (pcrel sdata4) classInfo=cs_udata2:LSDA+0x14
# CHECK-NEXT:  callSiteEncoding=0x02 (udata2) callSiteTableLength=7
# CHECK-NEXT:  call site 1: [cs_udata2+0x4, cs_udata2+0x10) landingPad=cs_udata2+0x10 actionValue=1
# CHECK-NEXT:  action 1 at cs_udata2:LSDA+0xc: catch type 1 &"ValueError"
# CHECK-NEXT:  type 1 at cs_udata2:LSDA+0x10: &"ValueError"
# CHECK-EMPTY:
# CHECK-NEXT:cs_udata4:LSDA: exception table of cs_udata4 [cs_udata4, cs_udata4+0x28)
# CHECK-NEXT:  lpStartEncoding=0x1b (pcrel sdata4) lpStart=main
# CHECK-NEXT:  ttypeEncoding=0x03 (udata4) classInfo=cs_udata4:LSDA+0x1c
# CHECK-NEXT:  callSiteEncoding=0x03 (udata4) callSiteTableLength=13
# CHECK-NEXT:  call site 1: [cs_udata4+0x4, cs_udata4+0x10) landingPad=cs_udata4+0x10 actionValue=1
# CHECK-NEXT:  action 1 at cs_udata4:LSDA+0x16: catch type 1 &"ValueError"
# CHECK-NEXT:  type 1 at cs_udata4:LSDA+0x18: &"ValueError"
# CHECK-EMPTY:
# CHECK-NEXT:cs_udata8:LSDA: exception table of cs_udata8 [cs_udata8, cs_udata8+0x28)
# CHECK-NEXT:  lpStartEncoding=0x00 (absptr) lpStart=main
# CHECK-NEXT:  ttypeEncoding=0x04 (udata8) classInfo=cs_udata8:LSDA+0x30
# CHECK-NEXT:  callSiteEncoding=0x04 (udata8) callSiteTableLength=25
# CHECK-NEXT:  call site 1: [cs_udata8+0x4, cs_udata8+0x10) landingPad=cs_udata8+0x10 actionValue=1
# CHECK-NEXT:  action 1 at cs_udata8:LSDA+0x26: catch type 1 &"ValueError"
# CHECK-NEXT:  type 1 at cs_udata8:LSDA+0x28: &"ValueError"
# CHECK-EMPTY:
# CHECK-NEXT:cs_sleb128:LSDA: exception table of cs_sleb128 [cs_sleb128, cs_sleb128+0x28)
# CHECK-NEXT:  lpStartEncoding=0x03 (udata4) lpStart=main
# CHECK-NEXT:  ttypeEncoding=0x00 (absptr) classInfo=cs_sleb128:LSDA+0x18
# CHECK-NEXT:  callSiteEncoding=0x09 (sleb128) callSiteTableLength=5
# CHECK-NEXT:  call site 1: [cs_sleb128+0x4, cs_sleb128+0x10) landingPad=cs_sleb128+0x10 actionValue=1
# CHECK-NEXT:  action 1 at cs_sleb128:LSDA+0xe: catch type 1 &"ValueError"
# CHECK-NEXT:  type 1 at cs_sleb128:LSDA+0x10: &"ValueError"
# CHECK-EMPTY:
# CHECK-NEXT:cs_sdata2:LSDA: exception table of cs_sdata2 [cs_sdata2, cs_sdata2+0x28)
# CHECK-NEXT:  lpStartEncoding=0xff (omit)
# CHECK-NEXT:  ttypeEncoding=0x1a (pcrel sdata2) classInfo=cs_sdata2:LSDA+0x10
# CHECK-NEXT:  callSiteEncoding=0x0a (sdata2) callSiteTableLength=7
# CHECK-NEXT:  call site 1: [cs_sdata2+0x4, cs_sdata2+0x10) landingPad=cs_sdata2+0x10 actionValue=1
# CHECK-NEXT:  action 1 at cs_sdata2:LSDA+0xc: catch type 1 &"ValueError"
# CHECK-NEXT:  type 1 at cs_sdata2:LSDA+0xe: &"ValueError"
# CHECK-EMPTY:
# CHECK-NEXT:cs_sdata4:LSDA: exception table of cs_sdata4 [cs_sdata4, cs_sdata4+0x28)
# CHECK-NEXT:  lpStartEncoding=0x9b (indirect pcrel sdata4) lpStart=main
# CHECK-NEXT:  ttypeEncoding=0x0b (sdata4) classInfo=cs_sdata4:LSDA+0x1c
# CHECK-NEXT:  callSiteEncoding=0x0b (sdata4) callSiteTableLength=13
# CHECK-NEXT:  call site 1: [cs_sdata4+0x4, cs_sdata4+0x10) landingPad=cs_sdata4+0x10 actionValue=1
# CHECK-NEXT:  action 1 at cs_sdata4:LSDA+0x16: catch type 1 &"ValueError"
# CHECK-NEXT:  type 1 at cs_sdata4:LSDA+0x18: &"ValueError"
# CHECK-EMPTY:
# CHECK-NEXT:cs_sdata8:LSDA: exception table of cs_sdata8 [cs_sdata8, cs_sdata8+0x28)
# CHECK-NEXT:  lpStartEncoding=0x1c (pcrel sdata8) lpStart=cs_sdata8
# CHECK-NEXT:  ttypeEncoding=0x9c (indirect pcrel sdata8) classInfo=cs_sdata8:LSDA+0x40
# CHECK-NEXT:  callSiteEncoding=0x0c (sdata8) callSiteTableLength=25
# CHECK-NEXT:  call site 1: [cs_sdata8+0x4, cs_sdata8+0x10) landingPad=cs_sdata8+0x10 actionValue=1
# CHECK-NEXT:  action 1 at cs_sdata8:LSDA+0x26: catch type 1 &"ValueError" -> catch type 2 null (catch-all)
# CHECK-NEXT:  type 1 at cs_sdata8:LSDA+0x38: &"ValueError"
# CHECK-NEXT:  type 2 at cs_sdata8:LSDA+0x30: null (catch-all)
# CHECK-EMPTY:
# CHECK-NEXT:no_types:LSDA: exception table of no_types [no_types, no_types+0x28)
# CHECK-NEXT:  lpStartEncoding=0xff (omit)
# CHECK-NEXT:  ttypeEncoding=0xff (omit)
# CHECK-NEXT:  callSiteEncoding=0x01 (uleb128) callSiteTableLength=4
# CHECK-NEXT:  call site 1: [no_types+0x4, no_types+0x10) landingPad=no_types+0x10 actionValue=1
# CHECK-NEXT:  action 1 at no_types:LSDA+0x8: catch type 1 (no type table: catch-all)
# CHECK-EMPTY:
# CHECK-NEXT:no_lsda: no exception table
# CHECK-EMPTY:

# CHECK-TABLES: 9 exception tables, 0 unusable

# TRACE: __ormix_personality: call site (start=cs_udata4+0x4, len=12, landingPad=cs_udata4+0x10, actionValue=1)
# TRACE: __ormix_personality: call site (start=cs_udata8+0x4, len=12, landingPad=cs_udata8+0x10, actionValue=1)
# TRACE: __ormix_personality: call site (start=cs_sleb128+0x4, len=12, landingPad=cs_sleb128+0x10, actionValue=1)
# TRACE: __ormix_personality: call site (start=cs_sdata4+0x4, len=12, landingPad=cs_sdata4+0x10, actionValue=1)
# TRACE: __ormix_personality: call site (start=cs_sdata8+0x4, len=12, landingPad=cs_sdata8+0x10, actionValue=1)
# TRACE: __ormix_personality: encodingSize=8 typeInfoPtrPtr=cs_sdata8:LSDA+0x40 typeInfoPtr=&"ValueError"

# ONE:      cs_sdata2:LSDA: exception table of cs_sdata2 [cs_sdata2, cs_sdata2+0x28)
# ONE-NEXT:   lpStartEncoding=0xff (omit)
# ONE-NOT:  exception table

	.include "common.s"                     /* the payload, type names */
	.include "shapes.s"                     /* the target's code */

	main_calling cs_uleb128, cs_udata2, cs_udata4, cs_udata8, cs_sleb128, cs_sdata2, cs_sdata4, cs_sdata8, no_types, no_lsda
	ormix_payload .LValueError

# Each function (catching_function) raises from +0x4 (pc +0xf) on both targets;
# its landing pad is at +0x10 and it ends at +0x28.

# ---- uleb128 call sites; indirect pcrel sdata4 types; a chain of two
# catches sharing a record, and a cleanup-only record ----
	catching_function cs_uleb128, .Lt1, .Lpad1
	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lt1:
	.byte	0xff                            /* lpStart omit */
	.byte	0x9b                            /* indirect pcrel sdata4 */
	.uleb128 .Lt1.types-.Lt1.ref
.Lt1.ref:
	.byte	0x01                            /* uleb128 */
	.uleb128 .Lt1.actions-.Lt1.sites
.Lt1.sites:
	.uleb128 .Lcs_uleb128.call-.Lcs_uleb128.begin
	.uleb128 .Lcs_uleb128.ret-.Lcs_uleb128.call
	.uleb128 .Lcs_uleb128.pad-.Lcs_uleb128.begin
	.uleb128 3                              /* KeyError, then ValueError */
	.uleb128 .Lcs_uleb128.pad-.Lcs_uleb128.begin
	.uleb128 .Lcs_uleb128.end-.Lcs_uleb128.pad
	.uleb128 .Lcs_uleb128.pad-.Lcs_uleb128.begin
	.uleb128 5                              /* cleanup */
.Lt1.actions:
	.byte	1, 0                            /* 1: ValueError, end */
	.byte	2, 0x7d                         /* 3: KeyError, then 1 */
	.byte	0, 0                            /* 5: cleanup, end */
	.p2align	2
.Lt1.type2:
	.long	.LKeyError.DW.stub-.Lt1.type2
.Lt1.type1:
	.long	.LValueError.DW.stub-.Lt1.type1
.Lt1.types:

# ---- udata2 call sites; pcrel sdata4 types ----
	catching_function cs_udata2, .Lt2, .Lpad2
	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lt2:
	.byte	0xff
	.byte	0x1b                            /* pcrel sdata4 */
	.uleb128 .Lt2.types-.Lt2.ref
.Lt2.ref:
	.byte	0x02                            /* udata2 */
	.uleb128 .Lt2.actions-.Lt2.sites
.Lt2.sites:
	.short	.Lcs_udata2.call-.Lcs_udata2.begin
	.short	.Lcs_udata2.ret-.Lcs_udata2.call
	.short	.Lcs_udata2.pad-.Lcs_udata2.begin
	.uleb128 1
.Lt2.actions:
	.byte	1, 0
	.p2align	2
.Lt2.type1:
	.long	.LValueError-.Lt2.type1
.Lt2.types:

# ---- udata4 call sites; udata4 types; lpStart pcrel sdata4 ----
	catching_function cs_udata4, .Lt3, .Lpad3
	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lt3:
	.byte	0x1b                            /* lpStart pcrel sdata4 */
	.long	main-.                          /*   main: pads are main + landingPad */
	.byte	0x03                            /* udata4 */
	.uleb128 .Lt3.types-.Lt3.ref
.Lt3.ref:
	.byte	0x03                            /* udata4 */
	.uleb128 .Lt3.actions-.Lt3.sites
.Lt3.sites:
	.long	.Lcs_udata4.call-.Lcs_udata4.begin
	.long	.Lcs_udata4.ret-.Lcs_udata4.call
	.long	.Lcs_udata4.pad-main
	.uleb128 1
.Lt3.actions:
	.byte	1, 0
	.p2align	2
	.long	.LValueError
.Lt3.types:

# ---- udata8 call sites; udata8 types; lpStart absptr ----
	catching_function cs_udata8, .Lt4, .Lpad4
	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lt4:
	.byte	0x00                            /* lpStart absptr */
	.quad	main
	.byte	0x04                            /* udata8 */
	.uleb128 .Lt4.types-.Lt4.ref
.Lt4.ref:
	.byte	0x04                            /* udata8 */
	.uleb128 .Lt4.actions-.Lt4.sites
.Lt4.sites:
	.quad	.Lcs_udata8.call-.Lcs_udata8.begin
	.quad	.Lcs_udata8.ret-.Lcs_udata8.call
	.quad	.Lcs_udata8.pad-main
	.uleb128 1
.Lt4.actions:
	.byte	1, 0
	.p2align	2
	.quad	.LValueError
.Lt4.types:

# ---- sleb128 call sites; absptr types; lpStart udata4 ----
	catching_function cs_sleb128, .Lt5, .Lpad5
	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lt5:
	.byte	0x03                            /* lpStart udata4 */
	.long	main
	.byte	0x00                            /* absptr */
	.uleb128 .Lt5.types-.Lt5.ref
.Lt5.ref:
	.byte	0x09                            /* sleb128 */
	.uleb128 .Lt5.actions-.Lt5.sites
.Lt5.sites:
	.sleb128 .Lcs_sleb128.call-.Lcs_sleb128.begin
	.sleb128 .Lcs_sleb128.ret-.Lcs_sleb128.call
	.sleb128 .Lcs_sleb128.pad-main
	.uleb128 1
.Lt5.actions:
	.byte	1, 0
	.p2align	2
	.quad	.LValueError
.Lt5.types:

# ---- sdata2 call sites; pcrel sdata2 types (the string is near) ----
	catching_function cs_sdata2, .Lt6, .Lpad6
	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lt6:
	.byte	0xff
	.byte	0x1a                            /* pcrel sdata2 */
	.uleb128 .Lt6.types-.Lt6.ref
.Lt6.ref:
	.byte	0x0a                            /* sdata2 */
	.uleb128 .Lt6.actions-.Lt6.sites
.Lt6.sites:
	.short	.Lcs_sdata2.call-.Lcs_sdata2.begin
	.short	.Lcs_sdata2.ret-.Lcs_sdata2.call
	.short	.Lcs_sdata2.pad-.Lcs_sdata2.begin
	.uleb128 1
.Lt6.actions:
	.byte	1, 0
.Lt6.type1:
	.short	.LValueError-.Lt6.type1
.Lt6.types:

# ---- sdata4 call sites; sdata4 types; lpStart indirect pcrel sdata4 ----
	catching_function cs_sdata4, .Lt7, .Lpad7
	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lt7:
	.byte	0x9b                            /* lpStart indirect pcrel sdata4 */
	.long	.Lt7.base-.                     /*   through a word holding it */
	.byte	0x0b                            /* sdata4 */
	.uleb128 .Lt7.types-.Lt7.ref
.Lt7.ref:
	.byte	0x0b                            /* sdata4 */
	.uleb128 .Lt7.actions-.Lt7.sites
.Lt7.sites:
	.long	.Lcs_sdata4.call-.Lcs_sdata4.begin
	.long	.Lcs_sdata4.ret-.Lcs_sdata4.call
	.long	.Lcs_sdata4.pad-main
	.uleb128 1
.Lt7.actions:
	.byte	1, 0
	.p2align	2
	.long	.LValueError
.Lt7.types:
	.section	.data.rel.ro,"aw",@progbits
	.p2align	3
.Lt7.base:
	.quad	main

# ---- sdata8 call sites; indirect pcrel sdata8 types, and a null one (a
# catch-all) after ValueError in the chain; lpStart pcrel sdata8 ----
	catching_function cs_sdata8, .Lt8, .Lpad8
	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lt8:
	.byte	0x1c                            /* lpStart pcrel sdata8 */
	.quad	.Lcs_sdata8.begin-.             /*   the function itself */
	.byte	0x9c                            /* indirect pcrel sdata8 */
	.uleb128 .Lt8.types-.Lt8.ref
.Lt8.ref:
	.byte	0x0c                            /* sdata8 */
	.uleb128 .Lt8.actions-.Lt8.sites
.Lt8.sites:
	.quad	.Lcs_sdata8.call-.Lcs_sdata8.begin
	.quad	.Lcs_sdata8.ret-.Lcs_sdata8.call
	.quad	.Lcs_sdata8.pad-.Lcs_sdata8.begin
	.uleb128 1
.Lt8.actions:
	.byte	1, 1                            /* 1: ValueError, then 3 */
	.byte	2, 0                            /* 3: the null entry, a catch-all */
	.p2align	3
.Lt8.type2:
	.quad	0
.Lt8.type1:
	.quad	.LValueError.DW.stub-.Lt8.type1
.Lt8.types:

# ---- no type table: a clause with a type index catches everything ----
	catching_function no_types, .Lt9, .Lpad9
	.section	.gcc_except_table,"a",@progbits
.Lt9:
	.byte	0xff
	.byte	0xff                            /* no type table */
	.byte	0x01
	.uleb128 .Lt9.actions-.Lt9.sites
.Lt9.sites:
	.uleb128 .Lno_types.call-.Lno_types.begin
	.uleb128 .Lno_types.ret-.Lno_types.call
	.uleb128 .Lno_types.pad-.Lno_types.begin
	.uleb128 1
.Lt9.actions:
	.byte	1, 0

# ---- the personality, no LSDA ----
	.text
	.type	no_lsda,@function
no_lsda:
	.cfi_startproc
	.cfi_personality 155, DW.ref.__ormix_personality
	leaf_return
	.cfi_endproc
	.size	no_lsda, .-no_lsda

	.data
.LKeyError.DW.stub:
	.quad	.LKeyError

	.section	.rodata.str1.1,"aMS",@progbits,1
.Lpad1:	.asciz	"uleb128 caught %s\n"
.Lpad2:	.asciz	"udata2 caught %s\n"
.Lpad3:	.asciz	"udata4 caught %s\n"
.Lpad4:	.asciz	"udata8 caught %s\n"
.Lpad5:	.asciz	"sleb128 caught %s\n"
.Lpad6:	.asciz	"sdata2 caught %s\n"
.Lpad7:	.asciz	"sdata4 caught %s\n"
.Lpad8:	.asciz	"sdata8 caught %s\n"
.Lpad9:	.asciz	"no type table caught %s\n"
