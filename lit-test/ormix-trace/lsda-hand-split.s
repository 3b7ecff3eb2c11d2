# Tables the personality runs as they are, which `lsda --check` must not call
# unusable: each program part raises the payload and catches it.
#   hand_split  a function split by hand: its table's lpStart (pcrel) names
#               hand_split_pads, code of its own with a frame description of
#               its own and no personality, not named like a fragment; the
#               landing pad lies there.
#   shadowed    a second record that lies past the end of the function,
#               with a landing pad far off and an actionValue of 2^40, far
#               outside the action table: the first record covers the pc
#               and decides, so the personality never reads the second.
#   cut         a second record that begins in the call-site table and
#               runs past its end: the personality reads it on from the
#               action table's bytes, but the first record decides.
# The run prints both catches, under the tool with no warning; the dump
# names hand_split's landing pad in hand_split_pads; --check finds nothing,
# and --pedantic notes the record that decides no pc.
#
# One source for both targets: the tables are data, the same on each, and
# the code comes from Inputs/<target>/shapes.s, laid out at the same
# offsets on x86-64 and aarch64, so every offset below holds on both.
#
# REQUIRES: ormix-trace
# RUN: %ormixcc %s -o %t -I %S/../exception-table/Inputs/%{target} -I %S/Inputs/%{target} -no-pie
# RUN: %expect-exit 0 %t 2> /dev/null | FileCheck %s --check-prefix=OUT --match-full-lines
# RUN: %expect-exit 0 %ormix-trace -- %t 2> %t.err | FileCheck %s --check-prefix=OUT --match-full-lines
# RUN: not grep "^ormix-trace:" %t.err
# RUN: %expect-exit 0 %ormix-trace lsda --check %t | FileCheck %s --check-prefix=CHECK --match-full-lines
# RUN: %expect-exit 0 %ormix-trace lsda --check --pedantic %t | FileCheck %s --check-prefix=NOTES --match-full-lines
# RUN: %expect-exit 0 %ormix-trace lsda %t hand_split | FileCheck %s --check-prefix=DUMP --match-full-lines

# OUT:      hand_split: caught ValueError
# OUT-NEXT: shadowed: caught ValueError
# OUT-NEXT: cut: caught ValueError
# OUT-EMPTY:

# CHECK:      3 exception tables, 0 unusable
# CHECK-EMPTY:

# NOTES:      shadowed:LSDA: note: call site 2 [shadowed+0x80, shadowed+0x90) lies past the end of shadowed [shadowed, shadowed+0x28): it decides no pc
# NOTES-NEXT: cut:LSDA: note: call site 2 [cut+0x80, cut+0x81) runs past the end of the call-site table, and decides no pc
# NOTES-NEXT: 3 exception tables, 0 unusable
# NOTES-EMPTY:

# DUMP:      hand_split:LSDA: exception table of hand_split [hand_split, hand_split+0x14)
# DUMP-NEXT:   lpStartEncoding=0x1b (pcrel sdata4) lpStart=hand_split_pads
# DUMP-NEXT:   ttypeEncoding=0x03 (udata4) classInfo=hand_split:LSDA+0x14
# DUMP-NEXT:   callSiteEncoding=0x01 (uleb128) callSiteTableLength=4
# DUMP-NEXT:   call site 1: [hand_split+0x4, hand_split+0x10) landingPad=hand_split_pads+0x4 actionValue=1
# DUMP-NEXT:   action 1 at hand_split:LSDA+0xd: catch type 1 &"ValueError"
# DUMP-NEXT:   type 1 at hand_split:LSDA+0x10: &"ValueError"
# DUMP-EMPTY:

	.include "common.s"
	.include "shapes.s"

	main_calling hand_split, shadowed, cut
	ormix_payload .LValueError

# ---- hand_split ----
	.text
	.p2align	4
	.type	hand_split,@function
hand_split:
.Lhand_split.begin:
	.cfi_startproc
	.cfi_personality 155, DW.ref.__ormix_personality
	.cfi_lsda 27, .Lhand_split.lsda
	frame_push
.Lhand_split.call:                      /* +0x4 */
	ormix_raise
.Lhand_split.ret:                       /* +0x10 */
	trap
.Lhand_split.end:                       /* +0x14 */
	.size	hand_split, .Lhand_split.end-hand_split
	.cfi_endproc

	.p2align	4
	.type	hand_split_pads,@function
hand_split_pads:
	.cfi_startproc
	# hand_split's frame, and a trap: offset 0 would be no landing pad
	ormix_frame_cfi
	trap
.Lhand_split.pad:                       /* +0x4 */
	ormix_print_caught .Lhand_split.msg
	frame_pop_return
.Lhand_split_pads.end:
	.size	hand_split_pads, .Lhand_split_pads.end-hand_split_pads
	.cfi_endproc

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lhand_split.lsda:
	.byte	0x1b                            /* lpStart: pcrel sdata4 */
	.long	hand_split_pads-.
	.byte	0x03                            /* udata4 */
	.uleb128 .Lhand_split.types-.Lhand_split.ref
.Lhand_split.ref:
	.byte	1
	.uleb128 .Lhand_split.actions-.Lhand_split.sites
.Lhand_split.sites:
	.uleb128 .Lhand_split.call-.Lhand_split.begin
	.uleb128 .Lhand_split.ret-.Lhand_split.call
	.uleb128 .Lhand_split.pad-hand_split_pads
	.uleb128 1
.Lhand_split.actions:
	.byte	1, 0
	.p2align	2
	.long	.LValueError
.Lhand_split.types:

# ---- shadowed ----
	catching_function shadowed, .Lshadowed.lsda, .Lshadowed.msg
	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lshadowed.lsda:
	.byte	0xff
	.byte	0x03                            /* udata4 */
	.uleb128 .Lshadowed.types-.Lshadowed.ref
.Lshadowed.ref:
	.byte	1
	.uleb128 .Lshadowed.actions-.Lshadowed.sites
.Lshadowed.sites:
	.uleb128 .Lshadowed.call-.Lshadowed.begin
	.uleb128 .Lshadowed.ret-.Lshadowed.call
	.uleb128 .Lshadowed.pad-.Lshadowed.begin
	.uleb128 1
	.uleb128 0x80
	.uleb128 0x10
	.uleb128 0x400
	.uleb128 0x10000000000
.Lshadowed.actions:
	.byte	1, 0
	.p2align	2
	.long	.LValueError
.Lshadowed.types:

# ---- cut ----
	catching_function cut, .Lcut.lsda, .Lcut.msg
	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lcut.lsda:
	.byte	0xff
	.byte	0x03                            /* udata4 */
	.uleb128 .Lcut.types-.Lcut.ref
.Lcut.ref:
	.byte	1
	.uleb128 .Lcut.actions-.Lcut.sites
.Lcut.sites:
	.uleb128 .Lcut.call-.Lcut.begin
	.uleb128 .Lcut.ret-.Lcut.call
	.uleb128 .Lcut.pad-.Lcut.begin
	.uleb128 1
	.uleb128 0x80                           /* call site 2: its start, then the table ends */
.Lcut.actions:
	.byte	1, 0                            /* read on as its length and landing pad */
	.p2align	2
	.long	.LValueError
.Lcut.types:

	.section	.rodata.str1.1,"aMS",@progbits,1
.Lcut.msg:
	.asciz	"cut: caught %s\n"
.Lhand_split.msg:
	.asciz	"hand_split: caught %s\n"
.Lshadowed.msg:
	.asciz	"shadowed: caught %s\n"
