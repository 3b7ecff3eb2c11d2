# `ormix-trace lsda --check` names what makes a table unusable for the
# library, one line per problem, and fails; the dump shows the same problems
# after each table, and reads nothing it cannot (a table that cannot be read
# past its header stops there).  One function per problem:
#   filter          an exception-specification filter in a chain
#   bad_lpstart     lpStart encoding 0x05: no such format
#   bad_call_site   call sites relative to the text section (0x23)
#   pcrel_sites     call sites pc-relative: the reader takes them, but the
#                   fields are offsets
#   bad_ttype       type entries in uleb128: no fixed size
#   not_a_name      type entries that are code, and a record with a null
#                   first word (as a C++ type_info has), not name strings
#   pad_elsewhere   a record that covers the raise with a landing pad in
#                   another function (no lpStart names it)
#   loop            an action chain that comes back to itself
#   truncated       a call-site table that runs past the end of the section
# and tables whose numbers point far off, which the tool reads with the
# section's bounds:
#   huge_index      a clause naming type 8000000000 (a type entry about 32 GB
#                   below classInfo)
#   huge_action     an actionValue of 2^40
#   wild_chain      an actionOffset of -2^62
#   overlong        a call-site length whose LEB128 does not fit 64 bits (the
#                   personality reads its low 64 bits, 0x10)
# and tables the personality runs as they are, which --check passes and
# --pedantic notes (the dump shows the notes too):
#   overlap         a record that overlaps the one before it: it decides
#                   the pcs it covers first
#   unsorted        a record that starts before the one before it
#   outside         a record past the end of the function, whose landing
#                   pad lies outside it too: it decides no pc
#   early           a record (sdata2) that starts one byte before the
#                   function: the personality compares offsets unsigned,
#                   and it decides no pc
#   far_early       a record (sdata8) that starts 2^63 bytes before it,
#                   the most negative start there is
# A function whose FDE names another personality is not listed.  The
# program is only linked, never run.
#
# One source for both targets: the tables are data, the same on each, and
# the code comes from Inputs/<target>/shapes.s, laid out at the same
# offsets on x86-64 and aarch64, so every offset below holds on both.
#
# REQUIRES: ormix-trace
# RUN: %ormixcc %s -o %t -I %S/../exception-table/Inputs/%{target} -I %S/Inputs/%{target} -no-pie
# RUN: %expect-exit 1 %ormix-trace lsda --check %t > %t.check
# RUN: FileCheck %s --match-full-lines < %t.check
# RUN: %expect-exit 0 %ormix-trace lsda %t > %t.dump
# RUN: FileCheck %s --check-prefix=DUMP --match-full-lines < %t.dump
# RUN: %expect-exit 1 %ormix-trace lsda --check %t overlap loop | FileCheck %s --check-prefix=TWO --match-full-lines
# RUN: %expect-exit 2 %ormix-trace lsda %t other_personality 2>&1 | FileCheck %s --check-prefix=OTHER --match-full-lines

# CHECK:      filter:LSDA: action 1 (call site 1): filter clause (typeInfoOffset=-1): exception specifications are not supported
# CHECK-NEXT: bad_lpstart:LSDA: lpStartEncoding 0x05 (format 0x5) is not supported
# CHECK-NEXT: bad_call_site:LSDA: callSiteEncoding 0x23 (textrel udata4) is not supported
# CHECK-NEXT: pcrel_sites:LSDA: callSiteEncoding 0x1b (pcrel sdata4) makes call-site fields addresses; they are offsets
# CHECK-NEXT: bad_ttype:LSDA: ttypeEncoding 0x01 (uleb128) is not supported: type entries need a fixed size
# CHECK-NEXT: not_a_name:LSDA: type 1 at not_a_name:LSDA+0x14 is not a name string: it points to not_a_name
# CHECK-NEXT: not_a_name:LSDA: type 2 at not_a_name:LSDA+0x10 is not a name string: it points to type_info_like
# CHECK-NEXT: loop:LSDA: action 1 (call site 1): the action chain does not end
# CHECK-NEXT: huge_index:LSDA: type 8000000000 at 0x{{[0-9a-f]+}} lies outside the table
# CHECK-NEXT: huge_action:LSDA: action 1099511627776 (call site 1): an action record lies outside the table
# CHECK-NEXT: wild_chain:LSDA: action 1 (call site 1): an action record lies outside the table
# CHECK-NEXT: overlong:LSDA: call site 1 holds a number too large for 64 bits
# CHECK-NEXT: pad_elsewhere:LSDA: call site 1: landing pad other_personality lies outside the function: the personality would jump there for the pcs it covers
# CHECK-NEXT: truncated:LSDA: the table runs past the end of its section
# CHECK-NEXT: 18 exception tables, 13 unusable
# CHECK-EMPTY:

