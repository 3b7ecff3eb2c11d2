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

.macro trap
	udf	#0
.endm

.macro frame_pop_return
	ormix_return
.endm

.macro leaf_return
	ret
.endm

