// The aarch64 counterpart of frame-without-unwind-info.s: the same
// program, the same table, in AArch64 code, so that every offset is known:
//   main          prints the two functions' addresses on stderr, calls no_cfi
//   no_cfi        no CFI at all: no FDE covers it
//                   +0x0 stp, +0x4 bl raise_payload, +0x8 return address
//   raise_payload CFI, the personality and a table whose one record, without
//                 landing pad, covers the call
//                   +0x0 stp, +0x4 adrp, add, +0xc bl __ormix_raise, +0x10
//                   return address, so the personality's pc is +0xf
//
// The frame without an FDE ends the search and the forced unwinding, as on
// x86-64: it traces and reports as (nil) plus its ip, on libgcc_s and on
// LLVM's libunwind alike, in every run.
// REQUIRES: aarch64
//
// RUN: %matrix --modes=O0 --unwinders=both --flags='-I %S/../exception-table/Inputs/%{target}' --link-flags=-rdynamic \
// RUN:   --exit=1 --output=CHECK %s

// CHECK:          no_cfi=0x[[#%x,NO_CFI:]] raise_payload=0x[[#%x,RAISE:]]
// CHECK-NEXT:     __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
// CHECK-NEXT:     __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
// CHECK-NEXT:     __ormix_personality: => exception name=ValueError
// CHECK-NEXT:     __ormix_personality: lsda={{0x[0-9a-f]+}}
// CHECK-NEXT:     __ormix_personality: => pc=0x[[#%x,RAISE+0xf]] (0x[[#%x,RAISE]]+0xf)
// CHECK-NEXT:     __ormix_personality: call site (start=+0x4, len=12, landingPad=+(nil), actionValue=0)
// CHECK-NEXT:     __ormix_personality: no landing pad, skipping
// CHECK-NEXT:     __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+[[O0:0x[0-9a-f]+]])
// CHECK-NEXT:     __ormix_uncaught_exception: continue
// CHECK-NEXT:     __ormix_uncaught_exception: ===> uncaught (pc=0x[[#%x,RAISE]]+0x10)
// CHECK-NEXT:     __ormix_uncaught_exception: continue
// CHECK-NEXT:     __ormix_personality: ===> entry (actions = cleanup force-unwind; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
// CHECK-NEXT:     __ormix_personality: => exception name=ValueError
// CHECK-NEXT:     __ormix_personality: lsda={{0x[0-9a-f]+}}
// CHECK-NEXT:     __ormix_personality: => pc=0x[[#%x,RAISE+0xf]] (0x[[#%x,RAISE]]+0xf)
// CHECK-NEXT:     __ormix_personality: call site (start=+0x4, len=12, landingPad=+(nil), actionValue=0)
// CHECK-NEXT:     __ormix_personality: no landing pad, skipping
// CHECK-NEXT:     __ormix_uncaught_exception: ===> uncaught (pc=(nil)+0x[[#%x,NO_CFI+8]])
// CHECK-NEXT:     __ormix_uncaught_exception: end of stack
// CHECK-NEXT:     Uncaught ValueError: bad data (1, 2, 3)
// CHECK-NEXT:     at tables.om:7:4
// CHECK-NEXT:     at __ormix_raise+[[O0]]
// CHECK-NEXT:     at raise_payload+0x10
// CHECK-NEXT:     at (nil)+0x[[#%x,NO_CFI+8]]
// CHECK-EMPTY:

	.include "common.s"             // the payload, type names, DW.ref.__ormix_personality

	.text
	.globl	raise_payload
	.p2align	4
	.type	raise_payload,@function
raise_payload:
.Lraise.begin:
	.cfi_startproc
	.cfi_personality 155, DW.ref.__ormix_personality
	.cfi_lsda 27, .Lexception0
	stp	x29, x30, [sp, #-16]!           // +0x0
	.cfi_def_cfa_offset 16
	.cfi_offset w30, -8
	.cfi_offset w29, -16
.Lraise.call:                           // +0x4
	adrp	x0, payload
	add	x0, x0, :lo12:payload
	bl	__ormix_raise
.Lraise.ret:                            // +0x10
	.cfi_endproc
	.size	raise_payload, .-raise_payload

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception0:
	.byte	255                             // @LPStart Encoding = omit
	.byte	255                             // @TType Encoding = omit
	.byte	1                               // Call site Encoding = uleb128
	.uleb128 .Lcst_end0-.Lcst_begin0
.Lcst_begin0:
	.uleb128 .Lraise.call-.Lraise.begin     // the raise: no landing pad
	.uleb128 .Lraise.ret-.Lraise.call
	.byte	0
	.byte	0
.Lcst_end0:

// No .cfi_startproc: the assembler writes no FDE for this function.
	.text
	.globl	no_cfi
	.p2align	4
	.type	no_cfi,@function
no_cfi:
	stp	x29, x30, [sp, #-16]!           // +0x0
	bl	raise_payload                   // +0x4
	ldp	x29, x30, [sp], #16             // +0x8: return address
	ret
	.size	no_cfi, .-no_cfi

	ormix_main_begin
	adrp	x8, :got:stderr
	ldr	x8, [x8, :got_lo12:stderr]
	ldr	x0, [x8]
	adrp	x1, .Laddresses
	add	x1, x1, :lo12:.Laddresses
	adrp	x2, no_cfi
	add	x2, x2, :lo12:no_cfi
	adrp	x3, raise_payload
	add	x3, x3, :lo12:raise_payload
	bl	fprintf
	bl	no_cfi
	ormix_main_end

	ormix_payload .LValueError

	.section	.rodata.str1.1,"aMS",@progbits,1
.Laddresses:
	.asciz	"no_cfi=%p raise_payload=%p\n"
