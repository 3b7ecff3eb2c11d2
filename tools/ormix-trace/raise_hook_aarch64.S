// raise_hook for AArch64 (audit.c has the x86-64 one and says what it is
// for): entered by the library's PLT slot with `br x17`, so its landing mark
// is `bti c`.  It keeps the argument registers x0-x8 and the frame pair
// around the call of ormix_trace_raised, then branches on to the unwinder's
// _Unwind_RaiseException with x30 as the caller left it, so no frame of its
// own stays on the stack and the routine returns to the library itself.
// x16 (IP0) is the register a veneer may take between call and callee.
        .text
        .p2align 2
        .globl  raise_hook
        .hidden raise_hook
        .type   raise_hook, %function
raise_hook:
        .cfi_startproc
        bti     c
        stp     x29, x30, [sp, #-96]!
        .cfi_def_cfa_offset 96
        .cfi_offset 29, -96
        .cfi_offset 30, -88
        mov     x29, sp
        stp     x0, x1, [sp, #16]
        stp     x2, x3, [sp, #32]
        stp     x4, x5, [sp, #48]
        stp     x6, x7, [sp, #64]
        str     x8, [sp, #80]
        bl      ormix_trace_raised
        ldp     x0, x1, [sp, #16]
        ldp     x2, x3, [sp, #32]
        ldp     x4, x5, [sp, #48]
        ldp     x6, x7, [sp, #64]
        ldr     x8, [sp, #80]
        ldp     x29, x30, [sp], #96
        .cfi_def_cfa_offset 0
        .cfi_restore 29
        .cfi_restore 30
        adrp    x16, ormix_trace_raise_target
        ldr     x16, [x16, :lo12:ormix_trace_raise_target]
        br      x16
        .cfi_endproc
        .size   raise_hook, .-raise_hook

        .section .note.GNU-stack, "", %progbits

// Built with branch protection, the helper says so in its property note:
// lld keeps the BTI and PAC bits only if every object has them.  The hook
// signs nothing (it never returns), and is a valid `bti c` target.
#if defined(__ARM_FEATURE_BTI_DEFAULT)
#define RAISE_HOOK_BTI 1
#else
#define RAISE_HOOK_BTI 0
#endif
#if defined(__ARM_FEATURE_PAC_DEFAULT)
#define RAISE_HOOK_PAC 2
#else
#define RAISE_HOOK_PAC 0
#endif
#if RAISE_HOOK_BTI || RAISE_HOOK_PAC
        .section .note.gnu.property, "a"
        .p2align 3
        .word   4                       // name size
        .word   16                      // descriptor size
        .word   5                       // NT_GNU_PROPERTY_TYPE_0
        .asciz  "GNU"
        .word   0xc0000000              // GNU_PROPERTY_AARCH64_FEATURE_1_AND
        .word   4
        .word   RAISE_HOOK_BTI | RAISE_HOOK_PAC
        .word   0
#endif
