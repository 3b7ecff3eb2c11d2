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
	// common.s's catching_function has that layout here: +0x4 after the
	// stp, the return address and the pad +0x10, 16 bytes of
	// ormix_print_caught and 8 of ormix_return to +0x28.
	catching_function \name, \lsda, \message
.endm
