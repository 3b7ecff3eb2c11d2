# Call-site tables in fixed-width encodings, and a landing-pad base that is
# present but ignored.
#
# Compilers on this target write call-site fields as uleb128 (0x01), udata4
# only where the assembler lacks .uleb128, and omit lpStart (0xFF) unless the
# landing pads sit in another section than the code.  A table may as well
# use udata2 (0x02), udata4 (0x03) or sdata8 (0x0C) fields, and may carry an
# lpStart, which this library reads past: landing pads stay offsets from the
# region start.  Each function below raises from the same place
# (the call at +0x1, return address +0xd, so pc is +0xc; the landing pad is
# aligned to +0x10) and catches the exception itself:
#   cs_udata2  udata2 fields; lpStart omitted
#   cs_udata4  udata4 fields; lpStart udata4 0x10000
#   cs_sdata8  sdata8 fields; lpStart absptr 0x4000000000
# Taken as the base, either lpStart would put the landing pad in unmapped
# memory.
# The first record of each table lies past the function and covers nothing;
# its values have the top bit of a udata2 / udata4 field set (zero-extended,
# not sign-extended) or need more than 32 bits (all 8 sdata8 bytes are read).
#
# RUN: %ormixcc %s -o %t
# RUN: %expect-exit 0 %t 2> %t.err | FileCheck %s --check-prefix=OUT --match-full-lines
# RUN: FileCheck %s --check-prefix=ERR --match-full-lines < %t.err

# OUT:      udata2 call sites: landing pad caught ValueError
# OUT-NEXT: udata4 call sites: landing pad caught ValueError
# OUT-NEXT: sdata8 call sites: landing pad caught ValueError
# OUT-EMPTY:

# ERR:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
# ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ:0x[0-9a-f]+]], context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=ValueError
# ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA2:]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA2+0x1c]]
# ERR-NEXT: __ormix_personality: call site (start=+0x8000, len=32768, landingPad=+0x8000, actionValue=0)
# ERR-NEXT: __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=1)
# ERR-NEXT: __ormix_personality: => call site matches pc
# ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA2+0x13]]
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA2+0x1c]] typeInfoPtr=[[TI:0x[0-9a-f]+]]
# ERR-NEXT: __ormix_personality: typeInfo=ValueError
# ERR-NEXT: __ormix_personality: matching action found
# ERR-NEXT: __ormix_personality: => handler found
# ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=ValueError
# ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA2]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA2+0x1c]]
# ERR-NEXT: __ormix_personality: call site (start=+0x8000, len=32768, landingPad=+0x8000, actionValue=0)
# ERR-NEXT: __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=1)
# ERR-NEXT: __ormix_personality: => call site matches pc
# ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA2+0x13]]
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA2+0x1c]] typeInfoPtr=[[TI]]
# ERR-NEXT: __ormix_personality: typeInfo=ValueError
# ERR-NEXT: __ormix_personality: matching action found
# ERR-NEXT: __ormix_personality: => jumping to landing pad

# ERR-NEXT: __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
# ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=ValueError
# ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA4:]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA4+0x2c]]
# ERR-NEXT: __ormix_personality: call site (start=+0x80000000, len=16, landingPad=+0x80000000, actionValue=0)
# ERR-NEXT: __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=1)
# ERR-NEXT: __ormix_personality: => call site matches pc
# ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA4+0x23]]
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA4+0x2c]] typeInfoPtr=[[TI]]
# ERR-NEXT: __ormix_personality: typeInfo=ValueError
# ERR-NEXT: __ormix_personality: matching action found
# ERR-NEXT: __ormix_personality: => handler found
# ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=ValueError
# ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA4]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA4+0x2c]]
# ERR-NEXT: __ormix_personality: call site (start=+0x80000000, len=16, landingPad=+0x80000000, actionValue=0)
# ERR-NEXT: __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=1)
# ERR-NEXT: __ormix_personality: => call site matches pc
# ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA4+0x23]]
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA4+0x2c]] typeInfoPtr=[[TI]]
# ERR-NEXT: __ormix_personality: typeInfo=ValueError
# ERR-NEXT: __ormix_personality: matching action found
# ERR-NEXT: __ormix_personality: => jumping to landing pad

