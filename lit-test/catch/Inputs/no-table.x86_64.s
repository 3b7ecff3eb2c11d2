# no_table: unwind information that names __ormix_personality, and no LSDA.
	.text
	.globl	no_table
	.type	no_table,@function
no_table:
	.cfi_startproc
	.cfi_personality 0x9b, no_table.personality
	pushq	%rax
	.cfi_adjust_cfa_offset 8
	call	thrower
	popq	%rax
	.cfi_adjust_cfa_offset -8
	ret
	.cfi_endproc
	.size	no_table, .-no_table
	.section .data.rel.ro,"aw"
	.p2align 3
no_table.personality:
	.quad	__ormix_personality
	.section .note.GNU-stack,"",@progbits
