// What the hand-written exception-table tests for aarch64 share, pulled in
// with
//   .include "common.aarch64.s"
// the counterpart of common.s: the same strings, type names, payload and
// macros, in AArch64 code.  The exception tables are data and the same on
// both targets; only the offsets of the code differ.

// ---- the function shape ----
//
// catching_function NAME, LSDA, MESSAGE [, WRONG_MESSAGE]
// catching_main LSDA, MESSAGE
//
// A function with exception table LSDA that raises `payload` and, in the
// landing pad, prints MESSAGE (a printf format) with payload->name.  The
// table gets its offsets from these labels:
//   .LNAME.begin      +0x0   the function's start (the call-site base)
//   .LNAME.call       +0x4   the raise: adrp, add (payload), bl
//   .LNAME.ret        +0x10  the return address, so the pc is +0xf
//   .LNAME.pad        +0x10  the landing pad, right behind the call
//   .LNAME.wrong_pad  +0x30  with WRONG_MESSAGE: a second landing pad that
//                            prints it instead, for a record that must not
//                            be taken
// catching_function makes a local function that returns after the landing
// pad; catching_main makes `main`, which returns 0 from it.

.macro ormix_raise_and_land name, lsda
	.text
	.p2align	4
	.type	\name,@function
\name:
.L\name\().begin:
	.cfi_startproc
	.cfi_personality 155, DW.ref.__ormix_personality
	.cfi_lsda 27, \lsda
	stp	x29, x30, [sp, #-16]!           // +0x0
	.cfi_def_cfa_offset 16
	.cfi_offset w30, -8
	.cfi_offset w29, -16
.L\name\().call:                        // +0x4
	adrp	x0, payload
	add	x0, x0, :lo12:payload
	bl	__ormix_raise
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
// FUNCTION in turn.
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

// ---- the payload ----
//
// ormix_payload TYPE: the payload every function raises, of type TYPE (one
// of the type names below), as in common.s; behind it, .LValueError.DW.stub
// holds the address of .LValueError, for indirect type entries (0x9B).
.macro ormix_payload type
	.data
	.p2align	3
	.type	payload,@object
payload:
	.xword	\type
	.xword	.LFile
	.word	7
	.word	3
	.xword	.LFunction
	.xword	.LMessage
	.xword	1, 2, 3
	.size	payload, 64
.LValueError.DW.stub:
	.xword	.LValueError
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

// ---- the personality reference and the stack note ----
	.hidden	DW.ref.__ormix_personality
	.weak	DW.ref.__ormix_personality
	.section	.data.DW.ref.__ormix_personality,"aGw",@progbits,DW.ref.__ormix_personality,comdat
	.p2align	3
	.type	DW.ref.__ormix_personality,@object
	.size	DW.ref.__ormix_personality, 8
DW.ref.__ormix_personality:
	.xword	__ormix_personality
	.section	".note.GNU-stack","",@progbits

	.text