# ERR-NEXT: __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
# ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=ValueError
# ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA8:]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA8+0x48]]
# ERR-NEXT: __ormix_personality: call site (start=+0x100000000, len=1, landingPad=+0x100000000, actionValue=0)
# ERR-NEXT: __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=1)
# ERR-NEXT: __ormix_personality: => call site matches pc
# ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA8+0x3f]]
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA8+0x48]] typeInfoPtr=[[TI]]
# ERR-NEXT: __ormix_personality: typeInfo=ValueError
# ERR-NEXT: __ormix_personality: matching action found
# ERR-NEXT: __ormix_personality: => handler found
# ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=ValueError
# ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA8]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA8+0x48]]
# ERR-NEXT: __ormix_personality: call site (start=+0x100000000, len=1, landingPad=+0x100000000, actionValue=0)
# ERR-NEXT: __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=1)
# ERR-NEXT: __ormix_personality: => call site matches pc
# ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA8+0x3f]]
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA8+0x48]] typeInfoPtr=[[TI]]
# ERR-NEXT: __ormix_personality: typeInfo=ValueError
# ERR-NEXT: __ormix_personality: matching action found
# ERR-NEXT: __ormix_personality: => jumping to landing pad
# ERR-EMPTY:

	.text

# ---- udata2 call sites, lpStart omitted ----
	.p2align	4, 0x90
	.type	cs_udata2,@function
cs_udata2:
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
	leaq	.Lpad.udata2(%rip), %rdi
	movq	(%rdx), %rsi                    # payload->name
	xorl	%eax, %eax
	callq	printf@PLT
	popq	%rax
	.cfi_def_cfa_offset 8
	retq
.Lfunc_end0:
	.size	cs_udata2, .Lfunc_end0-cs_udata2
	.cfi_endproc

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception0:                           # lsda
	.byte	255                             # @LPStart Encoding = omit
	.byte	155                             # @TType Encoding = indirect pcrel sdata4
	.uleb128 .Lttbase0-.Lttbaseref0
.Lttbaseref0:                           # lsda+0x3
	.byte	2                               # Call site Encoding = udata2
	.uleb128 .Lcst_end0-.Lcst_begin0
.Lcst_begin0:                           # lsda+0x5
	.short	0x8000                          # past the function: start
	.short	0x8000                          #   length
	.short	0x8000                          #   landing pad
	.byte	0                               #   no action
	.short	.Ltmp0-.Lfunc_begin0            # the raise: start
	.short	.Ltmp1-.Ltmp0                   #   length
	.short	.Ltmp2-.Lfunc_begin0            #   landing pad
	.byte	1                               #   On action: 1
.Lcst_end0:                             # lsda+0x13: action table
	.byte	1                               # >> Action Record 1 <<: Catch TypeInfo 1
	.byte	0                               #   No further actions
	.p2align	2
.Ltmp3:                                 # TypeInfo 1
	.long	.LValueError.DW.stub-.Ltmp3
.Lttbase0:                              # lsda+0x1c: classInfo

# ---- udata4 call sites, lpStart udata4 ----
	.text
	.p2align	4, 0x90
	.type	cs_udata4,@function
cs_udata4:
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
.Ltmp12:                                # +0x10: landing pad
	leaq	.Lpad.udata4(%rip), %rdi
	movq	(%rdx), %rsi
	xorl	%eax, %eax
	callq	printf@PLT
	popq	%rax
	.cfi_def_cfa_offset 8
	retq
.Lfunc_end1:
	.size	cs_udata4, .Lfunc_end1-cs_udata4
	.cfi_endproc

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception1:                           # lsda
	.byte	3                               # @LPStart Encoding = udata4
	.long	0x10000                         # @LPStart, not a base of anything here
	.byte	155                             # @TType Encoding = indirect pcrel sdata4
	.uleb128 .Lttbase1-.Lttbaseref1
.Lttbaseref1:                           # lsda+0x7
	.byte	3                               # Call site Encoding = udata4
	.uleb128 .Lcst_end1-.Lcst_begin1
