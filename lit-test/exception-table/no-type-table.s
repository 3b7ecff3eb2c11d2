# An exception table without a type table (ttype encoding 0xFF) whose one
# action record has a positive filter: the entry size is 0 and the entry
# reads as 0, so the clause catches any exception.
#
# Compilers write a type table whenever a clause names a type, and a
# catch-all clause as a null entry in it; an action record with a positive
# filter never comes without one.
#
# RUN: %ormixcc %s -o %t
# RUN: %expect-exit 0 %t 2> %t.err | FileCheck %s --check-prefix=OUT --match-full-lines
# RUN: FileCheck %s --check-prefix=ERR --match-full-lines < %t.err

# OUT:      no type table: landing pad caught KeyError
# OUT-EMPTY:

# ERR:      __ormix_raise: ===> raise (name=KeyError, msg=bad data, params=[1,2,3])
# ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=KeyError
# ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA:]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT: __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=1)
# ERR-NEXT: __ormix_personality: => call site matches pc
# ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA+0x8]]
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT: __ormix_personality: encodingSize=0 typeInfoPtrPtr=(nil) typeInfoPtr=(nil)
# ERR-NEXT: __ormix_personality: typeInfo=(null)
# ERR-NEXT: __ormix_personality: matching action found
# ERR-NEXT: __ormix_personality: => handler found
# ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=KeyError
# ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT: __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=1)
# ERR-NEXT: __ormix_personality: => call site matches pc
# ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA+0x8]]
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT: __ormix_personality: encodingSize=0 typeInfoPtrPtr=(nil) typeInfoPtr=(nil)
# ERR-NEXT: __ormix_personality: typeInfo=(null)
# ERR-NEXT: __ormix_personality: matching action found
# ERR-NEXT: __ormix_personality: => jumping to landing pad
# ERR-EMPTY:

	.text
	.globl	main
	.p2align	4, 0x90
	.type	main,@function
main:
.Lfunc_begin0:
	.cfi_startproc
	.cfi_personality 155, DW.ref.__ormix_personality
	.cfi_lsda 27, .Lexception0
	pushq	%rax                            # +0x0
	.cfi_def_cfa_offset 16
.Ltmp0:                                 # +0x1
	leaq	payload(%rip), %rdi
	callq	__ormix_raise@PLT
.Ltmp1:                                 # +0xd: return address
	.p2align	4, 0x90
.Ltmp2:                                 # +0x10: landing pad
	leaq	.Lpad(%rip), %rdi
	movq	(%rdx), %rsi                    # payload->name
	xorl	%eax, %eax
	callq	printf@PLT
	xorl	%eax, %eax
	popq	%rcx
	.cfi_def_cfa_offset 8
	retq
.Lfunc_end0:
	.size	main, .Lfunc_end0-main
	.cfi_endproc

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception0:                           # lsda
	.byte	255                             # @LPStart Encoding = omit
	.byte	255                             # @TType Encoding = omit: no type table
	.byte	1                               # Call site Encoding = uleb128
	.uleb128 .Lcst_end0-.Lcst_begin0
.Lcst_begin0:                           # lsda+0x4
	.uleb128 .Ltmp0-.Lfunc_begin0
	.uleb128 .Ltmp1-.Ltmp0
	.uleb128 .Ltmp2-.Lfunc_begin0
	.byte	1                               #   On action: 1
.Lcst_end0:                             # lsda+0x8: action table
	.byte	1                               # >> Action Record 1 <<: filter 1, no table behind it
	.byte	0                               #   No further actions

# The payload: name (the type identity), file, line, column, function,
# message, params.
	.data
	.p2align	3
	.type	payload,@object
payload:
	.quad	.LKeyError
	.quad	.LFile
	.long	7
	.long	3
	.quad	.LFunction
	.quad	.LMessage
	.quad	1, 2, 3
	.size	payload, 64

	.section	.rodata.str1.1,"aMS",@progbits,1
.LKeyError:
	.asciz	"KeyError"
.LFile:
	.asciz	"tables.om"
.LFunction:
	.asciz	"tables"
.LMessage:
	.asciz	"bad data"
.Lpad:
	.asciz	"no type table: landing pad caught %s\n"

	.hidden	DW.ref.__ormix_personality
	.weak	DW.ref.__ormix_personality
	.section	.data.DW.ref.__ormix_personality,"aGw",@progbits,DW.ref.__ormix_personality,comdat
	.p2align	3
	.type	DW.ref.__ormix_personality,@object
	.size	DW.ref.__ormix_personality, 8
DW.ref.__ormix_personality:
	.quad	__ormix_personality
	.section	".note.GNU-stack","",@progbits
