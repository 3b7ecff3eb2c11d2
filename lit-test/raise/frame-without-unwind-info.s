# An uncaught exception whose unwinding reaches a frame without unwind
# information, hand-written so that every offset is known:
#   main          prints the two functions' addresses on stderr, calls no_cfi
#   no_cfi        no CFI at all: no FDE covers it
#                   +0x0 push, +0x1 call raise_payload, +0x6 return address
#   raise_payload CFI, the personality and a table whose one record, without
#                 landing pad, covers the call
#                   +0x0 push, +0x1 lea, +0x8 call __ormix_raise, +0xd
#                   return address, so the personality's pc is +0xc
#
# The personality's pc line prints the pc (ip - 1) next to the region start
# and the offset it is made of; the stop function and the report use the ip
# itself.  The frame without an FDE ends the search (end of stack: nobody
# catches) and then the forced unwinding: the stop function gets it with
# _UA_END_OF_STACK and its ip, but no region start of its own (libgcc_s
# would leave raise_payload's there), so the trace and the report give it as
# (nil) plus the ip.  LLVM's libunwind does the same: the program runs on
# both unwinders in every run.  The program is x86-64 code; its aarch64
# counterpart is frame-without-unwind-info.aarch64.s.
# REQUIRES: x86_64
#
# RUN: %matrix --modes=O0 --unwinders=both --flags='-I %S/../exception-table/Inputs/%{target}' --link-flags=-rdynamic \
# RUN:   --exit=1 --output=CHECK %s

# CHECK:          no_cfi=0x[[#%x,NO_CFI:]] raise_payload=0x[[#%x,RAISE:]]
# CHECK-NEXT:     __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
# CHECK-NEXT:     __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# CHECK-NEXT:     __ormix_personality: => exception name=ValueError
# CHECK-NEXT:     __ormix_personality: lsda={{0x[0-9a-f]+}}
# CHECK-NEXT:     __ormix_personality: => pc=0x[[#%x,RAISE+0xc]] (0x[[#%x,RAISE]]+0xc)
# CHECK-NEXT:     __ormix_personality: call site (start=+0x1, len=12, landingPad=+(nil), actionValue=0)
# CHECK-NEXT:     __ormix_personality: no landing pad, skipping
# CHECK-NEXT:     __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O0:0x[0-9a-f]+]])
# CHECK-NEXT:     __ormix_uncaught_exception: continue
# CHECK-NEXT:     __ormix_uncaught_exception: ===> uncaught (pc=0x[[#%x,RAISE]]+0xd)
# CHECK-NEXT:     __ormix_uncaught_exception: continue
# CHECK-NEXT:     __ormix_personality: ===> entry (actions = cleanup force-unwind; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# CHECK-NEXT:     __ormix_personality: => exception name=ValueError
# CHECK-NEXT:     __ormix_personality: lsda={{0x[0-9a-f]+}}
# CHECK-NEXT:     __ormix_personality: => pc=0x[[#%x,RAISE+0xc]] (0x[[#%x,RAISE]]+0xc)
# CHECK-NEXT:     __ormix_personality: call site (start=+0x1, len=12, landingPad=+(nil), actionValue=0)
# CHECK-NEXT:     __ormix_personality: no landing pad, skipping
# CHECK-NEXT:     __ormix_uncaught_exception: ===> uncaught (pc=(nil)+0x[[#%x,NO_CFI+6]])
# CHECK-NEXT:     __ormix_uncaught_exception: end of stack
# CHECK-NEXT:     Uncaught ValueError: bad data (1, 2, 3)
# CHECK-NEXT:     at tables.om:7:4
# CHECK-NEXT:     at __ormix_raise+[[O0]]
# CHECK-NEXT:     at raise_payload+0xd
# CHECK-NEXT:     at (nil)+0x[[#%x,NO_CFI+6]]
# CHECK-EMPTY:

	.include "common.s"                     # the payload, type names, DW.ref.__ormix_personality

	.text
	.globl	raise_payload
	.p2align	4, 0x90
	.type	raise_payload,@function
raise_payload:
.Lraise.begin:
	.cfi_startproc
	.cfi_personality 155, DW.ref.__ormix_personality
	.cfi_lsda 27, .Lexception0
	pushq	%rax                            # +0x0
	.cfi_def_cfa_offset 16
.Lraise.call:                           # +0x1
	leaq	payload(%rip), %rdi
	callq	__ormix_raise@PLT
.Lraise.ret:                            # +0xd
	.cfi_endproc
	.size	raise_payload, .-raise_payload

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception0:
	.byte	255                             # @LPStart Encoding = omit
	.byte	255                             # @TType Encoding = omit
	.byte	1                               # Call site Encoding = uleb128
	.uleb128 .Lcst_end0-.Lcst_begin0
.Lcst_begin0:
	.uleb128 .Lraise.call-.Lraise.begin     # the raise: no landing pad
	.uleb128 .Lraise.ret-.Lraise.call
	.byte	0
	.byte	0
.Lcst_end0:

# No .cfi_startproc: the assembler writes no FDE for this function.
	.text
	.globl	no_cfi
	.p2align	4, 0x90
	.type	no_cfi,@function
no_cfi:
	pushq	%rax                            # +0x0
	callq	raise_payload                   # +0x1
	popq	%rax                            # +0x6: return address
	retq
	.size	no_cfi, .-no_cfi

	ormix_main_begin
	movq	stderr@GOTPCREL(%rip), %rax
	movq	(%rax), %rdi
	leaq	.Laddresses(%rip), %rsi
	leaq	no_cfi(%rip), %rdx
	leaq	raise_payload(%rip), %rcx
	xorl	%eax, %eax
	callq	fprintf@PLT
	callq	no_cfi
	ormix_main_end

	ormix_payload .LValueError

	.section	.rodata.str1.1,"aMS",@progbits,1
.Laddresses:
	.asciz	"no_cfi=%p raise_payload=%p\n"
