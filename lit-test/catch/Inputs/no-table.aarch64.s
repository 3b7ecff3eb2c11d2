// no_table: unwind information that names __ormix_personality, and no LSDA.
	.text
	.globl	no_table
	.type	no_table,@function
no_table:
	.cfi_startproc
	.cfi_personality 0x9b, no_table.personality
	stp	x29, x30, [sp, #-16]!
	.cfi_def_cfa_offset 16
	.cfi_offset w30, -8
	.cfi_offset w29, -16
	mov	x29, sp
	bl	thrower
	ldp	x29, x30, [sp], #16
	.cfi_def_cfa_offset 0
	.cfi_restore w30
	.cfi_restore w29
	ret
	.cfi_endproc
	.size	no_table, .-no_table
	.section .data.rel.ro,"aw"
	.p2align 3
no_table.personality:
	.xword	__ormix_personality
	.section .note.GNU-stack,"",@progbits
