# A function whose frame description names __ormix_personality but no
# exception table: the personality is called for its frame, in each phase,
# for nothing.  (LLVM gives every function with a personality a table;
# another code generator, or hand-written code, may not.)  The library runs
# it right, so it is no finding; --pedantic notes it, and the exit status
# stays 0.  main names no personality and is not noted.
#
# One source for both targets: the code comes from Inputs/<target>/shapes.s.
#
# REQUIRES: ormix-trace
# RUN: rm -rf %t.d && mkdir -p %t.d
# RUN: %ormixcc %s -o %t.d/no-table -I %S/../exception-table/Inputs/%{target} -I %S/Inputs/%{target}
# RUN: %expect-exit 0 %ormix-trace check %t.d/no-table | FileCheck %s --check-prefix=PLAIN --match-full-lines
# RUN: %expect-exit 0 %ormix-trace check --pedantic %t.d/no-table | FileCheck %s --match-full-lines
# PLAIN:      1 module checked, 0 findings
# PLAIN-EMPTY:
# CHECK:      note: no-table: forward: names __ormix_personality but has no exception table: the unwinder calls the personality for its frames in both phases, for nothing; name the personality only on functions with landing pads
# CHECK-NEXT: 1 module checked, 0 findings, 1 note
# CHECK-EMPTY:

	.include "common.s"
	.include "shapes.s"

	main_calling forward

	.text
	.p2align	4
	.type	forward,@function
forward:
	.cfi_startproc
	.cfi_personality 155, DW.ref.__ormix_personality
	frame_push
	frame_pop_return
.Lforward.end:
	.size	forward, .Lforward.end-forward
	.cfi_endproc