.Lcst_begin1:                           # lsda+0x9
	.long	0x80000000                      # past the function: start
	.long	16                              #   length
	.long	0x80000000                      #   landing pad
	.byte	0                               #   no action
	.long	.Ltmp10-.Lfunc_begin1           # the raise: start
	.long	.Ltmp11-.Ltmp10                 #   length
	.long	.Ltmp12-.Lfunc_begin1           #   landing pad
	.byte	1                               #   On action: 1
.Lcst_end1:                             # lsda+0x23: action table
	.byte	1                               # >> Action Record 1 <<: Catch TypeInfo 1
	.byte	0                               #   No further actions
	.p2align	2
.Ltmp13:                                # TypeInfo 1
	.long	.LValueError.DW.stub-.Ltmp13
.Lttbase1:                              # lsda+0x2c: classInfo

# ---- sdata8 call sites, lpStart absptr ----
	.text
	.p2align	4, 0x90
	.type	cs_sdata8,@function
cs_sdata8:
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
.Ltmp22:                                # +0x10: landing pad
	leaq	.Lpad.sdata8(%rip), %rdi
	movq	(%rdx), %rsi
	xorl	%eax, %eax
	callq	printf@PLT
	popq	%rax
	.cfi_def_cfa_offset 8
	retq
.Lfunc_end2:
	.size	cs_sdata8, .Lfunc_end2-cs_sdata8
	.cfi_endproc

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception2:                           # lsda
	.byte	0                               # @LPStart Encoding = absptr
	.quad	0x4000000000                    # @LPStart, not a base of anything here
	.byte	155                             # @TType Encoding = indirect pcrel sdata4
	.uleb128 .Lttbase2-.Lttbaseref2
.Lttbaseref2:                           # lsda+0xb
	.byte	12                              # Call site Encoding = sdata8
	.uleb128 .Lcst_end2-.Lcst_begin2
.Lcst_begin2:                           # lsda+0xd
	.quad	0x100000000                     # past the function: start
	.quad	1                               #   length
	.quad	0x100000000                     #   landing pad
	.byte	0                               #   no action
	.quad	.Ltmp20-.Lfunc_begin2           # the raise: start
	.quad	.Ltmp21-.Ltmp20                 #   length
	.quad	.Ltmp22-.Lfunc_begin2           #   landing pad
	.byte	1                               #   On action: 1
.Lcst_end2:                             # lsda+0x3f: action table
	.byte	1                               # >> Action Record 1 <<: Catch TypeInfo 1
	.byte	0                               #   No further actions
	.p2align	2
.Ltmp23:                                # TypeInfo 1
	.long	.LValueError.DW.stub-.Ltmp23
.Lttbase2:                              # lsda+0x48: classInfo

	.text
	.globl	main
	.p2align	4, 0x90
	.type	main,@function
main:
	.cfi_startproc
	pushq	%rax
	.cfi_def_cfa_offset 16
	callq	cs_udata2
	callq	cs_udata4
	callq	cs_sdata8
	xorl	%eax, %eax
	popq	%rcx
	.cfi_def_cfa_offset 8
	retq
.Lfunc_end3:
	.size	main, .Lfunc_end3-main
	.cfi_endproc

# The payload every function raises: name (the type identity), file, line,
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
.Lpad.udata2:
	.asciz	"udata2 call sites: landing pad caught %s\n"
.Lpad.udata4:
	.asciz	"udata4 call sites: landing pad caught %s\n"
.Lpad.sdata8:
	.asciz	"sdata8 call sites: landing pad caught %s\n"

	.hidden	DW.ref.__ormix_personality
	.weak	DW.ref.__ormix_personality
	.section	.data.DW.ref.__ormix_personality,"aGw",@progbits,DW.ref.__ormix_personality,comdat
	.p2align	3
	.type	DW.ref.__ormix_personality,@object
	.size	DW.ref.__ormix_personality, 8
DW.ref.__ormix_personality:
	.quad	__ormix_personality
	.section	".note.GNU-stack","",@progbits