# The notes come after each table's problems, and change nothing else.
# RUN: %expect-exit 1 %ormix-trace lsda --check --pedantic %t > %t.pedantic
# RUN: grep -v ': note: ' %t.pedantic | diff - %t.check
# RUN: grep ': note: ' %t.pedantic | FileCheck %s --check-prefix=NOTES --match-full-lines
# NOTES:      overlap:LSDA: note: call site 2 [overlap+0x8, overlap+0x10) overlaps call site 1: call site 1 decides [overlap+0x8, overlap+0xc)
# NOTES-NEXT: unsorted:LSDA: note: call site 2 [unsorted, unsorted+0x1) starts before call site 1
# NOTES-NEXT: outside:LSDA: note: call site 2 [outside+0x80, outside+0x90) lies past the end of outside [outside, outside+0x28): it decides no pc
# NOTES-NEXT: early:LSDA: note: call site 2 [early-0x1, early+0x1) starts 0x1 bytes before early: it decides no pc
# NOTES-NEXT: far_early:LSDA: note: call site 2 [far_early-0x8000000000000000, far_early-0x7fffffffffffffff) starts 0x8000000000000000 bytes before far_early: it decides no pc
# NOTES-EMPTY:

# DUMP:      filter:LSDA: exception table of filter [filter, filter+0x28)
# DUMP:        action 1 at filter:LSDA+0x9: filter -1
# DUMP-NEXT:   unusable: action 1 (call site 1): filter clause (typeInfoOffset=-1): exception specifications are not supported
# DUMP-EMPTY:
# DUMP-NEXT: bad_lpstart:LSDA: exception table of bad_lpstart [bad_lpstart, bad_lpstart+0x28)
# DUMP-NEXT:   unusable: lpStartEncoding 0x05 (format 0x5) is not supported
# DUMP:      not_a_name:LSDA: exception table of not_a_name [not_a_name, not_a_name+0x28)
# DUMP:        action 3 at not_a_name:LSDA+0xb: catch type 2 type_info_like -> catch type 1 not_a_name
# DUMP-NEXT:   type 1 at not_a_name:LSDA+0x14: not_a_name
# DUMP-NEXT:   type 2 at not_a_name:LSDA+0x10: type_info_like
# DUMP:      loop:LSDA: exception table of loop [loop, loop+0x28)
# DUMP:        action 1 at loop:LSDA+0x9: catch type 1 &"ValueError"
# DUMP-NEXT:   type 1 at loop:LSDA+0xc: &"ValueError"
# DUMP-NEXT:   unusable: action 1 (call site 1): the action chain does not end
# DUMP:      huge_index:LSDA: exception table of huge_index [huge_index, huge_index+0x28)
# DUMP:        action 1 at huge_index:LSDA+0x9: catch type 8000000000 (outside the table)
# DUMP-NEXT:   unusable: type 8000000000 at 0x{{[0-9a-f]+}} lies outside the table
# DUMP:      wild_chain:LSDA: exception table of wild_chain [wild_chain, wild_chain+0x28)
# DUMP:        action 1 at wild_chain:LSDA+0x9: cleanup
# DUMP-NEXT:   unusable: action 1 (call site 1): an action record lies outside the table
# DUMP:      overlong:LSDA: exception table of overlong [overlong, overlong+0x28)
# DUMP:        call site 1: [overlong+0x4, overlong+0x14) landingPad=overlong+0x10 actionValue=0
# DUMP-NEXT:   unusable: call site 1 holds a number too large for 64 bits

# TWO:      loop:LSDA: action 1 (call site 1): the action chain does not end
# TWO-NEXT: 2 exception tables, 1 unusable
# TWO-EMPTY:

# OTHER: ormix-trace: {{.*}}: no function other_personality with __ormix_personality

	.include "common.s"
	.include "shapes.s"

	main_calling filter
	ormix_payload .LValueError

# A table with one record around the raise, its landing pad, and the
# action chain and type table the test gives.
.macro table_begin name, cs_encoding=1
	catching_function \name, .L\name\().lsda, .Lpad
	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.L\name\().lsda:
	.byte	0xff
	.byte	0x03                            /* udata4 */
	.uleb128 .L\name\().types-.L\name\().ref
.L\name\().ref:
	.byte	\cs_encoding
	.uleb128 .L\name\().actions-.L\name\().sites
.L\name\().sites:
.endm

.macro first_record name, action=1
	.uleb128 .L\name\().call-.L\name\().begin
	.uleb128 .L\name\().ret-.L\name\().call
	.uleb128 .L\name\().pad-.L\name\().begin
	.uleb128 \action
.endm

# ---- filter ----
	table_begin filter
	first_record filter
.Lfilter.actions:
	.byte	0x7f, 0                         /* typeInfoOffset -1 */
	.p2align	2
	.long	.LValueError
.Lfilter.types:

# ---- bad_lpstart ----
	catching_function bad_lpstart, .Lbad_lpstart.lsda, .Lpad
	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lbad_lpstart.lsda:
	.byte	0x05
	.long	0
	.byte	0xff
	.byte	0x01
	.uleb128 0

# ---- bad_call_site ----
	table_begin bad_call_site, 0x23
	.long	0, 0, 0
	.byte	0
.Lbad_call_site.actions:
	.p2align	2
.Lbad_call_site.types:

# ---- pcrel_sites ----
	table_begin pcrel_sites, 0x1b
	.long	0, 0, 0
	.byte	0
