# The code of the tool's hand-written table tests, for x86-64, pulled in
# after common.s with
#   .include "shapes.s"
# and `-I %S/Inputs/%{target}` on the test's %ormixcc line.  aarch64/shapes.s
# has the same macros, and each lays out its code at the same offsets as
# there, padded with nops, so that the offsets a test's tables and checks
# name are the same on both targets.
#
# frame_push                 a 16-byte frame, with its CFI (4 bytes)
# trap                       an instruction that faults (4 bytes)
# frame_pop_return           frame_push undone, and return, with CFI
# leaf_return                return from a function without a frame
#
# The rest comes from common.s: ormix_raise, ormix_frame_cfi (the CFI of a
# frame pushed in another function), and catching_function, the function
# with an exception table most tests are made of.

.macro frame_push
	pushq	%rax
	.cfi_def_cfa_offset 16
	nopl	(%rax)                          # 3 bytes
.endm

.macro trap
	ud2
	xchg	%ax, %ax                        # a 2-byte nop
.endm

.macro frame_pop_return
	popq	%rax
	.cfi_def_cfa_offset 8
	retq
	.cfi_def_cfa_offset 16
.endm

.macro leaf_return
	retq
.endm

