# The table of a function split over two sections, as LLVM writes it for
# basic-block sections and machine-function splitting: one header and run
# of call-site records per fragment, each header naming an lpStart (the
# fragment with the landing pads), and one action and type table shared by
# both, which every header's call-site table length runs up to.  So the
# first fragment's "call-site table" also holds the second fragment's
# header and records.
#
# split_frame raises from its first fragment (the call at +0x1, pc +0xc).
# Its first record [+0x0, +0xd) has no landing pad and covers the pc: in a
# table with an lpStart that decides the frame, which has nothing for the
# exception, and the walk ends there.  The second record covers the pc too
# and would lead to a pad whose clause catches ValueError: it is not read
# (a compiler does not write it; it is here to show that the walk stopped),
# and neither are the second fragment's header and records.  main, called
# around it, catches the exception.
#
# x86-64 code; the aarch64 counterpart is split-table.aarch64.s.
# REQUIRES: x86_64
# RUN: %ormixcc %s -o %t -I %S/Inputs/%{target}
# RUN: %expect-exit 0 %t 2> %t.err | FileCheck %s --check-prefix=OUT --match-full-lines
# RUN: FileCheck %s --check-prefix=ERR --match-full-lines < %t.err

# OUT:      main: landing pad caught ValueError
# OUT-EMPTY:

# ERR:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
# ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ:0x[0-9a-f]+]], context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=ValueError
# ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA:]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA+0x30]]
# ERR-NEXT: __ormix_personality: call site (start=+(nil), len=13, landingPad=+(nil), actionValue=0)
# ERR-NEXT: __ormix_personality: no landing pad, skipping
# ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=ValueError
# ERR-NEXT: __ormix_personality: lsda=[[LSDA_MAIN:0x[0-9a-f]+]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0x5)
# ERR-NEXT: __ormix_personality: classInfo=[[CI_MAIN:0x[0-9a-f]+]]
# ERR-NEXT: __ormix_personality: call site (start=+0x1, len=5, landingPad=+0x10, actionValue=1)
# ERR-NEXT: __ormix_personality: => call site matches pc
# ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=[[CI_MAIN]] typeInfoPtr={{0x[0-9a-f]+}}
# ERR-NEXT: __ormix_personality: typeInfo=ValueError
# ERR-NEXT: __ormix_personality: matching action found
# ERR-NEXT: __ormix_personality: => handler found
# ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=ValueError
# ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA+0x30]]
# ERR-NEXT: __ormix_personality: call site (start=+(nil), len=13, landingPad=+(nil), actionValue=0)
# ERR-NEXT: __ormix_personality: no landing pad, skipping
# ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=ValueError
# ERR-NEXT: __ormix_personality: lsda=[[LSDA_MAIN]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0x5)
# ERR-NEXT: __ormix_personality: classInfo=[[CI_MAIN]]
# ERR-NEXT: __ormix_personality: call site (start=+0x1, len=5, landingPad=+0x10, actionValue=1)
# ERR-NEXT: __ormix_personality: => call site matches pc
# ERR-NEXT: __ormix_personality: actionEntry={{0x[0-9a-f]+}}
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=[[CI_MAIN]] typeInfoPtr={{0x[0-9a-f]+}}
# ERR-NEXT: __ormix_personality: typeInfo=ValueError
# ERR-NEXT: __ormix_personality: matching action found
# ERR-NEXT: __ormix_personality: => jumping to landing pad
# ERR-EMPTY:

	.include "common.s"                     # the payload, type names, function shapes

# ---- split_frame: two fragments ----
	.text
	.p2align	4, 0x90
	.type	split_frame,@function
split_frame:                            # first fragment: the raise
.Lsplit.begin:
	.cfi_startproc
	.cfi_personality 155, DW.ref.__ormix_personality
	.cfi_lsda 27, .Lexception_first
	pushq	%rax                            # +0x0
	.cfi_def_cfa_offset 16
.Lsplit.call:                           # +0x1
	leaq	payload(%rip), %rdi
	callq	__ormix_raise@PLT
.Lsplit.ret:                            # +0xd
	.cfi_endproc
	.size	split_frame, .-split_frame

	.section	.text.split.split_frame,"ax",@progbits
