# What the hand-written exception-table tests share, pulled in with
#   .include "common.s"
# at the top of a test and `-I %S/Inputs` on its %ormixcc line.  The
# exception table itself, the one thing each test is about, stays in the
# test; this file holds the rest:
#   - the strings the payload points to, and the type names the tables use
#     (.LValueError, .LIndexError, .LKeyError);
#   - ormix_payload TYPE: the payload every function raises;
#   - catching_function / catching_main: a function that raises the payload
#     and catches it in its own landing pad, always laid out the same way;
#   - ormix_main_begin / ormix_main_end, main_calling: a main returning 0;
#   - DW.ref.__ormix_personality, which `.cfi_personality 155` reaches the
#     personality routine through, and the non-executable-stack note.

# ---- the function shape ----
#
# catching_function NAME, LSDA, MESSAGE [, WRONG_MESSAGE]
# catching_main LSDA, MESSAGE
#
# A function with exception table LSDA that raises `payload` and, in the
# landing pad, prints MESSAGE (a printf format) with payload->name.  The
# table gets its offsets from these labels:
#   .LNAME.begin      +0x0   the function's start (the call-site base)
#   .LNAME.call       +0x1   the raise: leaq payload (7 bytes), callq (5)
#   .LNAME.ret        +0xd   the return address, so the pc is +0xc
#   .LNAME.pad        +0x10  the landing pad (aligned)
#   .LNAME.wrong_pad  +0x30  with WRONG_MESSAGE: a second landing pad that
#                            prints it instead, for a record that must not
#                            be taken
# catching_function makes a local function that returns after the landing
# pad; catching_main makes `main`, which returns 0 from it.

.macro ormix_raise_and_land name, lsda
	.text
	.p2align	4, 0x90
	.type	\name,@function
\name:
.L\name\().begin:
	.cfi_startproc
	.cfi_personality 155, DW.ref.__ormix_personality
	.cfi_lsda 27, \lsda
	pushq	%rax                            # +0x0
	.cfi_def_cfa_offset 16
.L\name\().call:                        # +0x1
	leaq	payload(%rip), %rdi
	callq	__ormix_raise@PLT
.L\name\().ret:                         # +0xd: return address
	.p2align	4, 0x90
.L\name\().pad:                         # +0x10: landing pad
.endm

# The landing pad's report; the payload's address comes in rdx.
.macro ormix_print_caught message
	leaq	\message(%rip), %rdi
	movq	(%rdx), %rsi                    # payload->name
	xorl	%eax, %eax
	callq	printf@PLT
.endm

.macro ormix_end_function name
.L\name\().end:
	.size	\name, .L\name\().end-\name
	.cfi_endproc
.endm

.macro catching_function name, lsda, message, wrong_message
	ormix_raise_and_land \name, \lsda
	ormix_print_caught \message
	popq	%rax
	.cfi_def_cfa_offset 8
	retq
.ifnb \wrong_message
	.p2align	4, 0x90
.L\name\().wrong_pad:                   # +0x30
	.cfi_def_cfa_offset 16
	ormix_print_caught \wrong_message
	popq	%rax
	.cfi_def_cfa_offset 8
	retq
.endif
	ormix_end_function \name
.endm

.macro catching_main lsda, message
	.globl	main
	ormix_raise_and_land main, \lsda
	ormix_print_caught \message
	ormix_main_end
.endm

# ormix_main_begin ... ormix_main_end: a main around the code between them,
# returning 0.  main_calling FUNCTION...: such a main that calls each
# FUNCTION in turn.
.macro ormix_main_begin
	.text
	.globl	main
	.p2align	4, 0x90
	.type	main,@function
main:
	.cfi_startproc
	pushq	%rax
	.cfi_def_cfa_offset 16
.endm

.macro ormix_main_end
	xorl	%eax, %eax
	popq	%rcx
	.cfi_def_cfa_offset 8
	retq
	ormix_end_function main
.endm

.macro main_calling functions:vararg
	ormix_main_begin
.irp function, \functions
	callq	\function
.endr
	ormix_main_end
.endm

# ---- the payload ----
#
# ormix_payload TYPE: the payload every function raises, of type TYPE (one
# of the type names below): name (the type identity), file, line, column,
# function, message, params.  Behind it, .LValueError.DW.stub holds the
# address of .LValueError, for type entries that reach it indirectly (0x9B).
.macro ormix_payload type
	.data
	.p2align	3
	.type	payload,@object
payload:
	.quad	\type
	.quad	.LFile
	.long	7
	.long	3
	.quad	.LFunction
	.quad	.LMessage
	.quad	1, 2, 3
	.size	payload, 64
.LValueError.DW.stub:
	.quad	.LValueError
.endm

	.section	.rodata.str1.1,"aMS",@progbits,1
.LValueError:
	.asciz	"ValueError"
.LIndexError:
	.asciz	"IndexError"
.LKeyError:
	.asciz	"KeyError"
.LFile:
	.asciz	"tables.om"
.LFunction:
	.asciz	"tables"
.LMessage:
	.asciz	"bad data"

# ---- the personality reference and the stack note ----
	.hidden	DW.ref.__ormix_personality
	.weak	DW.ref.__ormix_personality
	.section	.data.DW.ref.__ormix_personality,"aGw",@progbits,DW.ref.__ormix_personality,comdat
	.p2align	3
	.type	DW.ref.__ormix_personality,@object
	.size	DW.ref.__ormix_personality, 8
DW.ref.__ormix_personality:
	.quad	__ormix_personality
	.section	".note.GNU-stack","",@progbits

	.text
