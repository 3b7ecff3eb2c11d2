// The aarch64 counterpart of action-chain-loop.s: the same exception tables, with the
// code of common.aarch64.s, where a function raises from +0x4 (after its
// stp), its return address is +0x10 (the pc +0xf), and its pads are at
// +0x10 and +0x30; the offsets in the text below are x86-64's
// (+0x1, +0xd, +0xc), the checks are this target's.
// REQUIRES: aarch64
//
// Action chains that never end: a record whose actionOffset leads back to a
// record the walk already visited.  No compiler writes one; a table damaged
// that way would keep the walk going round forever, so the personality stops
// with its fatal line once the chain comes back, and the process aborts.  It
// notices within a few turns of the loop, in the search phase, before any
// landing pad runs.
//   loop_self  one record, catch IndexError, whose actionOffset (-1) points
//              at its own start: one record's lines, then the fatal line.
//   loop_ring  (with an argument) three records A -> B -> C -> A: a cleanup
//              marker, catch IndexError, catch KeyError; the chain goes
//              round twice before it is caught.
//   loop_ring4 (with two arguments) four records A -> B -> C -> D -> A:
//              catch IndexError, a cleanup marker, catch KeyError, a cleanup
//              marker.  The mark moves after 1, 2, 4, ... steps, so the walk
//              meets it after seven records; a mark moved after 1, 2, 3, ...
//              steps would take ten.
// The exception is a ValueError, which no clause names.
//
// RUN: %matrix --modes=O0 --flags='-I %S/Inputs/%{target}' --signal=SIGABRT --empty-stdout %s \
// RUN:   --run= --stderr=ERR,SELF --run=ring --stderr=ERR,RING --run='ring four' --stderr=ERR,RING4

// ERR:       __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
// ERR-NEXT:  __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
// ERR-NEXT:  __ormix_personality: => exception name=ValueError
// ERR-NEXT:  __ormix_personality: lsda=0x[[#%x,LSDA:]]
// ERR-NEXT:  __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xf)

// SELF-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA+0x10]]
// SELF-NEXT: __ormix_personality: call site (start=+0x4, len=12, landingPad=+0x10, actionValue=1)
// SELF-NEXT: __ormix_personality: => call site matches pc
// SELF-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA+0x9]]
// SELF-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=0xffffffffffffffff
// SELF-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA+0x10]] typeInfoPtr={{0x[0-9a-f]+}}
// SELF-NEXT: __ormix_personality: typeInfo=IndexError
// SELF-NEXT: __ormix_personality fatal: (nextEntry != revisitMark) && "Action chain does not end"
// SELF-EMPTY:

// RING-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA+0x18]]
// RING-NEXT: __ormix_personality: call site (start=+0x4, len=12, landingPad=+0x10, actionValue=1)
// RING-NEXT: __ormix_personality: => call site matches pc
// RING-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA+0x9]]
// RING-NEXT: __ormix_personality: typeInfoOffset=(nil) actionOffset=0x1
// RING-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=0x1
// RING-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA+0x18]] typeInfoPtr={{0x[0-9a-f]+}}
// RING-NEXT: __ormix_personality: typeInfo=IndexError
// RING-NEXT: __ormix_personality: typeInfoOffset=0x2 actionOffset=0xfffffffffffffffb
// RING-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA+0x14]] typeInfoPtr={{0x[0-9a-f]+}}
// RING-NEXT: __ormix_personality: typeInfo=KeyError
// RING-NEXT: __ormix_personality: typeInfoOffset=(nil) actionOffset=0x1
// RING-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=0x1
// RING-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA+0x18]] typeInfoPtr={{0x[0-9a-f]+}}
// RING-NEXT: __ormix_personality: typeInfo=IndexError
// RING-NEXT: __ormix_personality: typeInfoOffset=0x2 actionOffset=0xfffffffffffffffb
// RING-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA+0x14]] typeInfoPtr={{0x[0-9a-f]+}}
// RING-NEXT: __ormix_personality: typeInfo=KeyError
// RING-NEXT: __ormix_personality fatal: (nextEntry != revisitMark) && "Action chain does not end"
// RING-EMPTY:

// RING4-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA+0x1c]]
// RING4-NEXT: __ormix_personality: call site (start=+0x4, len=12, landingPad=+0x10, actionValue=1)
// RING4-NEXT: __ormix_personality: => call site matches pc
// RING4-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA+0x9]]
// RING4-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=0x1
// RING4-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA+0x1c]] typeInfoPtr={{0x[0-9a-f]+}}
// RING4-NEXT: __ormix_personality: typeInfo=IndexError
// RING4-NEXT: __ormix_personality: typeInfoOffset=(nil) actionOffset=0x1
// RING4-NEXT: __ormix_personality: typeInfoOffset=0x2 actionOffset=0x1
// RING4-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA+0x18]] typeInfoPtr={{0x[0-9a-f]+}}
// RING4-NEXT: __ormix_personality: typeInfo=KeyError
// RING4-NEXT: __ormix_personality: typeInfoOffset=(nil) actionOffset=0xfffffffffffffff9
// RING4-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=0x1
// RING4-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA+0x1c]] typeInfoPtr={{0x[0-9a-f]+}}
// RING4-NEXT: __ormix_personality: typeInfo=IndexError
// RING4-NEXT: __ormix_personality: typeInfoOffset=(nil) actionOffset=0x1
// RING4-NEXT: __ormix_personality: typeInfoOffset=0x2 actionOffset=0x1
// RING4-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA+0x18]] typeInfoPtr={{0x[0-9a-f]+}}
// RING4-NEXT: __ormix_personality: typeInfo=KeyError
// RING4-NEXT: __ormix_personality fatal: (nextEntry != revisitMark) && "Action chain does not end"
// RING4-EMPTY:

	.include "common.s"                     // the payload, type names, function shapes

