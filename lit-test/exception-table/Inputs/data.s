# What the hand-written exception-table tests' two common.s share, the same
# on both targets: the payload, the strings and type names, the personality
# reference and the stack note.  Data only (.quad and .long are 8 and 4
# bytes on both); x86_64/common.s and aarch64/common.s end by including it.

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