.Lpcrel_sites.actions:
	.p2align	2
.Lpcrel_sites.types:

# ---- bad_ttype ----
	catching_function bad_ttype, .Lbad_ttype.lsda, .Lpad
	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lbad_ttype.lsda:
	.byte	0xff
	.byte	0x01                            /* uleb128 */
	.uleb128 1
	.byte	0x01
	.uleb128 0
	.byte	0

# ---- not_a_name ----
	table_begin not_a_name
	first_record not_a_name, 3
.Lnot_a_name.actions:
	.byte	1, 0                            /* 1: type 1, end */
	.byte	2, 0x7d                         /* 3: type 2, then 1 */
	.p2align	2
	.long	type_info_like
	.long	not_a_name
.Lnot_a_name.types:
	.section	.rodata,"a",@progbits
	.p2align	3
	.type	type_info_like,@object
type_info_like:
	.quad	0                               /* where a vtable pointer would be */
	.quad	.LValueError
	.size	type_info_like, 16

# ---- overlap ----
	table_begin overlap
	.uleb128 0
	.uleb128 0xc
	.uleb128 0
	.uleb128 0
	.uleb128 8
	.uleb128 8
	.uleb128 0
	.uleb128 0
.Loverlap.actions:
	.p2align	2
.Loverlap.types:

# ---- unsorted ----
	table_begin unsorted
	first_record unsorted, 0
	.uleb128 0
	.uleb128 1
	.uleb128 0
	.uleb128 0
.Lunsorted.actions:
	.p2align	2
.Lunsorted.types:

# ---- outside ----
	table_begin outside
	first_record outside, 0
	.uleb128 0x80
	.uleb128 0x10
	.uleb128 0x30                           /* where `loop` starts */
	.uleb128 0
.Loutside.actions:
	.p2align	2
.Loutside.types:

# ---- loop ----
	table_begin loop
	first_record loop
.Lloop.actions:
	.byte	1, 0x7f                         /* back to its own start */
	.p2align	2
	.long	.LValueError
.Lloop.types:

# ---- huge_index ----
	table_begin huge_index
	first_record huge_index
.Lhuge_index.actions:
	.sleb128 8000000000, 0
	.p2align	2
	.long	.LValueError
.Lhuge_index.types:

# ---- huge_action ----
	table_begin huge_action
	first_record huge_action, 0x10000000000
.Lhuge_action.actions:
	.byte	1, 0
	.p2align	2
	.long	.LValueError
.Lhuge_action.types:

# ---- wild_chain ----
	table_begin wild_chain
	first_record wild_chain
.Lwild_chain.actions:
	.sleb128 0, -0x4000000000000000
	.p2align	2
.Lwild_chain.types:

# ---- overlong ----
	table_begin overlong
	.uleb128 .Loverlong.call-.Loverlong.begin
	.byte	0x90, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01 /* 0x10 + 2^70 */
	.uleb128 .Loverlong.pad-.Loverlong.begin
	.uleb128 0
.Loverlong.actions:
	.p2align	2
.Loverlong.types:

# ---- pad_elsewhere ----
	table_begin pad_elsewhere
	.uleb128 .Lpad_elsewhere.call-.Lpad_elsewhere.begin
	.uleb128 .Lpad_elsewhere.ret-.Lpad_elsewhere.call
	.uleb128 other_personality-.Lpad_elsewhere.begin
	.uleb128 0
.Lpad_elsewhere.actions:
	.p2align	2
.Lpad_elsewhere.types:

# ---- early: sdata2 call sites ----
	table_begin early, 0x0a
	.short	.Learly.call-.Learly.begin
	.short	.Learly.ret-.Learly.call
	.short	.Learly.pad-.Learly.begin
	.uleb128 0
	.short	-1
	.short	2
	.short	0
	.uleb128 0
.Learly.actions:
	.p2align	2
.Learly.types:

# ---- far_early: sdata8 call sites, one starting 2^63 bytes before ----
	table_begin far_early, 0x0c
	.quad	.Lfar_early.call-.Lfar_early.begin
	.quad	.Lfar_early.ret-.Lfar_early.call
	.quad	.Lfar_early.pad-.Lfar_early.begin
	.uleb128 0
	.quad	0x8000000000000000
	.quad	1
	.quad	0
	.uleb128 0
.Lfar_early.actions:
	.p2align	2
.Lfar_early.types:

# ---- another personality: not listed ----
	.text
	.type	other_personality,@function
other_personality:
	.cfi_startproc
	.cfi_personality 0x03, not_a_name
	.cfi_lsda 0x1b, .Lfilter.lsda
	leaf_return
	.cfi_endproc
	.size	other_personality, .-other_personality

# ---- truncated: the last table of the section ----
	catching_function truncated, .Ltruncated.lsda, .Lpad
	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Ltruncated.lsda:
	.byte	0xff
	.byte	0xff
	.byte	0x01
	.uleb128 200                            /* far more than there is */
	.uleb128 0

	.section	.rodata.str1.1,"aMS",@progbits,1
.Lpad:	.asciz	"caught %s\n"
