# An exception table without a type table (ttype encoding 0xFF) whose one
# action record has a positive filter: the entry size is 0 and the entry
# reads as 0, so the clause catches any exception.
#
# Compilers write a type table whenever a clause names a type, and a
# catch-all clause as a null entry in it; an action record with a positive
# filter never comes without one.
#
# x86-64 code; the aarch64 counterpart is no-type-table.aarch64.s.
# REQUIRES: x86_64
# RUN: %ormixcc %s -o %t -I %S/Inputs/%{target}
# RUN: %expect-exit 0 %t 2> %t.err | FileCheck %s --check-prefix=OUT --match-full-lines
# RUN: FileCheck %s --check-prefix=ERR --match-full-lines < %t.err

# OUT:      no type table: landing pad caught KeyError
# OUT-EMPTY:

# ERR:      __ormix_raise: ===> raise (name=KeyError, msg=bad data, params=[1,2,3])
# ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=KeyError
# ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA:]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT: __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=1)
# ERR-NEXT: __ormix_personality: => call site matches pc
# ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA+0x8]]
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT: __ormix_personality: encodingSize=0 typeInfoPtrPtr=(nil) typeInfoPtr=(nil)
# ERR-NEXT: __ormix_personality: typeInfo=(null)
# ERR-NEXT: __ormix_personality: matching action found
# ERR-NEXT: __ormix_personality: => handler found
# ERR-NEXT: __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# ERR-NEXT: __ormix_personality: => exception name=KeyError
# ERR-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA]]
# ERR-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT: __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=1)
# ERR-NEXT: __ormix_personality: => call site matches pc
# ERR-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA+0x8]]
# ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT: __ormix_personality: encodingSize=0 typeInfoPtrPtr=(nil) typeInfoPtr=(nil)
# ERR-NEXT: __ormix_personality: typeInfo=(null)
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
	.byte	255                             # @TType Encoding = omit: no type table
	.byte	1                               # Call site Encoding = uleb128
	.uleb128 .Lcst_end0-.Lcst_begin0
.Lcst_begin0:                           # lsda+0x4
	.uleb128 .Lmain.call-.Lmain.begin
	.uleb128 .Lmain.ret-.Lmain.call
	.uleb128 .Lmain.pad-.Lmain.begin
	.byte	1                               #   On action: 1
.Lcst_end0:                             # lsda+0x8: action table
	.byte	1                               # >> Action Record 1 <<: filter 1, no table behind it
	.byte	0                               #   No further actions

	ormix_payload .LKeyError

	.section	.rodata.str1.1,"aMS",@progbits,1
.Lpad:
	.asciz	"no type table: landing pad caught %s\n"
