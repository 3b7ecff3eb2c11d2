# The code of the tool's hand-written table tests, for x86-64, pulled in
# after common.s with
#   .include "shapes.s"
# and `-I %S/Inputs/%{target}` on the test's %ormixcc line.  aarch64/shapes.s
# has the same macros, and each lays out its code at the same offsets as
# there, padded with nops, so that the offsets a test's tables and checks
# name are the same on both targets.
#
# frame_push                 a 16-byte frame (4 bytes)
# raise_payload              __ormix_raise(&payload) (12 bytes)
# trap                       an instruction that faults (4 bytes)
# frame_cfi                  the frame's description, in code that runs
#                            inside a frame_push of another function
# frame_pop_return           frame_push undone, and return
# leaf_return                return from a function without a frame
#
# table_function NAME, LSDA, MESSAGE: a function with exception table LSDA
# that raises `payload` and, in the landing pad, prints MESSAGE with
# payload->name, then returns:
#   .LNAME.begin      +0x0   the function's start (the call-site base)
#   .LNAME.call       +0x4   the raise
#   .LNAME.ret        +0x10  the return address, so the pc is +0xf
#   .LNAME.pad        +0x10  the landing pad, right behind the call
#   .LNAME.end        +0x28  the function's end

.macro frame_push
	pushq	%rax
	.cfi_def_cfa_offset 16
	nopl	(%rax)                          # 3 bytes
.endm

.macro raise_payload
	leaq	payload(%rip), %rdi
	callq	__ormix_raise@PLT
.endm

.macro trap
	ud2
	xchg	%ax, %ax                        # a 2-byte nop
.endm

.macro frame_cfi
	.cfi_def_cfa_offset 16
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

.macro table_function name, lsda, message
	.text
	.p2align	4, 0x90
	.type	\name,@function
\name:
.L\name\().begin:
	.cfi_startproc
	.cfi_personality 155, DW.ref.__ormix_personality
	.cfi_lsda 27, \lsda
	frame_push
.L\name\().call:                        # +0x4
	raise_payload
.L\name\().ret:                         # +0x10: return address
.L\name\().pad:                         # +0x10: landing pad
	# ormix_print_caught, 17 bytes; frame_pop_return, 2: to +0x23, then
	# nops to +0x28, the end of aarch64's
	ormix_print_caught \message
	frame_pop_return
	.p2align	3, 0x90
	ormix_end_function \name
.endm
