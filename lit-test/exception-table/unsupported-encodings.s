# Exception tables whose encodings the readers do not support: the process
# aborts at the read, with no fatal line; stderr ends with the last trace
# line written before it.  main runs one function, picked by its number of
# arguments:
#   no argument    bad_lpstart    lpStart encoding 0x05, a format nibble
#                                 that names no format (read before the
#                                 classInfo line is written)
#   one argument   bad_call_site  call-site encoding 0x23 (udata4, textrel);
#                                 the first record is all zeros, and its
#                                 start of 0 already needs the text base
#   two arguments  bad_ttype      type-table encoding 0x01 (uleb128): entries
#                                 have no fixed size, so the clause's entry
#                                 cannot be found
# Compilers emit none of these: lpStart is omitted or a plain or pcrel
# pointer, call sites are uleb128 or fixed width without a base, type entries
# are fixed width.
#
# RUN: %ormixcc %s -o %t
# RUN: %expect-signal SIGABRT %t 2> %t.lpstart | count 0
# RUN: FileCheck %s --check-prefix=LPSTART --match-full-lines < %t.lpstart
# RUN: %expect-signal SIGABRT %t call-site 2> %t.callsite | count 0
# RUN: FileCheck %s --check-prefix=CALLSITE --match-full-lines < %t.callsite
# RUN: %expect-signal SIGABRT %t type table 2> %t.ttype | count 0
# RUN: FileCheck %s --check-prefix=TTYPE --match-full-lines < %t.ttype

# LPSTART:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
# LPSTART-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# LPSTART-NEXT: __ormix_personality: => exception name=ValueError
# LPSTART-NEXT: __ormix_personality: lsda={{0x[0-9a-f]+}}
# LPSTART-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# LPSTART-EMPTY:

# CALLSITE:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
# CALLSITE-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# CALLSITE-NEXT: __ormix_personality: => exception name=ValueError
# CALLSITE-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA:]]
# CALLSITE-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# CALLSITE-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA+0x28]]
# CALLSITE-EMPTY:

# TTYPE:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
# TTYPE-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# TTYPE-NEXT: __ormix_personality: => exception name=ValueError
# TTYPE-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA:]]
# TTYPE-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# TTYPE-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA+0xc]]
# TTYPE-NEXT: __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=1)
# TTYPE-NEXT: __ormix_personality: => call site matches pc
# TTYPE-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA+0x9]]
# TTYPE-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# TTYPE-EMPTY:

	.text
	.globl	main
	.p2align	4, 0x90
	.type	main,@function
main:
	.cfi_startproc
	pushq	%rax
	.cfi_def_cfa_offset 16
	cmpl	$2, %edi                        # argc
	jl	.Lrun_lpstart
	je	.Lrun_call_site
	callq	bad_ttype
	jmp	.Ldone
.Lrun_lpstart:
	callq	bad_lpstart
	jmp	.Ldone
.Lrun_call_site:
	callq	bad_call_site
.Ldone:
	xorl	%eax, %eax
	popq	%rcx
	.cfi_def_cfa_offset 8
	retq
.Lfunc_end9:
	.size	main, .Lfunc_end9-main
	.cfi_endproc

# ---- lpStart in format 5 ----
	.text
	.p2align	4, 0x90
	.type	bad_lpstart,@function
bad_lpstart:
.Lfunc_begin0:
	.cfi_startproc
	.cfi_personality 155, DW.ref.__ormix_personality
	.cfi_lsda 27, .Lexception0
	pushq	%rax                            # +0x0
	.cfi_def_cfa_offset 16
.Ltmp00:                                # +0x1
	leaq	payload(%rip), %rdi
	callq	__ormix_raise@PLT
.Ltmp01:                                # +0xd: return address
	.p2align	4, 0x90
.Ltmp02:                                # +0x10: landing pad, never entered
	leaq	.Lpad(%rip), %rdi
	movq	(%rdx), %rsi
	xorl	%eax, %eax
	callq	printf@PLT
	popq	%rax
	.cfi_def_cfa_offset 8
	retq
.Lfunc_end0:
	.size	bad_lpstart, .Lfunc_end0-bad_lpstart
	.cfi_endproc

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception0:                           # lsda
	.byte	5                               # @LPStart Encoding = format 5: none such
	.long	0                               # @LPStart, as if it were 4 bytes
	.byte	155                             # @TType Encoding = indirect pcrel sdata4
	.uleb128 .Lttbase0-.Lttbaseref0
.Lttbaseref0:
	.byte	1                               # Call site Encoding = uleb128
	.uleb128 .Lcst_end0-.Lcst_begin0
.Lcst_begin0:
	.uleb128 .Ltmp00-.Lfunc_begin0
	.uleb128 .Ltmp01-.Ltmp00
	.uleb128 .Ltmp02-.Lfunc_begin0
	.byte	1                               #   On action: 1
.Lcst_end0:
	.byte	1                               # >> Action Record 1 <<: Catch TypeInfo 1
	.byte	0                               #   No further actions
	.p2align	2
.Ltmp03:                                # TypeInfo 1
	.long	.LValueError.DW.stub-.Ltmp03
.Lttbase0:

# ---- call sites relative to the text section ----
	.text
	.p2align	4, 0x90
	.type	bad_call_site,@function
bad_call_site:
.Lfunc_begin1:
	.cfi_startproc
	.cfi_personality 155, DW.ref.__ormix_personality
	.cfi_lsda 27, .Lexception1
	pushq	%rax                            # +0x0
	.cfi_def_cfa_offset 16
.Ltmp10:                                # +0x1
	leaq	payload(%rip), %rdi
	callq	__ormix_raise@PLT
.Ltmp11:                                # +0xd: return address
	.p2align	4, 0x90
.Ltmp12:                                # +0x10: landing pad, never entered
	leaq	.Lpad(%rip), %rdi
	movq	(%rdx), %rsi
	xorl	%eax, %eax
	callq	printf@PLT
	popq	%rax
	.cfi_def_cfa_offset 8
	retq
.Lfunc_end1:
	.size	bad_call_site, .Lfunc_end1-bad_call_site
	.cfi_endproc

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception1:                           # lsda
	.byte	255                             # @LPStart Encoding = omit
	.byte	155                             # @TType Encoding = indirect pcrel sdata4
	.uleb128 .Lttbase1-.Lttbaseref1
.Lttbaseref1:
	.byte	0x23                            # Call site Encoding = textrel udata4
	.uleb128 .Lcst_end1-.Lcst_begin1
.Lcst_begin1:                           # lsda+0x5
	.long	0                               # an empty record: start
	.long	0                               #   length
	.long	0                               #   no landing pad
	.byte	0                               #   no action
	.long	.Ltmp10-.Lfunc_begin1           # the raise
	.long	.Ltmp11-.Ltmp10
	.long	.Ltmp12-.Lfunc_begin1
	.byte	1                               #   On action: 1
.Lcst_end1:                             # lsda+0x1f: action table
	.byte	1                               # >> Action Record 1 <<: Catch TypeInfo 1
	.byte	0                               #   No further actions
	.p2align	2
.Ltmp13:                                # TypeInfo 1
	.long	.LValueError.DW.stub-.Ltmp13
.Lttbase1:                              # lsda+0x28: classInfo

# ---- type entries in uleb128 ----
	.text
	.p2align	4, 0x90
	.type	bad_ttype,@function
bad_ttype:
.Lfunc_begin2:
	.cfi_startproc
	.cfi_personality 155, DW.ref.__ormix_personality
	.cfi_lsda 27, .Lexception2
	pushq	%rax                            # +0x0
	.cfi_def_cfa_offset 16
.Ltmp20:                                # +0x1
	leaq	payload(%rip), %rdi
	callq	__ormix_raise@PLT
.Ltmp21:                                # +0xd: return address
	.p2align	4, 0x90
.Ltmp22:                                # +0x10: landing pad, never entered
	leaq	.Lpad(%rip), %rdi
	movq	(%rdx), %rsi
	xorl	%eax, %eax
	callq	printf@PLT
	popq	%rax
	.cfi_def_cfa_offset 8
	retq
.Lfunc_end2:
	.size	bad_ttype, .Lfunc_end2-bad_ttype
	.cfi_endproc

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception2:                           # lsda
	.byte	255                             # @LPStart Encoding = omit
	.byte	1                               # @TType Encoding = uleb128
	.uleb128 .Lttbase2-.Lttbaseref2
.Lttbaseref2:
	.byte	1                               # Call site Encoding = uleb128
	.uleb128 .Lcst_end2-.Lcst_begin2
.Lcst_begin2:                           # lsda+0x5
	.uleb128 .Ltmp20-.Lfunc_begin2
	.uleb128 .Ltmp21-.Ltmp20
	.uleb128 .Ltmp22-.Lfunc_begin2
	.byte	1                               #   On action: 1
.Lcst_end2:                             # lsda+0x9: action table
	.byte	1                               # >> Action Record 1 <<: Catch TypeInfo 1
	.byte	0                               #   No further actions
	.uleb128 0                              # TypeInfo 1, a null entry
.Lttbase2:                              # lsda+0xc: classInfo

# The payload: name (the type identity), file, line, column, function,
# message, params.
	.data
	.p2align	3
	.type	payload,@object
payload:
	.quad	.LValueError
	.quad	.LFile
	.long	7
	.long	3
	.quad	.LFunction
	.quad	.LMessage
	.quad	1, 2, 3
	.size	payload, 64
.LValueError.DW.stub:
	.quad	.LValueError

	.section	.rodata.str1.1,"aMS",@progbits,1
.LValueError:
	.asciz	"ValueError"
.LFile:
	.asciz	"tables.om"
.LFunction:
	.asciz	"tables"
.LMessage:
	.asciz	"bad data"
.Lpad:
	.asciz	"landing pad caught %s\n"

	.hidden	DW.ref.__ormix_personality
	.weak	DW.ref.__ormix_personality
	.section	.data.DW.ref.__ormix_personality,"aGw",@progbits,DW.ref.__ormix_personality,comdat
	.p2align	3
	.type	DW.ref.__ormix_personality,@object
	.size	DW.ref.__ormix_personality, 8
DW.ref.__ormix_personality:
	.quad	__ormix_personality
	.section	".note.GNU-stack","",@progbits