// ---- one record pointing at itself ----
	catching_function loop_self, .Lexception0, .Lpad

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception0:                           // lsda
	.byte	255                             // @LPStart Encoding = omit
	.byte	27                              // @TType Encoding = pcrel sdata4
	.uleb128 .Lttbase0-.Lttbaseref0
.Lttbaseref0:
	.byte	1                               // Call site Encoding = uleb128
	.uleb128 .Lcst_end0-.Lcst_begin0
.Lcst_begin0:                           // lsda+0x5
	.uleb128 .Lloop_self.call-.Lloop_self.begin
	.uleb128 .Lloop_self.ret-.Lloop_self.call
	.uleb128 .Lloop_self.pad-.Lloop_self.begin
	.byte	1                               // On action: 1
.Lcst_end0:                             // lsda+0x9: action table
.Lself:
	.sleb128 1                              // Catch TypeInfo 1
.Lself.next:
	.sleb128 .Lself-.Lself.next             //   Continue to itself (-1)
	.p2align	2
	.word	.LIndexError-.                  // TypeInfo 1
.Lttbase0:                              // lsda+0x10: classInfo

// ---- three records in a ring ----
	catching_function loop_ring, .Lexception1, .Lpad

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception1:                           // lsda
	.byte	255                             // @LPStart Encoding = omit
	.byte	27                              // @TType Encoding = pcrel sdata4
	.uleb128 .Lttbase1-.Lttbaseref1
.Lttbaseref1:
	.byte	1                               // Call site Encoding = uleb128
	.uleb128 .Lcst_end1-.Lcst_begin1
.Lcst_begin1:                           // lsda+0x5
	.uleb128 .Lloop_ring.call-.Lloop_ring.begin
	.uleb128 .Lloop_ring.ret-.Lloop_ring.call
	.uleb128 .Lloop_ring.pad-.Lloop_ring.begin
	.byte	1                               // On action: A (1)
.Lcst_end1:                             // lsda+0x9: action table
.LringA:                                // T+0
	.sleb128 0                              // Cleanup
.LringA.next:
	.sleb128 .LringB-.LringA.next           //   Continue to B (+1)
.LringB:                                // T+2
	.sleb128 1                              // Catch TypeInfo 1
.LringB.next:
	.sleb128 .LringC-.LringB.next           //   Continue to C (+1)
.LringC:                                // T+4
	.sleb128 2                              // Catch TypeInfo 2
.LringC.next:
	.sleb128 .LringA-.LringC.next           //   Continue to A (-5)
	.p2align	2
	.word	.LKeyError-.                    // TypeInfo 2
	.word	.LIndexError-.                  // TypeInfo 1
.Lttbase1:                              // lsda+0x18: classInfo

// ---- four records in a ring ----
	catching_function loop_ring4, .Lexception2, .Lpad

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception2:                           // lsda
	.byte	255                             // @LPStart Encoding = omit
	.byte	27                              // @TType Encoding = pcrel sdata4
	.uleb128 .Lttbase2-.Lttbaseref2
.Lttbaseref2:
	.byte	1                               // Call site Encoding = uleb128
	.uleb128 .Lcst_end2-.Lcst_begin2
.Lcst_begin2:                           // lsda+0x5
	.uleb128 .Lloop_ring4.call-.Lloop_ring4.begin
	.uleb128 .Lloop_ring4.ret-.Lloop_ring4.call
	.uleb128 .Lloop_ring4.pad-.Lloop_ring4.begin
	.byte	1                               // On action: A (1)
.Lcst_end2:                             // lsda+0x9: action table
.Lring4A:                               // T+0
	.sleb128 1                              // Catch TypeInfo 1
.Lring4A.next:
	.sleb128 .Lring4B-.Lring4A.next         //   Continue to B (+1)
.Lring4B:                               // T+2
	.sleb128 0                              // Cleanup
.Lring4B.next:
	.sleb128 .Lring4C-.Lring4B.next         //   Continue to C (+1)
.Lring4C:                               // T+4
	.sleb128 2                              // Catch TypeInfo 2
.Lring4C.next:
	.sleb128 .Lring4D-.Lring4C.next         //   Continue to D (+1)
.Lring4D:                               // T+6
	.sleb128 0                              // Cleanup
.Lring4D.next:
	.sleb128 .Lring4A-.Lring4D.next         //   Continue to A (-7)
	.p2align	2
	.word	.LKeyError-.                    // TypeInfo 2
	.word	.LIndexError-.                  // TypeInfo 1
.Lttbase2:                              // lsda+0x1c: classInfo

// main calls loop_self; loop_ring with one argument, loop_ring4 with two.
	ormix_main_begin
	cmp	w0, #2                        // argc
	b.lt	.Lmain.self
	b.eq	.Lmain.ring
	bl	loop_ring4
	b	.Lmain.done
.Lmain.self:
	bl	loop_self
	b	.Lmain.done
.Lmain.ring:
	bl	loop_ring
.Lmain.done:
	ormix_main_end

	ormix_payload .LValueError

	.section	.rodata.str1.1,"aMS",@progbits,1
.Lpad:
	.asciz	"landing pad caught %s\n"
