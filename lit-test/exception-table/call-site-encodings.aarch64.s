// The aarch64 counterpart of call-site-encodings.s: the same exception tables, with the
// code of common.aarch64.s, where a function raises from +0x4 (after its
// stp), its return address is +0x10 (the pc +0xf), and its pads are at
// +0x10 and +0x30; the offsets in the text below are x86-64's
// (+0x1, +0xd, +0xc), the checks are this target's.
// REQUIRES: aarch64
//
// Call-site tables in fixed-width encodings, and landing-pad bases named by
// lpStart.
//
// Compilers on this target write call-site fields as uleb128 (0x01), udata4
// only where the assembler lacks .uleb128, and omit lpStart (0xFF) unless the
// landing pads sit in another section than the code.  A table may as well
// use udata2 (0x02), udata4 (0x03) or sdata8 (0x0C) fields, and may name its
// own landing-pad base in lpStart; then a landing pad is lpStart + landingPad
// instead of region start + landingPad.  Each function below raises from the
// same place (the call at +0x1, return address +0xd, so pc is +0xc; the
// landing pad is aligned to +0x10) and catches the exception itself:
//   cs_udata2  udata2 fields; lpStart omitted: the pad is +0x10
//   cs_udata4  udata4 fields; lpStart pcrel sdata4, 0x100 below the pad
//   cs_sdata8  sdata8 fields; lpStart absptr, 0x200 below the pad
// Taken from the region start instead, those two pads would be far past the
// function.  The absolute lpStart needs a position-dependent link.
// The first record of each table lies past the function and covers nothing;
// its values have the top bit of a udata2 / udata4 field set (zero-extended,
// not sign-extended) or need more than 32 bits (all 8 sdata8 bytes are read).
//
// RUN: %ormixcc %s -o %t -I %S/Inputs/%{target} -no-pie
// RUN: %expect-exit 0 %t 2> %t.err | FileCheck %s --check-prefix=OUT --match-full-lines
// RUN: FileCheck %s --check-prefix=ERR --match-full-lines < %t.err

// OUT:      udata2 call sites: landing pad caught ValueError
// OUT-NEXT: udata4 call sites: landing pad caught ValueError
// OUT-NEXT: sdata8 call sites: landing pad caught ValueError
// OUT-EMPTY:

// ERR:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
// ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ:0x[0-9a-f]+]], context={{0x[0-9a-f]+}})
// ERR-NEXT: __ormix_personality: => exception name=ValueError
// ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA2:]]
// ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xf)
// ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA2+0x1c]]
// ERR-NEXT: __ormix_personality: call site (start=+0x8000, len=32768, landingPad=+0x8000, actionValue=0)
// ERR-NEXT: __ormix_personality: call site (start=+0x4, len=12, landingPad=+0x10, actionValue=1)
// ERR-NEXT: __ormix_personality: => call site matches pc
// ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA2+0x13]]
// ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
// ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA2+0x1c]] typeInfoPtr=[[TI:0x[0-9a-f]+]]
// ERR-NEXT: __ormix_personality: typeInfo=ValueError
// ERR-NEXT: __ormix_personality: matching action found
// ERR-NEXT: __ormix_personality: => handler found
// ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
// ERR-NEXT: __ormix_personality: => exception name=ValueError
// ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA2]]
// ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xf)
// ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA2+0x1c]]
// ERR-NEXT: __ormix_personality: call site (start=+0x8000, len=32768, landingPad=+0x8000, actionValue=0)
// ERR-NEXT: __ormix_personality: call site (start=+0x4, len=12, landingPad=+0x10, actionValue=1)
// ERR-NEXT: __ormix_personality: => call site matches pc
// ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA2+0x13]]
// ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
// ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA2+0x1c]] typeInfoPtr=[[TI]]
// ERR-NEXT: __ormix_personality: typeInfo=ValueError
// ERR-NEXT: __ormix_personality: matching action found
// ERR-NEXT: __ormix_personality: => jumping to landing pad

