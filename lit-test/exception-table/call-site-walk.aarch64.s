// The aarch64 counterpart of call-site-walk.s: the same exception tables, with the
// code of common.aarch64.s, where a function raises from +0x4 (after its
// stp), its return address is +0x10 (the pc +0xf), and its pads are at
// +0x10 and +0x30; the offsets in the text below are x86-64's
// (+0x1, +0xd, +0xc), the checks are this target's.
// REQUIRES: aarch64
//
// How the call-site walk picks the record for a pc: records without a landing
// pad, the first covering record deciding, and both ends of the half-open
// range [start, start + length).
//
// Compilers emit one record per call range, sorted and never overlapping,
// so a record without landing pad (a call that may throw but needs no pad)
// never shares its range with another; the overlapping records below would
// not come out of one.  Both functions raise from the call at +0x1 (return
// address +0xd, so pc is +0xc) and have two landing pads, a right one at
// +0x10 and a wrong one at +0x30.
//   walk_pad_zero  [+0x0, +0xd) without landing pad covers the pc and is
//                  skipped; [+0x1, +0xd) -> +0x10 decides; a third covering
//                  record [+0x1, +0xd) -> +0x30 is never read.
//   walk_boundary  [+0x1, +0xc) -> +0x30 ends at the pc, which lies outside;
//                  [+0xc, +0xd) -> +0x10 starts at the pc and ends at the
//                  return address, and takes it.
//
// RUN: %ormixcc %s -o %t -I %S/Inputs/%{target}
// RUN: %expect-exit 0 %t 2> %t.err | FileCheck %s --check-prefix=OUT --match-full-lines
// RUN: FileCheck %s --check-prefix=ERR --match-full-lines < %t.err

// OUT:      walk_pad_zero: right landing pad caught ValueError
// OUT-NEXT: walk_boundary: right landing pad caught ValueError
// OUT-NEXT: walk_top_start: right landing pad caught ValueError
// OUT-EMPTY:

// ERR:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
// ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
// ERR-NEXT: __ormix_personality: => exception name=ValueError
// ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA0:]]
// ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xf)
// ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA0+0x18]]
// ERR-NEXT: __ormix_personality: call site (start=+(nil), len=16, landingPad=+(nil), actionValue=0)
// ERR-NEXT: __ormix_personality: no landing pad, skipping
// ERR-NEXT: __ormix_personality: call site (start=+0x4, len=12, landingPad=+0x10, actionValue=1)
// ERR-NEXT: __ormix_personality: => call site matches pc
// ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA0+0x11]]
// ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
// ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA0+0x18]] typeInfoPtr={{0x[0-9a-f]+}}
// ERR-NEXT: __ormix_personality: typeInfo=ValueError
// ERR-NEXT: __ormix_personality: matching action found
// ERR-NEXT: __ormix_personality: => handler found
// ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
// ERR-NEXT: __ormix_personality: => exception name=ValueError
// ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA0]]
// ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xf)
// ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA0+0x18]]
// ERR-NEXT: __ormix_personality: call site (start=+(nil), len=16, landingPad=+(nil), actionValue=0)
// ERR-NEXT: __ormix_personality: no landing pad, skipping
// ERR-NEXT: __ormix_personality: call site (start=+0x4, len=12, landingPad=+0x10, actionValue=1)
// ERR-NEXT: __ormix_personality: => call site matches pc
// ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA0+0x11]]
// ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
// ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA0+0x18]] typeInfoPtr={{0x[0-9a-f]+}}
// ERR-NEXT: __ormix_personality: typeInfo=ValueError
// ERR-NEXT: __ormix_personality: matching action found
// ERR-NEXT: __ormix_personality: => jumping to landing pad

