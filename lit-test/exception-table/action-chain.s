# An action chain that runs forward and backward through the action table,
# passes a cleanup marker and a clause that does not match, and catches with
# its third record; type entries in pcrel sdata4 (0x1B), not indirect.
#
# Compilers start a chain at its first clause and link each record only to
# an earlier one, end a chain with the cleanup marker (filter 0) instead of
# starting with it, and, in position-independent code, reach type entries
# through an indirect stub (0x9B).  Here the type identities are strings of
# the same module, so a direct pcrel entry holds them.
#
# Action table (T = its start, lsda+0x9), each record: filter, then the
# displacement to the next record counted from the displacement field:
#   T+0  B: filter 3 (ValueError), end of chain
#   T+2  A: filter 0, +3 -> C            <- actionValue 3 starts here
#   T+4  D: filter 1 (KeyError), end     (never reached)
#   T+6  C: filter 2 (IndexError), -7 -> B
# Type table, growing down from classInfo (lsda+0x20):
#   entry 3 ValueError, entry 2 IndexError, entry 1 KeyError.
#
# x86-64 code; the aarch64 counterpart is action-chain.aarch64.s.
# REQUIRES: x86_64
# RUN: %ormixcc %s -o %t -I %S/Inputs/%{target}
# RUN: %expect-exit 0 %t 2> %t.err | FileCheck %s --check-prefix=OUT --match-full-lines
# RUN: FileCheck %s --check-prefix=ERR --match-full-lines < %t.err

# OUT:      chain: landing pad caught ValueError
# OUT-EMPTY:

# ERR:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
# ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=ValueError
# ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA:]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA+0x20]]
# ERR-NEXT: __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=3)
# ERR-NEXT: __ormix_personality: => call site matches pc
# ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA+0xb]]
# ERR-NEXT: __ormix_personality: typeInfoOffset=(nil) actionOffset=0x3
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x2 actionOffset=0xfffffffffffffff9
# ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA+0x1c]] typeInfoPtr={{0x[0-9a-f]+}}
# ERR-NEXT: __ormix_personality: typeInfo=IndexError
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x3 actionOffset=(nil)
# ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA+0x18]] typeInfoPtr={{0x[0-9a-f]+}}
# ERR-NEXT: __ormix_personality: typeInfo=ValueError
# ERR-NEXT: __ormix_personality: matching action found
# ERR-NEXT: __ormix_personality: => handler found
# ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=ValueError
# ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA+0x20]]
# ERR-NEXT: __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=3)
# ERR-NEXT: __ormix_personality: => call site matches pc
# ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA+0xb]]
# ERR-NEXT: __ormix_personality: typeInfoOffset=(nil) actionOffset=0x3
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x2 actionOffset=0xfffffffffffffff9
# ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA+0x1c]] typeInfoPtr={{0x[0-9a-f]+}}
# ERR-NEXT: __ormix_personality: typeInfo=IndexError
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x3 actionOffset=(nil)
# ERR-NEXT: __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA+0x18]] typeInfoPtr={{0x[0-9a-f]+}}
# ERR-NEXT: __ormix_personality: typeInfo=ValueError
# ERR-NEXT: __ormix_personality: matching action found
# ERR-NEXT: __ormix_personality: => jumping to landing pad
# ERR-EMPTY:

	.include "common.s"                     # the payload, type names, function shapes

# main raises from the call at +0x1 (pc +0xc) and lands at +0x10.
	catching_main .Lexception0, .Lpad

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception0:                           # lsda
	.byte	255                             # @LPStart Encoding = omit
	.byte	27                              # @TType Encoding = pcrel sdata4
	.uleb128 .Lttbase0-.Lttbaseref0
.Lttbaseref0:
	.byte	1                               # Call site Encoding = uleb128
	.uleb128 .Lcst_end0-.Lcst_begin0
.Lcst_begin0:                           # lsda+0x5
	.uleb128 .Lmain.call-.Lmain.begin
	.uleb128 .Lmain.ret-.Lmain.call
	.uleb128 .Lmain.pad-.Lmain.begin
	.uleb128 .LactA-.Lcst_end0+1            # On action: A (3)
.Lcst_end0:                             # lsda+0x9: T
.LactB:                                 # T+0
	.sleb128 3                              # Catch TypeInfo 3
	.sleb128 0                              #   No further actions
.LactA:                                 # T+2
	.sleb128 0                              # Cleanup
.LactA.next:
	.sleb128 .LactC-.LactA.next             #   Continue to C (+3)
.LactD:                                 # T+4
	.sleb128 1                              # Catch TypeInfo 1
	.sleb128 0                              #   No further actions
.LactC:                                 # T+6
	.sleb128 2                              # Catch TypeInfo 2
.LactC.next:
	.sleb128 .LactB-.LactC.next             #   Continue to B (-7)
	.p2align	2
	.long	.LValueError-.                  # TypeInfo 3
	.long	.LIndexError-.                  # TypeInfo 2
	.long	.LKeyError-.                    # TypeInfo 1
.Lttbase0:                              # lsda+0x20: classInfo

	ormix_payload .LValueError

	.section	.rodata.str1.1,"aMS",@progbits,1
.Lpad:
	.asciz	"chain: landing pad caught %s\n"