// ERR-NEXT: __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
// ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
// ERR-NEXT: __ormix_personality: => exception name=ValueError
// ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA4:]]
// ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xf)
// ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA4+0x2c]]
// ERR-NEXT: __ormix_personality: call site (start=+0x80000000, len=16, landingPad=+0x80000000, actionValue=0)
// ERR-NEXT: __ormix_personality: call site (start=+0x4, len=12, landingPad=+0x100, actionValue=1)
// ERR-NEXT: __ormix_personality: => call site matches pc
// ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA4+0x23]]
// ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
// ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA4+0x2c]] typeInfoPtr=[[TI]]
// ERR-NEXT: __ormix_personality: typeInfo=ValueError
// ERR-NEXT: __ormix_personality: matching action found
// ERR-NEXT: __ormix_personality: => handler found
// ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
// ERR-NEXT: __ormix_personality: => exception name=ValueError
// ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA4]]
// ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xf)
// ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA4+0x2c]]
// ERR-NEXT: __ormix_personality: call site (start=+0x80000000, len=16, landingPad=+0x80000000, actionValue=0)
// ERR-NEXT: __ormix_personality: call site (start=+0x4, len=12, landingPad=+0x100, actionValue=1)
// ERR-NEXT: __ormix_personality: => call site matches pc
// ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA4+0x23]]
// ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
// ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA4+0x2c]] typeInfoPtr=[[TI]]
// ERR-NEXT: __ormix_personality: typeInfo=ValueError
// ERR-NEXT: __ormix_personality: matching action found
// ERR-NEXT: __ormix_personality: => jumping to landing pad

// ERR-NEXT: __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
// ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
// ERR-NEXT: __ormix_personality: => exception name=ValueError
// ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA8:]]
// ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xf)
// ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA8+0x48]]
// ERR-NEXT: __ormix_personality: call site (start=+0x100000000, len=1, landingPad=+0x100000000, actionValue=0)
// ERR-NEXT: __ormix_personality: call site (start=+0x4, len=12, landingPad=+0x200, actionValue=1)
// ERR-NEXT: __ormix_personality: => call site matches pc
// ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA8+0x3f]]
// ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
// ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA8+0x48]] typeInfoPtr=[[TI]]
// ERR-NEXT: __ormix_personality: typeInfo=ValueError
// ERR-NEXT: __ormix_personality: matching action found
// ERR-NEXT: __ormix_personality: => handler found
// ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=[[OBJ]], context={{0x[0-9a-f]+}})
// ERR-NEXT: __ormix_personality: => exception name=ValueError
// ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA8]]
// ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xf)
// ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA8+0x48]]
// ERR-NEXT: __ormix_personality: call site (start=+0x100000000, len=1, landingPad=+0x100000000, actionValue=0)
// ERR-NEXT: __ormix_personality: call site (start=+0x4, len=12, landingPad=+0x200, actionValue=1)
// ERR-NEXT: __ormix_personality: => call site matches pc
// ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA8+0x3f]]
// ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
// ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA8+0x48]] typeInfoPtr=[[TI]]
// ERR-NEXT: __ormix_personality: typeInfo=ValueError
// ERR-NEXT: __ormix_personality: matching action found
// ERR-NEXT: __ormix_personality: => jumping to landing pad
// ERR-EMPTY:

	.include "common.s"                     // the payload, type names, function shapes

// ---- udata2 call sites, lpStart omitted ----
	catching_function cs_udata2, .Lexception0, .Lpad.udata2

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception0:                           // lsda
	.byte	255                             // @LPStart Encoding = omit
	.byte	155                             // @TType Encoding = indirect pcrel sdata4
	.uleb128 .Lttbase0-.Lttbaseref0
.Lttbaseref0:                           // lsda+0x3
	.byte	2                               // Call site Encoding = udata2
	.uleb128 .Lcst_end0-.Lcst_begin0
.Lcst_begin0:                           // lsda+0x5
	.short	0x8000                          // past the function: start
	.short	0x8000                          //   length
	.short	0x8000                          //   landing pad
	.byte	0                               //   no action
	.short	.Lcs_udata2.call-.Lcs_udata2.begin  // the raise: start
	.short	.Lcs_udata2.ret-.Lcs_udata2.call    //   length
	.short	.Lcs_udata2.pad-.Lcs_udata2.begin   //   landing pad
	.byte	1                               //   On action: 1