// ERR-NEXT: __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
// ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
// ERR-NEXT: __ormix_personality: => exception name=ValueError
// ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA1:]]
// ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xf)
// ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA1+0x14]]
// ERR-NEXT: __ormix_personality: call site (start=+0x4, len=11, landingPad=+0x30, actionValue=1)
// ERR-NEXT: __ormix_personality: call site (start=+0xf, len=1, landingPad=+0x10, actionValue=1)
// ERR-NEXT: __ormix_personality: => call site matches pc
// ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA1+0xd]]
// ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
// ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA1+0x14]] typeInfoPtr={{0x[0-9a-f]+}}
// ERR-NEXT: __ormix_personality: typeInfo=ValueError
// ERR-NEXT: __ormix_personality: matching action found
// ERR-NEXT: __ormix_personality: => handler found
// ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
// ERR-NEXT: __ormix_personality: => exception name=ValueError
// ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA1]]
// ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xf)
// ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA1+0x14]]
// ERR-NEXT: __ormix_personality: call site (start=+0x4, len=11, landingPad=+0x30, actionValue=1)
// ERR-NEXT: __ormix_personality: call site (start=+0xf, len=1, landingPad=+0x10, actionValue=1)
// ERR-NEXT: __ormix_personality: => call site matches pc
// ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA1+0xd]]
// ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
// ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA1+0x14]] typeInfoPtr={{0x[0-9a-f]+}}
// ERR-NEXT: __ormix_personality: typeInfo=ValueError
// ERR-NEXT: __ormix_personality: matching action found
// ERR-NEXT: __ormix_personality: => jumping to landing pad

// ERR-NEXT: __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
// ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
// ERR-NEXT: __ormix_personality: => exception name=ValueError
// ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA2:]]
// ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xf)
// ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA2+0x1c]]
// ERR-NEXT: __ormix_personality: call site (start=+0xfffffffffffffff0, len=32, landingPad=+0x30, actionValue=1)
// ERR-NEXT: __ormix_personality: call site (start=+0x4, len=12, landingPad=+0x10, actionValue=1)
// ERR-NEXT: __ormix_personality: => call site matches pc
// ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA2+0x16]]
// ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
// ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA2+0x1c]] typeInfoPtr={{0x[0-9a-f]+}}
// ERR-NEXT: __ormix_personality: typeInfo=ValueError
// ERR-NEXT: __ormix_personality: matching action found
// ERR-NEXT: __ormix_personality: => handler found
// ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
// ERR-NEXT: __ormix_personality: => exception name=ValueError
// ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA2]]
// ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xf)
// ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA2+0x1c]]
// ERR-NEXT: __ormix_personality: call site (start=+0xfffffffffffffff0, len=32, landingPad=+0x30, actionValue=1)
// ERR-NEXT: __ormix_personality: call site (start=+0x4, len=12, landingPad=+0x10, actionValue=1)
// ERR-NEXT: __ormix_personality: => call site matches pc
// ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA2+0x16]]
// ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
// ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA2+0x1c]] typeInfoPtr={{0x[0-9a-f]+}}
// ERR-NEXT: __ormix_personality: typeInfo=ValueError
// ERR-NEXT: __ormix_personality: matching action found
// ERR-NEXT: __ormix_personality: => jumping to landing pad
// ERR-EMPTY:

	.include "common.s"                     // the payload, type names, function shapes

// ---- a record without landing pad before the deciding one ----
	catching_function walk_pad_zero, .Lexception0, .Lright.pad_zero, .Lwrong.pad_zero

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception0:                           // lsda
	.byte	255                             // @LPStart Encoding = omit
	.byte	155                             // @TType Encoding = indirect pcrel sdata4
	.uleb128 .Lttbase0-.Lttbaseref0
.Lttbaseref0:
	.byte	1                               // Call site Encoding = uleb128
	.uleb128 .Lcst_end0-.Lcst_begin0
.Lcst_begin0:                           // lsda+0x5
	.uleb128 0                              // whole call, no landing pad
	.uleb128 .Lwalk_pad_zero.ret-.Lwalk_pad_zero.begin
	.byte	0
	.byte	0
	.uleb128 .Lwalk_pad_zero.call-.Lwalk_pad_zero.begin   // the call -> right pad
	.uleb128 .Lwalk_pad_zero.ret-.Lwalk_pad_zero.call
	.uleb128 .Lwalk_pad_zero.pad-.Lwalk_pad_zero.begin
	.byte	1
	.uleb128 .Lwalk_pad_zero.call-.Lwalk_pad_zero.begin   // the call again -> wrong pad
	.uleb128 .Lwalk_pad_zero.ret-.Lwalk_pad_zero.call
	.uleb128 .Lwalk_pad_zero.wrong_pad-.Lwalk_pad_zero.begin
	.byte	1
