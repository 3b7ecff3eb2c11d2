/* Built without unwind tables: the unwinder finds no frame description for
   this function, so for it the stack ends here. */
void thrower(void);

void no_unwind_info(void) {
  thrower();
  /* Keeps the call a call, not a jump, so this frame stays on the stack. */
  __asm__ volatile("");
}