.Lcst_end0:                             // lsda+0x13: action table
	.byte	1                               // >> Action Record 1 <<: Catch TypeInfo 1
	.byte	0                               //   No further actions
	.p2align	2
.Ltmp3:                                 // TypeInfo 1
	.word	.LValueError.DW.stub-.Ltmp3
.Lttbase0:                              // lsda+0x1c: classInfo

// ---- udata4 call sites, lpStart udata4 ----
	catching_function cs_udata4, .Lexception1, .Lpad.udata4

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception1:                           // lsda
	.byte	27                              // @LPStart Encoding = pcrel sdata4
	.word	(.Lcs_udata4.pad-0x100)-.       // @LPStart: 0x100 below the pad
	.byte	155                             // @TType Encoding = indirect pcrel sdata4
	.uleb128 .Lttbase1-.Lttbaseref1
.Lttbaseref1:                           // lsda+0x7
	.byte	3                               // Call site Encoding = udata4
	.uleb128 .Lcst_end1-.Lcst_begin1
.Lcst_begin1:                           // lsda+0x9
	.word	0x80000000                      // past the function: start
	.word	16                              //   length
	.word	0x80000000                      //   landing pad
	.byte	0                               //   no action
	.word	.Lcs_udata4.call-.Lcs_udata4.begin  // the raise: start
	.word	.Lcs_udata4.ret-.Lcs_udata4.call    //   length
	.word	0x100                               //   landing pad, from lpStart
	.byte	1                               //   On action: 1
.Lcst_end1:                             // lsda+0x23: action table
	.byte	1                               // >> Action Record 1 <<: Catch TypeInfo 1
	.byte	0                               //   No further actions
	.p2align	2
.Ltmp13:                                // TypeInfo 1
	.word	.LValueError.DW.stub-.Ltmp13
.Lttbase1:                              // lsda+0x2c: classInfo

// ---- sdata8 call sites, lpStart absptr ----
	catching_function cs_sdata8, .Lexception2, .Lpad.sdata8

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception2:                           // lsda
	.byte	0                               // @LPStart Encoding = absptr
	.xword	.Lcs_sdata8.pad-0x200           // @LPStart: 0x200 below the pad
	.byte	155                             // @TType Encoding = indirect pcrel sdata4
	.uleb128 .Lttbase2-.Lttbaseref2
.Lttbaseref2:                           // lsda+0xb
	.byte	12                              // Call site Encoding = sdata8
	.uleb128 .Lcst_end2-.Lcst_begin2
.Lcst_begin2:                           // lsda+0xd
	.xword	0x100000000                     // past the function: start
	.xword	1                               //   length
	.xword	0x100000000                     //   landing pad
	.byte	0                               //   no action
	.xword	.Lcs_sdata8.call-.Lcs_sdata8.begin  // the raise: start
	.xword	.Lcs_sdata8.ret-.Lcs_sdata8.call    //   length
	.xword	0x200                               //   landing pad, from lpStart
	.byte	1                               //   On action: 1
.Lcst_end2:                             // lsda+0x3f: action table
	.byte	1                               // >> Action Record 1 <<: Catch TypeInfo 1
	.byte	0                               //   No further actions
	.p2align	2
.Ltmp23:                                // TypeInfo 1
	.word	.LValueError.DW.stub-.Ltmp23
.Lttbase2:                              // lsda+0x48: classInfo

	main_calling cs_udata2, cs_udata4, cs_sdata8

	ormix_payload .LValueError

	.section	.rodata.str1.1,"aMS",@progbits,1
.Lpad.udata2:
	.asciz	"udata2 call sites: landing pad caught %s\n"
.Lpad.udata4:
	.asciz	"udata4 call sites: landing pad caught %s\n"
.Lpad.sdata8:
	.asciz	"sdata8 call sites: landing pad caught %s\n"
