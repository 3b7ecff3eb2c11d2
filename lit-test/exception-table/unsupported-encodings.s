# Exception tables whose encodings the readers do not support: the process
# aborts at the read, with no fatal line; stderr ends with the last trace
# line written before it.  main runs one function, picked by its number of
# arguments:
#   no argument    bad_lpstart    lpStart encoding 0x05, a format nibble
#                                 that names no format (read before the
#                                 classInfo line is written)
#   one argument   bad_call_site  call-site encoding 0x23 (udata4, textrel);
#                                 the first record is all zeros, and its
#                                 start of 0 already needs the text base
#   two arguments  bad_ttype      type-table encoding 0x01 (uleb128): entries
#                                 have no fixed size, so the clause's entry
#                                 cannot be found
# Compilers emit none of these: lpStart is omitted or a plain or pcrel
# pointer, call sites are uleb128 or fixed width without a base, type entries
# are fixed width.
#
# x86-64 code; the aarch64 counterpart is unsupported-encodings.aarch64.s.
# REQUIRES: x86_64
# RUN: %matrix --modes=O0 --flags='-I %S/Inputs/%{target}' --signal=SIGABRT --empty-stdout %s \
# RUN:   --run= --stderr=LPSTART --run=call-site --stderr=CALLSITE --run='type table' --stderr=TTYPE

# LPSTART:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
# LPSTART-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# LPSTART-NEXT: __ormix_personality: => exception name=ValueError
# LPSTART-NEXT: __ormix_personality: lsda={{0x[0-9a-f]+}}
# LPSTART-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# LPSTART-EMPTY:

# CALLSITE:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
# CALLSITE-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# CALLSITE-NEXT: __ormix_personality: => exception name=ValueError
# CALLSITE-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA:]]
# CALLSITE-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# CALLSITE-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA+0x28]]
# CALLSITE-EMPTY:

# TTYPE:      __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
# TTYPE-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object={{0x[0-9a-f]+}}, context={{0x[0-9a-f]+}})
# TTYPE-NEXT: __ormix_personality: => exception name=ValueError
# TTYPE-NEXT: __ormix_personality: lsda=0x[[#%x,LSDA:]]
# TTYPE-NEXT: __ormix_personality: => pc={{0x[0-9a-f]+}} ({{0x[0-9a-f]+}}+0xc)
# TTYPE-NEXT: __ormix_personality: classInfo=0x[[#%x,LSDA+0xc]]
# TTYPE-NEXT: __ormix_personality: call site (start=+0x1, len=12, landingPad=+0x10, actionValue=1)
# TTYPE-NEXT: __ormix_personality: => call site matches pc
# TTYPE-NEXT: __ormix_personality: actionEntry=0x[[#%x,LSDA+0x9]]
# TTYPE-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
# TTYPE-EMPTY:

	.include "common.s"                     # the payload, type names, function shapes

	ormix_main_begin
	cmpl	$2, %edi                        # argc
	jl	.Lrun_lpstart
	je	.Lrun_call_site
	callq	bad_ttype
	jmp	.Ldone
.Lrun_lpstart:
	callq	bad_lpstart
	jmp	.Ldone
.Lrun_call_site:
	callq	bad_call_site
.Ldone:
	ormix_main_end

# Each function raises from the call at +0x1 (pc +0xc); its landing pad at
# +0x10 is never entered.

# ---- lpStart in format 5 ----
	catching_function bad_lpstart, .Lexception0, .Lpad

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception0:                           # lsda
	.byte	5                               # @LPStart Encoding = format 5: none such
	.long	0                               # @LPStart, as if it were 4 bytes
	.byte	155                             # @TType Encoding = indirect pcrel sdata4
	.uleb128 .Lttbase0-.Lttbaseref0
.Lttbaseref0:
	.byte	1                               # Call site Encoding = uleb128
	.uleb128 .Lcst_end0-.Lcst_begin0
.Lcst_begin0:
	.uleb128 .Lbad_lpstart.call-.Lbad_lpstart.begin
	.uleb128 .Lbad_lpstart.ret-.Lbad_lpstart.call
	.uleb128 .Lbad_lpstart.pad-.Lbad_lpstart.begin
	.byte	1                               #   On action: 1
.Lcst_end0:
	.byte	1                               # >> Action Record 1 <<: Catch TypeInfo 1
	.byte	0                               #   No further actions
	.p2align	2
.Ltmp03:                                # TypeInfo 1
	.long	.LValueError.DW.stub-.Ltmp03
.Lttbase0:

# ---- call sites relative to the text section ----
	catching_function bad_call_site, .Lexception1, .Lpad

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception1:                           # lsda
	.byte	255                             # @LPStart Encoding = omit
	.byte	155                             # @TType Encoding = indirect pcrel sdata4
	.uleb128 .Lttbase1-.Lttbaseref1
.Lttbaseref1:
	.byte	0x23                            # Call site Encoding = textrel udata4
	.uleb128 .Lcst_end1-.Lcst_begin1
.Lcst_begin1:                           # lsda+0x5
	.long	0                               # an empty record: start
	.long	0                               #   length
	.long	0                               #   no landing pad
	.byte	0                               #   no action
	.long	.Lbad_call_site.call-.Lbad_call_site.begin  # the raise
	.long	.Lbad_call_site.ret-.Lbad_call_site.call
	.long	.Lbad_call_site.pad-.Lbad_call_site.begin
	.byte	1                               #   On action: 1
.Lcst_end1:                             # lsda+0x1f: action table
	.byte	1                               # >> Action Record 1 <<: Catch TypeInfo 1
	.byte	0                               #   No further actions
	.p2align	2
.Ltmp13:                                # TypeInfo 1
	.long	.LValueError.DW.stub-.Ltmp13
.Lttbase1:                              # lsda+0x28: classInfo

# ---- type entries in uleb128 ----
	catching_function bad_ttype, .Lexception2, .Lpad

	.section	.gcc_except_table,"a",@progbits
	.p2align	2
.Lexception2:                           # lsda
	.byte	255                             # @LPStart Encoding = omit
	.byte	1                               # @TType Encoding = uleb128
	.uleb128 .Lttbase2-.Lttbaseref2
.Lttbaseref2:
	.byte	1                               # Call site Encoding = uleb128
	.uleb128 .Lcst_end2-.Lcst_begin2
.Lcst_begin2:                           # lsda+0x5
	.uleb128 .Lbad_ttype.call-.Lbad_ttype.begin
	.uleb128 .Lbad_ttype.ret-.Lbad_ttype.call
	.uleb128 .Lbad_ttype.pad-.Lbad_ttype.begin
	.byte	1                               #   On action: 1
.Lcst_end2:                             # lsda+0x9: action table
	.byte	1                               # >> Action Record 1 <<: Catch TypeInfo 1
	.byte	0                               #   No further actions
	.uleb128 0                              # TypeInfo 1, a null entry
.Lttbase2:                              # lsda+0xc: classInfo

	ormix_payload .LValueError

	.section	.rodata.str1.1,"aMS",@progbits,1
.Lpad:
	.asciz	"landing pad caught %s\n"
