// The code of the tool's hand-written table tests, for aarch64, pulled in
// after common.s with
//   .include "shapes.s"
// x86_64/shapes.s describes the macros; they lay out their code at the same
// offsets as there.

.macro frame_push
	stp	x29, x30, [sp, #-16]!
	.cfi_def_cfa_offset 16
	.cfi_offset w30, -8
	.cfi_offset w29, -16
.endm

.macro raise_payload
	adrp	x0, payload
	add	x0, x0, :lo12:payload
	bl	__ormix_raise
.endm

.macro trap
	udf	#0
.endm

.macro frame_cfi
	.cfi_def_cfa_offset 16
	.cfi_offset w30, -8
	.cfi_offset w29, -16
.endm

.macro frame_pop_return
	ormix_return
.endm

.macro leaf_return
	ret
.endm

.macro table_function name, lsda, message
	.text
	.p2align	4
	.type	\name,@function
\name:
.L\name\().begin:
	.cfi_startproc
	.cfi_personality 155, DW.ref.__ormix_personality
	.cfi_lsda 27, \lsda
	frame_push
.L\name\().call:                        // +0x4
	raise_payload
.L\name\().ret:                         // +0x10: return address
.L\name\().pad:                         // +0x10: landing pad
	// ormix_print_caught, 16 bytes; frame_pop_return, 8: to +0x28
	ormix_print_caught \message
	frame_pop_return
	ormix_end_function \name
.endm
