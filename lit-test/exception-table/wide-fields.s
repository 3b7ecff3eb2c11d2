# Header and call-site fields whose unsigned LEB128 encodings take more than
# one byte, or one byte with bit 6 set (which a signed reading would take as
# negative), and type identity by address.  Both functions raise from the
# call at +0x1 (pc +0xc) and catch the exception in their own landing pad
# at +0x10; fifty or ten records for calls past the function come first and
# cover nothing (their pad, +0x30, would print the wrong line).
#   wide_table  callSiteTableLength 305 (two bytes, more than one byte can
#               hold); the chain starts 8200 bytes into the action table, so
#               the deciding record's actionValue is 8201 (0x89 0x40), and
#               classInfoOffset is 8516 (0xc4 0x42): both two bytes, the
#               second with bit 6 set.
#   mid_table   callSiteTableLength 64 and classInfoOffset 81: one byte
#               each, with bit 6 set.  Its type table holds, in entry 2, a
#               second "ValueError" string at another address: same text,
#               another type, so that clause does not catch; entry 1, the
#               payload's own name, does.
#
# x86-64 code; the aarch64 counterpart is wide-fields.aarch64.s.
# REQUIRES: x86_64
# RUN: %ormixcc %s -o %t -I %S/Inputs/%{target}
# RUN: %expect-exit 0 %t 2> %t.err | FileCheck %s --check-prefix=OUT --match-full-lines
# RUN: FileCheck %s --check-prefix=ERR --match-full-lines < %t.err

# OUT:      wide_table: right landing pad caught ValueError
# OUT-NEXT: mid_table: right landing pad caught ValueError
# OUT-EMPTY:

# ERR:          __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
# ERR-NEXT:     __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# ERR-NEXT:     __ormix_personality: => exception name=ValueError
# ERR-NEXT:     __ormix_personality: lsda=0x[[#%x,LSDA0:]]
# ERR-NEXT:     __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT:     __ormix_personality: classInfo=0x[[#%x,LSDA0+8520]]
# ERR-COUNT-50: __ormix_personality: call site (start=+0x4000, len=1, landingPad=+0x30, actionValue=0)
# ERR-NEXT:     __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=8201)
# ERR-NEXT:     __ormix_personality: => call site matches pc
# ERR-NEXT:     __ormix_personality: actionEntry=0x[[#%x,LSDA0+8512]]
# ERR-NEXT:     __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT:     __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA0+8520]] typeInfoPtr=[[TI:0x[0-9a-f]+]]
# ERR-NEXT:     __ormix_personality: typeInfo=ValueError
# ERR-NEXT:     __ormix_personality: matching action found
# ERR-NEXT:     __ormix_personality: => handler found
# ERR-NEXT:     __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# ERR-NEXT:     __ormix_personality: => exception name=ValueError
# ERR-NEXT:     __ormix_personality: lsda=0x[[#%x,LSDA0]]
# ERR-NEXT:     __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT:     __ormix_personality: classInfo=0x[[#%x,LSDA0+8520]]
# ERR-COUNT-50: __ormix_personality: call site (start=+0x4000, len=1, landingPad=+0x30, actionValue=0)
# ERR-NEXT:     __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=8201)
# ERR-NEXT:     __ormix_personality: => call site matches pc
# ERR-NEXT:     __ormix_personality: actionEntry=0x[[#%x,LSDA0+8512]]
# ERR-NEXT:     __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT:     __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA0+8520]] typeInfoPtr=[[TI]]
# ERR-NEXT:     __ormix_personality: typeInfo=ValueError
# ERR-NEXT:     __ormix_personality: matching action found
# ERR-NEXT:     __ormix_personality: => jumping to landing pad

# ERR-NEXT:     __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
# ERR-NEXT:     __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# ERR-NEXT:     __ormix_personality: => exception name=ValueError
# ERR-NEXT:     __ormix_personality: lsda=0x[[#%x,LSDA1:]]
# ERR-NEXT:     __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT:     __ormix_personality: classInfo=0x[[#%x,LSDA1+0x54]]
# ERR-COUNT-10: __ormix_personality: call site (start=+0x4000, len=1, landingPad=+0x30, actionValue=0)
# ERR-NEXT:     __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=1)
# ERR-NEXT:     __ormix_personality: => call site matches pc
# ERR-NEXT:     __ormix_personality: actionEntry=0x[[#%x,LSDA1+0x45]]
# ERR-NEXT:     __ormix_personality: typeInfoOffset=0x2 actionOffset=0x1
# ERR-NEXT:     __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA1+0x50]] typeInfoPtr=[[COPY:0x[0-9a-f]+]]
# ERR-NEXT:     __ormix_personality: typeInfo=ValueError
# ERR-NEXT:     __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT:     __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA1+0x54]] typeInfoPtr=[[TI]]
# ERR-NEXT:     __ormix_personality: typeInfo=ValueError
# ERR-NEXT:     __ormix_personality: matching action found
# ERR-NEXT:     __ormix_personality: => handler found
# ERR-NEXT:     __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# ERR-NEXT:     __ormix_personality: => exception name=ValueError
# ERR-NEXT:     __ormix_personality: lsda=0x[[#%x,LSDA1]]
# ERR-NEXT:     __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# ERR-NEXT:     __ormix_personality: classInfo=0x[[#%x,LSDA1+0x54]]
# ERR-COUNT-10: __ormix_personality: call site (start=+0x4000, len=1, landingPad=+0x30, actionValue=0)
# ERR-NEXT:     __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=1)
# ERR-NEXT:     __ormix_personality: => call site matches pc
# ERR-NEXT:     __ormix_personality: actionEntry=0x[[#%x,LSDA1+0x45]]
# ERR-NEXT:     __ormix_personality: typeInfoOffset=0x2 actionOffset=0x1
# ERR-NEXT:     __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA1+0x50]] typeInfoPtr=[[COPY]]
# ERR-NEXT:     __ormix_personality: typeInfo=ValueError
# ERR-NEXT:     __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# ERR-NEXT:     __ormix_personality: encodingSize=4 typeInfoPtrPtr=0x[[#%x,LSDA1+0x54]] typeInfoPtr=[[TI]]
# ERR-NEXT:     __ormix_personality: typeInfo=ValueError
# ERR-NEXT:     __ormix_personality: matching action found
# ERR-NEXT:     __ormix_personality: => jumping to landing pad
# ERR-EMPTY:

	.include "common.s"                     # the payload, type names, function shapes