.Lsplit.pads:                           # second fragment: the landing pads
	.cfi_startproc
	.cfi_personality 155, DW.ref.__ormix_personality
	.cfi_lsda 27, .Lexception_pads
	.cfi_def_cfa_offset 16
	nop                                     # a pad at lpStart + 0 would be none
.Lsplit.wrong_pad:
	ormix_print_caught .Lwrong
	popq	%rax
	.cfi_def_cfa_offset 8
	retq
.Lsplit.pads.end:
	.cfi_endproc

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception_first:                      # lsda
	.byte	16                              # @LPStart Encoding = pcrel
.Lfirst.lpstart:
	.quad	.Lsplit.pads-.Lfirst.lpstart
	.byte	155                             # @TType Encoding = indirect pcrel sdata4
	.uleb128 .Lttbase-.Lfirst.ttbaseref
.Lfirst.ttbaseref:
	.byte	1                               # Call site Encoding = uleb128
	.uleb128 .Laction_table-.Lfirst.cst
.Lfirst.cst:                            # lsda+0xd
	.uleb128 0                              # the whole call: no landing pad
	.uleb128 .Lsplit.ret-.Lsplit.begin
	.byte	0
	.byte	0
	.uleb128 .Lsplit.call-.Lsplit.begin     # the call again -> a pad that catches
	.uleb128 .Lsplit.ret-.Lsplit.call
	.uleb128 .Lsplit.wrong_pad-.Lsplit.pads
	.uleb128 .Lcatch-.Laction_table+1
	.p2align	2
.Lexception_pads:                       # the second fragment's header
	.byte	16                              # @LPStart Encoding = pcrel
.Lpads.lpstart:
	.quad	.Lsplit.pads-.Lpads.lpstart
	.byte	155                             # @TType Encoding = indirect pcrel sdata4
	.uleb128 .Lttbase-.Lpads.ttbaseref
.Lpads.ttbaseref:
	.byte	1                               # Call site Encoding = uleb128
	.uleb128 .Laction_table-.Lpads.cst
.Lpads.cst:
	.uleb128 0                              # the pads' calls: no landing pad
	.uleb128 .Lsplit.pads.end-.Lsplit.pads
	.byte	0
	.byte	0
.Laction_table:                         # shared by both fragments
.Lcatch:
	.byte	1                               # >> Action Record 1 <<: Catch TypeInfo 1
	.byte	0                               #   No further actions
	.p2align	2
.Lsplit.ti:                             # TypeInfo 1
	.long	.LValueError.DW.stub-.Lsplit.ti
.Lttbase:                               # lsda+0x30: classInfo

# ---- main: catches ValueError around split_frame ----
	.text
	.globl	main
	.p2align	4, 0x90
	.type	main,@function
main:
.Lmain.begin:
	.cfi_startproc
	.cfi_personality 155, DW.ref.__ormix_personality
	.cfi_lsda 27, .Lexception_main
	pushq	%rax                            # +0x0
	.cfi_def_cfa_offset 16
.Lmain.call:                            # +0x1
	callq	split_frame
.Lmain.ret:                             # +0x6
	.p2align	4, 0x90
.Lmain.pad:                             # +0x10
	ormix_print_caught .Lright
	ormix_main_end

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception_main:
	.byte	255                             # @LPStart Encoding = omit
	.byte	155                             # @TType Encoding = indirect pcrel sdata4
	.uleb128 .Lttbase_main-.Lmain.ttbaseref
.Lmain.ttbaseref:
	.byte	1                               # Call site Encoding = uleb128
	.uleb128 .Lmain.cst_end-.Lmain.cst
.Lmain.cst:
	.uleb128 .Lmain.call-.Lmain.begin
	.uleb128 .Lmain.ret-.Lmain.call
	.uleb128 .Lmain.pad-.Lmain.begin
	.byte	1
.Lmain.cst_end:
	.byte	1                               # >> Action Record 1 <<: Catch TypeInfo 1
	.byte	0                               #   No further actions
	.p2align	2
.Lmain.ti:                              # TypeInfo 1
	.long	.LValueError.DW.stub-.Lmain.ti
.Lttbase_main:

	ormix_payload .LValueError

	.section	.rodata.str1.1,"aMS",@progbits,1
.Lright:
	.asciz	"main: landing pad caught %s\n"
.Lwrong:
	.asciz	"split_frame: landing pad caught %s\n"
