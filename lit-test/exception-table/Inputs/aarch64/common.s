// What the hand-written exception-table tests share on aarch64, pulled in
// with
//   .include "common.s"
// at the top of a test and `-I %S/Inputs/%{target}` on its %ormixcc line:
// the counterpart of ../x86_64/common.s, with the same strings, type names,
// payload and macros, in AArch64 code laid out at the same offsets.

// ---- the function shape ----
//
// catching_function NAME, LSDA, MESSAGE [, WRONG_MESSAGE]
// catching_main LSDA, MESSAGE
//
// A function with exception table LSDA that raises `payload` and, in the
// landing pad, prints MESSAGE (a printf format) with payload->name.  The
// table gets its offsets from these labels, the same on both targets:
//   .LNAME.begin      +0x0   the function's start (the call-site base)
//   .LNAME.call       +0x4   the raise (ormix_raise: adrp, add, bl)
//   .LNAME.ret        +0x10  the return address, so the pc is +0xf
//   .LNAME.pad        +0x10  the landing pad, right behind the call
//   .LNAME.wrong_pad  +0x30  with WRONG_MESSAGE: a second landing pad that
//                            prints it instead, for a record that must not
//                            be taken
// catching_function makes a local function that returns after the landing
// pad; catching_main makes `main`, which returns 0 from it.

// The pieces, each of a fixed size on both targets:
//   ormix_push           4 bytes: push the frame, no CFI (stp)
//   ormix_frame_cfi      the CFI of the pushed frame
//   ormix_raise          12 bytes: __ormix_raise(&payload)
//   ormix_call FUNCTION  8 bytes: a call, its return address at the end
//   ormix_return         pop the frame and return, with CFI; behind
//                        ormix_print_caught (below), the two take 24 bytes
//   ormix_pop_return     the same without CFI
//   ormix_print_addresses FORMAT, FIRST, SECOND (below)
.macro ormix_push
	stp	x29, x30, [sp, #-16]!
.endm

.macro ormix_frame_cfi
	.cfi_def_cfa_offset 16
	.cfi_offset w30, -8
	.cfi_offset w29, -16
.endm

.macro ormix_raise
	adrp	x0, payload
	add	x0, x0, :lo12:payload
	bl	__ormix_raise
.endm

.macro ormix_call function
	nop
	bl	\function
.endm

.macro ormix_pop_return
	ldp	x29, x30, [sp], #16
	ret
.endm

.macro ormix_raise_and_land name, lsda
	.text
	.p2align	4
	.type	\name,@function
\name:
.L\name\().begin:
	.cfi_startproc
	.cfi_personality 155, DW.ref.__ormix_personality
	.cfi_lsda 27, \lsda
	ormix_push                              // +0x0
	ormix_frame_cfi
.L\name\().call:                        // +0x4
	ormix_raise
.L\name\().ret:                         // +0x10: return address
.L\name\().pad:                         // +0x10: landing pad
.endm

// The landing pad's report; the payload's address comes in x1.
.macro ormix_print_caught message
	ldr	x1, [x1]                        // payload->name
	adrp	x0, \message
	add	x0, x0, :lo12:\message
	bl	printf
.endm

// ormix_print_addresses FORMAT, FIRST, SECOND: fprintf(stderr, FORMAT,
// FIRST, SECOND), two addresses.
.macro ormix_print_addresses format, first, second
	adrp	x8, :got:stderr
	ldr	x8, [x8, :got_lo12:stderr]
	ldr	x0, [x8]
	adrp	x1, \format
	add	x1, x1, :lo12:\format
	adrp	x2, \first
	add	x2, x2, :lo12:\first
	adrp	x3, \second
	add	x3, x3, :lo12:\second
	bl	fprintf
.endm

.macro ormix_end_function name
.L\name\().end:
	.size	\name, .L\name\().end-\name
	.cfi_endproc
.endm

.macro ormix_return
	.cfi_remember_state
	ldp	x29, x30, [sp], #16
	.cfi_def_cfa_offset 0
	.cfi_restore w30
	.cfi_restore w29
	ret
	.cfi_restore_state
.endm

.macro catching_function name, lsda, message, wrong_message
	ormix_raise_and_land \name, \lsda
	ormix_print_caught \message
	ormix_return
.ifnb \wrong_message
	.p2align	4
.L\name\().wrong_pad:                   // +0x30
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

// ormix_main_begin ... ormix_main_end: a main around the code between them,
// returning 0.  main_calling FUNCTION...: such a main that calls each
// FUNCTION in turn.  main_by_argc NONE, ONE, MORE: such a main that calls
// NONE when the program has no argument, ONE with one, MORE with more.
.macro ormix_main_begin
	.text
	.globl	main
	.p2align	4
	.type	main,@function
main:
	.cfi_startproc
	stp	x29, x30, [sp, #-16]!
	.cfi_def_cfa_offset 16
	.cfi_offset w30, -8
	.cfi_offset w29, -16
.endm

.macro ormix_main_end
	mov	w0, #0
	ormix_return
	ormix_end_function main
.endm

.macro main_calling functions:vararg
	ormix_main_begin
.irp function, \functions
	bl	\function
.endr
	ormix_main_end
.endm

.macro main_by_argc none, one, more
	ormix_main_begin
	cmp	w0, #2                          // argc
	b.lt	.Lmain_by_argc.none
	b.eq	.Lmain_by_argc.one
	bl	\more
	b	.Lmain_by_argc.done
.Lmain_by_argc.none:
	bl	\none
	b	.Lmain_by_argc.done
.Lmain_by_argc.one:
	bl	\one
.Lmain_by_argc.done:
	ormix_main_end
.endm

// ---- the payload, the strings, the personality reference ----
	.include "../data.s"
