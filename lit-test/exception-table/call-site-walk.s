# How the call-site walk picks the record for a pc: records without a landing
# pad, the first covering record deciding, and both ends of the half-open
# range [start, start + length).
#
# Compilers emit one record per call range, sorted and never overlapping,
# so a record without landing pad (a call that may throw but needs no pad)
# never shares its range with another; the overlapping records below would
# not come out of one.  Both functions raise from the call at +0x1 (return
# address +0xd, so pc is +0xc) and have two landing pads, a right one at
# +0x10 and a wrong one at +0x30.
#   walk_pad_zero  [+0x0, +0xd) without landing pad covers the pc and is
#                  skipped; [+0x1, +0xd) -> +0x10 decides; a third covering
#                  record [+0x1, +0xd) -> +0x30 is never read.
#   walk_boundary  [+0x1, +0xc) -> +0x30 ends at the pc, which lies outside;
#                  [+0xc, +0xd) -> +0x10 starts at the pc and ends at the
#                  return address, and takes it.
#
# RUN: %ormixcc %s -o %t
# RUN: %expect-exit 0 %t 2> %t.err | FileCheck %s --check-prefix=OUT --match-full-lines
# RUN: FileCheck %s --check-prefix=ERR --match-full-lines < %t.err

# OUT:      walk_pad_zero: right landing pad caught ValueError
# OUT-NEXT: walk_boundary: right landing pad caught ValueError
# OUT-EMPTY:

# ERR:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
# ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=ValueError
# ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA0:]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA0+0x18]]
# ERR-NEXT: __ormix_personality: call site (start=+(nil), len=13, landingPad=+(nil), actionValue=0)
# ERR-NEXT: __ormix_personality: no landing pad, skipping
# ERR-NEXT: __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=1)
# ERR-NEXT: __ormix_personality: => call site matches pc
# ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA0+0x11]]
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA0+0x18]] typeInfoPtr={{0x[0-9a-f]+}}
# ERR-NEXT: __ormix_personality: typeInfo=ValueError
# ERR-NEXT: __ormix_personality: matching action found
# ERR-NEXT: __ormix_personality: => handler found
# ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=ValueError
# ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA0]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA0+0x18]]
# ERR-NEXT: __ormix_personality: call site (start=+(nil), len=13, landingPad=+(nil), actionValue=0)
# ERR-NEXT: __ormix_personality: no landing pad, skipping
# ERR-NEXT: __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=1)
# ERR-NEXT: __ormix_personality: => call site matches pc
# ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA0+0x11]]
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA0+0x18]] typeInfoPtr={{0x[0-9a-f]+}}
# ERR-NEXT: __ormix_personality: typeInfo=ValueError
# ERR-NEXT: __ormix_personality: matching action found
# ERR-NEXT: __ormix_personality: => jumping to landing pad

# ERR-NEXT: __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
# ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=ValueError
# ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA1:]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA1+0x14]]
# ERR-NEXT: __ormix_personality: call site (start=+0x1, len=11, landingPad=+0x30, actionValue=1)
# ERR-NEXT: __ormix_personality: call site (start=+0xc, len=1, landingPad=+0x10, actionValue=1)
# ERR-NEXT: __ormix_personality: => call site matches pc
# ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA1+0xd]]
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA1+0x14]] typeInfoPtr={{0x[0-9a-f]+}}
# ERR-NEXT: __ormix_personality: typeInfo=ValueError
# ERR-NEXT: __ormix_personality: matching action found
# ERR-NEXT: __ormix_personality: => handler found
# ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=ValueError
# ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA1]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA1+0x14]]
# ERR-NEXT: __ormix_personality: call site (start=+0x1, len=11, landingPad=+0x30, actionValue=1)
# ERR-NEXT: __ormix_personality: call site (start=+0xc, len=1, landingPad=+0x10, actionValue=1)
# ERR-NEXT: __ormix_personality: => call site matches pc
# ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA1+0xd]]
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA1+0x14]] typeInfoPtr={{0x[0-9a-f]+}}
# ERR-NEXT: __ormix_personality: typeInfo=ValueError
# ERR-NEXT: __ormix_personality: matching action found
# ERR-NEXT: __ormix_personality: => jumping to landing pad
# ERR-EMPTY:

	.text

# ---- a record without landing pad before the deciding one ----
	.p2align	4, 0x90
	.type	walk_pad_zero,@function
walk_pad_zero:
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
.Ltmp2:                                 # +0x10: the right landing pad
	leaq	.Lright.pad_zero(%rip), %rdi
	movq	(%rdx), %rsi                    # payload->name
	xorl	%eax, %eax
	callq	printf@PLT
	popq	%rax
	.cfi_def_cfa_offset 8
	retq
	.p2align	4, 0x90
.Ltmp3:                                 # +0x30: the wrong landing pad
	.cfi_def_cfa_offset 16
	leaq	.Lwrong.pad_zero(%rip), %rdi
	movq	(%rdx), %rsi
	xorl	%eax, %eax
	callq	printf@PLT
	popq	%rax
	.cfi_def_cfa_offset 8
	retq