# A record for a call past the function, with a pad: six bytes.
.macro far_record
	.uleb128 0x4000                         # start (three bytes)
	.uleb128 1                              #   length
	.uleb128 0x30                           #   landing pad: the wrong one
	.byte	0                               #   no action
.endm

# ---- two-byte fields ----
	catching_function wide_table, .Lexception0, .Lright.wide, .Lwrong.wide

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception0:                           # lsda
	.byte	255                             # @LPStart Encoding = omit
	.byte	155                             # @TType Encoding = indirect pcrel sdata4
	.uleb128 .Lttbase0-.Lttbaseref0         # 8516: two bytes
.Lttbaseref0:                           # lsda+0x4
	.byte	1                               # Call site Encoding = uleb128
	.uleb128 .Lcst_end0-.Lcst_begin0        # 305: two bytes
.Lcst_begin0:                           # lsda+0x7
	.rept	50
	far_record
	.endr
	.uleb128 .Lwide_table.call-.Lwide_table.begin
	.uleb128 .Lwide_table.ret-.Lwide_table.call
	.uleb128 .Lwide_table.pad-.Lwide_table.begin
	.uleb128 .Lact0-.Lcst_end0+1            # 8201: two bytes
.Lcst_end0:                             # lsda+0x138: action table
	.skip	8200                            # records of other call sites
.Lact0:                                 # lsda+8512
	.sleb128 1                              # Catch TypeInfo 1
	.sleb128 0                              #   No further actions
	.p2align	2
.Ltmp0:                                 # TypeInfo 1
	.long	.LValueError.DW.stub-.Ltmp0
.Lttbase0:                              # lsda+8520: classInfo

# ---- one-byte fields with bit 6 set; a same-named type ----
	catching_function mid_table, .Lexception1, .Lright.mid, .Lwrong.mid

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception1:                           # lsda
	.byte	255                             # @LPStart Encoding = omit
	.byte	27                              # @TType Encoding = pcrel sdata4
	.uleb128 .Lttbase1-.Lttbaseref1         # 81
.Lttbaseref1:                           # lsda+0x3
	.byte	1                               # Call site Encoding = uleb128
	.uleb128 .Lcst_end1-.Lcst_begin1        # 64
.Lcst_begin1:                           # lsda+0x5
	.rept	10
	far_record
	.endr
	.uleb128 .Lmid_table.call-.Lmid_table.begin
	.uleb128 .Lmid_table.ret-.Lmid_table.call
	.uleb128 .Lmid_table.pad-.Lmid_table.begin
	.uleb128 .Lact1-.Lcst_end1+1            # 1
.Lcst_end1:                             # lsda+0x45: action table
.Lact1:
	.sleb128 2                              # Catch TypeInfo 2: the copy
.Lact1.next:
	.sleb128 .Lact1b-.Lact1.next            #   Continue (+1)
.Lact1b:
	.sleb128 1                              # Catch TypeInfo 1: the payload's type
	.sleb128 0                              #   No further actions
	.p2align	2
	.long	.LValueErrorCopy-.              # TypeInfo 2 (lsda+0x4c)
	.long	.LValueError-.                  # TypeInfo 1 (lsda+0x50)
.Lttbase1:                              # lsda+0x54: classInfo

	main_calling wide_table, mid_table

	ormix_payload .LValueError

# Not in a mergeable string section: the linker must keep the two apart.
	.section	.rodata,"a",@progbits
.LValueErrorCopy:
	.asciz	"ValueError"

	.section	.rodata.str1.1,"aMS",@progbits,1
.Lright.wide:
	.asciz	"wide_table: right landing pad caught %s\n"
.Lwrong.wide:
	.asciz	"wide_table: wrong landing pad caught %s\n"
.Lright.mid:
	.asciz	"mid_table: right landing pad caught %s\n"
.Lwrong.mid:
	.asciz	"mid_table: wrong landing pad caught %s\n"
