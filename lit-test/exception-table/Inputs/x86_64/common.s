# What the hand-written exception-table tests share on x86-64, pulled in
# with
#   .include "common.s"
# at the top of a test and `-I %S/Inputs/%{target}` on its %ormixcc line;
# ../aarch64/common.s is the same for aarch64, with the same macros laying
# out the same offsets, so that a test's tables and checks serve both
# targets.  The exception table itself, the one thing each test is about,
# stays in the test; this file holds the rest:
#   - the strings the payload points to, and the type names the tables use
#     (.LValueError, .LIndexError, .LKeyError);
#   - ormix_payload TYPE: the payload every function raises;
#   - catching_function / catching_main: a function that raises the payload
#     and catches it in its own landing pad, always laid out the same way;
#   - ormix_main_begin / ormix_main_end, main_calling, main_by_argc: a main
#     returning 0;
#   - the pieces a test with a function of its own lays out (ormix_push,
#     ormix_frame_cfi, ormix_raise, ormix_call, ormix_return,
#     ormix_pop_return, ormix_print_caught, ormix_print_addresses);
#   - DW.ref.__ormix_personality, which `.cfi_personality 155` reaches the
#     personality routine through, and the non-executable-stack note.

# ---- the function shape ----
#
# catching_function NAME, LSDA, MESSAGE [, WRONG_MESSAGE]
# catching_main LSDA, MESSAGE
#
# A function with exception table LSDA that raises `payload` and, in the
# landing pad, prints MESSAGE (a printf format) with payload->name.  The
# table gets its offsets from these labels, the same on both targets (the
# code is padded with nops to aarch64's fixed-width instructions):
#   .LNAME.begin      +0x0   the function's start (the call-site base)
#   .LNAME.call       +0x4   the raise (ormix_raise, 12 bytes)
#   .LNAME.ret        +0x10  the return address, so the pc is +0xf
#   .LNAME.pad        +0x10  the landing pad, right behind the call
#   .LNAME.wrong_pad  +0x30  with WRONG_MESSAGE: a second landing pad that
#                            prints it instead, for a record that must not
#                            be taken
# catching_function makes a local function that returns after the landing
# pad; catching_main makes `main`, which returns 0 from it.

# The pieces, each of a fixed size on both targets:
#   ormix_push           4 bytes: push the frame, no CFI (pushq, a nop)
#   ormix_frame_cfi      the CFI of the pushed frame
#   ormix_raise          12 bytes: __ormix_raise(&payload)
#   ormix_call FUNCTION  8 bytes: a call, its return address at the end
#   ormix_return         pop the frame and return, with CFI; behind
#                        ormix_print_caught (below), the two take 24 bytes
#   ormix_pop_return     the same without CFI
#   ormix_print_addresses FORMAT, FIRST, SECOND (below)
.macro ormix_push
	pushq	%rax
	nopl	(%rax)
.endm

.macro ormix_frame_cfi
	.cfi_def_cfa_offset 16
.endm

.macro ormix_raise
	leaq	payload(%rip), %rdi
	callq	__ormix_raise@PLT
.endm

.macro ormix_call function
	nopl	(%rax)
	callq	\function
.endm

.macro ormix_return
	.nops	5                                # as long as aarch64's print and return
	.cfi_remember_state
	popq	%rax
	.cfi_def_cfa_offset 8
	retq
	.cfi_restore_state
.endm

.macro ormix_pop_return
	popq	%rax
	retq
.endm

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
	nopl	(%rax)
.L\name\().call:                        # +0x4
	ormix_raise
.L\name\().ret:                         # +0x10: return address
.L\name\().pad:                         # +0x10: landing pad
.endm

# The landing pad's report; the payload's address comes in rdx.
.macro ormix_print_caught message
	leaq	\message(%rip), %rdi
	movq	(%rdx), %rsi                    # payload->name
	xorl	%eax, %eax
	callq	printf@PLT
.endm

# ormix_print_addresses FORMAT, FIRST, SECOND: fprintf(stderr, FORMAT,
# FIRST, SECOND), two addresses.
.macro ormix_print_addresses format, first, second
	movq	stderr@GOTPCREL(%rip), %rax
	movq	(%rax), %rdi
	leaq	\format(%rip), %rsi
	leaq	\first(%rip), %rdx
	leaq	\second(%rip), %rcx
	xorl	%eax, %eax
	callq	fprintf@PLT
.endm

.macro ormix_end_function name
.L\name\().end:
	.size	\name, .L\name\().end-\name
	.cfi_endproc
.endm

.macro catching_function name, lsda, message, wrong_message
	ormix_raise_and_land \name, \lsda
	ormix_print_caught \message
	ormix_return
.ifnb \wrong_message
	.p2align	4, 0x90
.L\name\().wrong_pad:                   # +0x30
	ormix_print_caught \wrong_message
	ormix_return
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
# FUNCTION in turn.  main_by_argc NONE, ONE, MORE: such a main that calls
# NONE when the program has no argument, ONE with one, MORE with more.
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

.macro main_by_argc none, one, more
	ormix_main_begin
	cmpl	$2, %edi                        # argc
	jl	.Lmain_by_argc.none
	je	.Lmain_by_argc.one
	callq	\more
	jmp	.Lmain_by_argc.done
.Lmain_by_argc.none:
	callq	\none
	jmp	.Lmain_by_argc.done
.Lmain_by_argc.one:
	callq	\one
.Lmain_by_argc.done:
	ormix_main_end
.endm

# ---- the payload, the strings, the personality reference ----
	.include "../data.s"