.Lfunc_end0:
	.size	walk_pad_zero, .Lfunc_end0-walk_pad_zero
	.cfi_endproc

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception0:                           # lsda
	.byte	255                             # @LPStart Encoding = omit
	.byte	155                             # @TType Encoding = indirect pcrel sdata4
	.uleb128 .Lttbase0-.Lttbaseref0
.Lttbaseref0:
	.byte	1                               # Call site Encoding = uleb128
	.uleb128 .Lcst_end0-.Lcst_begin0
.Lcst_begin0:                           # lsda+0x5
	.uleb128 0                              # whole call, no landing pad
	.uleb128 .Ltmp1-.Lfunc_begin0
	.byte	0
	.byte	0
	.uleb128 .Ltmp0-.Lfunc_begin0           # the call -> right pad
	.uleb128 .Ltmp1-.Ltmp0
	.uleb128 .Ltmp2-.Lfunc_begin0
	.byte	1
	.uleb128 .Ltmp0-.Lfunc_begin0           # the call again -> wrong pad
	.uleb128 .Ltmp1-.Ltmp0
	.uleb128 .Ltmp3-.Lfunc_begin0
	.byte	1
.Lcst_end0:                             # lsda+0x11: action table
	.byte	1                               # >> Action Record 1 <<: Catch TypeInfo 1
	.byte	0                               #   No further actions
	.p2align	2
.Ltmp4:                                 # TypeInfo 1
	.long	.LValueError.DW.stub-.Ltmp4
.Lttbase0:                              # lsda+0x18: classInfo

# ---- the two ends of a record's range ----
	.text
	.p2align	4, 0x90
	.type	walk_boundary,@function
walk_boundary:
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
.Ltmp12:                                # +0x10: the right landing pad
	leaq	.Lright.boundary(%rip), %rdi
	movq	(%rdx), %rsi
	xorl	%eax, %eax
	callq	printf@PLT
	popq	%rax
	.cfi_def_cfa_offset 8
	retq
	.p2align	4, 0x90
.Ltmp13:                                # +0x30: the wrong landing pad
	.cfi_def_cfa_offset 16
	leaq	.Lwrong.boundary(%rip), %rdi
	movq	(%rdx), %rsi
	xorl	%eax, %eax
	callq	printf@PLT
	popq	%rax
	.cfi_def_cfa_offset 8
	retq
.Lfunc_end1:
	.size	walk_boundary, .Lfunc_end1-walk_boundary
	.cfi_endproc

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception1:                           # lsda
	.byte	255                             # @LPStart Encoding = omit
	.byte	155                             # @TType Encoding = indirect pcrel sdata4
	.uleb128 .Lttbase1-.Lttbaseref1
.Lttbaseref1:
	.byte	1                               # Call site Encoding = uleb128
	.uleb128 .Lcst_end1-.Lcst_begin1
.Lcst_begin1:                           # lsda+0x5
	.uleb128 .Ltmp10-.Lfunc_begin1          # up to the pc, not including it
	.uleb128 .Ltmp11-1-.Ltmp10
	.uleb128 .Ltmp13-.Lfunc_begin1
	.byte	1
	.uleb128 .Ltmp11-1-.Lfunc_begin1        # from the pc to the return address
	.uleb128 1
	.uleb128 .Ltmp12-.Lfunc_begin1
	.byte	1
.Lcst_end1:                             # lsda+0xd: action table
	.byte	1                               # >> Action Record 1 <<: Catch TypeInfo 1
	.byte	0                               #   No further actions
	.p2align	2
.Ltmp14:                                # TypeInfo 1
	.long	.LValueError.DW.stub-.Ltmp14
.Lttbase1:                              # lsda+0x14: classInfo

	.text
	.globl	main
	.p2align	4, 0x90
	.type	main,@function
main:
	.cfi_startproc
	pushq	%rax
	.cfi_def_cfa_offset 16
	callq	walk_pad_zero
	callq	walk_boundary
	xorl	%eax, %eax
	popq	%rcx
	.cfi_def_cfa_offset 8
	retq
.Lfunc_end2:
	.size	main, .Lfunc_end2-main
	.cfi_endproc

# The payload both functions raise: name (the type identity), file, line,
# column, function, message, params.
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
.Lright.pad_zero:
	.asciz	"walk_pad_zero: right landing pad caught %s\n"
.Lwrong.pad_zero:
	.asciz	"walk_pad_zero: wrong landing pad caught %s\n"
.Lright.boundary:
	.asciz	"walk_boundary: right landing pad caught %s\n"
.Lwrong.boundary:
	.asciz	"walk_boundary: wrong landing pad caught %s\n"

	.hidden	DW.ref.__ormix_personality
	.weak	DW.ref.__ormix_personality
	.section	.data.DW.ref.__ormix_personality,"aGw",@progbits,DW.ref.__ormix_personality,comdat
	.p2align	3
	.type	DW.ref.__ormix_personality,@object
	.size	DW.ref.__ormix_personality, 8
DW.ref.__ormix_personality:
	.quad	__ormix_personality
	.section	".note.GNU-stack","",@progbits