.Lcst_end0:                             // lsda+0x11: action table
	.byte	1                               // >> Action Record 1 <<: Catch TypeInfo 1
	.byte	0                               //   No further actions
	.p2align	2
.Ltmp4:                                 // TypeInfo 1
	.word	.LValueError.DW.stub-.Ltmp4
.Lttbase0:                              // lsda+0x18: classInfo

// ---- the two ends of a record's range ----
	catching_function walk_boundary, .Lexception1, .Lright.boundary, .Lwrong.boundary

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception1:                           // lsda
	.byte	255                             // @LPStart Encoding = omit
	.byte	155                             // @TType Encoding = indirect pcrel sdata4
	.uleb128 .Lttbase1-.Lttbaseref1
.Lttbaseref1:
	.byte	1                               // Call site Encoding = uleb128
	.uleb128 .Lcst_end1-.Lcst_begin1
.Lcst_begin1:                           // lsda+0x5
	.uleb128 .Lwalk_boundary.call-.Lwalk_boundary.begin   // up to the pc, not including it
	.uleb128 .Lwalk_boundary.ret-1-.Lwalk_boundary.call
	.uleb128 .Lwalk_boundary.wrong_pad-.Lwalk_boundary.begin
	.byte	1
	.uleb128 .Lwalk_boundary.ret-1-.Lwalk_boundary.begin  // from the pc to the return address
	.uleb128 1
	.uleb128 .Lwalk_boundary.pad-.Lwalk_boundary.begin
	.byte	1
.Lcst_end1:                             // lsda+0xd: action table
	.byte	1                               // >> Action Record 1 <<: Catch TypeInfo 1
	.byte	0                               //   No further actions
	.p2align	2
.Ltmp14:                                // TypeInfo 1
	.word	.LValueError.DW.stub-.Ltmp14
.Lttbase1:                              // lsda+0x14: classInfo

// ---- a start near the top of the address range ----
	catching_function walk_top_start, .Lexception2, .Lright.top_start, .Lwrong.top_start

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception2:                           // lsda
	.byte	255                             // @LPStart Encoding = omit
	.byte	155                             // @TType Encoding = indirect pcrel sdata4
	.uleb128 .Lttbase2-.Lttbaseref2
.Lttbaseref2:
	.byte	1                               // Call site Encoding = uleb128
	.uleb128 .Lcst_end2-.Lcst_begin2
.Lcst_begin2:                           // lsda+0x5
	.uleb128 0xfffffffffffffff0             // 16 below zero, 32 long -> wrong pad
	.uleb128 0x20
	.uleb128 .Lwalk_top_start.wrong_pad-.Lwalk_top_start.begin
	.byte	1
	.uleb128 .Lwalk_top_start.call-.Lwalk_top_start.begin  // the call -> right pad
	.uleb128 .Lwalk_top_start.ret-.Lwalk_top_start.call
	.uleb128 .Lwalk_top_start.pad-.Lwalk_top_start.begin
	.byte	1
.Lcst_end2:                             // lsda+0x16: action table
	.byte	1                               // >> Action Record 1 <<: Catch TypeInfo 1
	.byte	0                               //   No further actions
	.p2align	2
.Ltmp24:                                // TypeInfo 1
	.word	.LValueError.DW.stub-.Ltmp24
.Lttbase2:                              // lsda+0x1c: classInfo

	main_calling walk_pad_zero, walk_boundary, walk_top_start

	ormix_payload .LValueError

	.section	.rodata.str1.1,"aMS",@progbits,1
.Lright.pad_zero:
	.asciz	"walk_pad_zero: right landing pad caught %s\n"
.Lwrong.pad_zero:
	.asciz	"walk_pad_zero: wrong landing pad caught %s\n"
.Lright.boundary:
	.asciz	"walk_boundary: right landing pad caught %s\n"
.Lwrong.boundary:
	.asciz	"walk_boundary: wrong landing pad caught %s\n"
.Lright.top_start:
	.asciz	"walk_top_start: right landing pad caught %s\n"
.Lwrong.top_start:
	.asciz	"walk_top_start: wrong landing pad caught %s\n"
