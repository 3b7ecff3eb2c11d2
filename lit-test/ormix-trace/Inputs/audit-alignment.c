/* For audit-alignment.test: stands between the audit helper's raise hook
 * and the function it calls (the helper's own is renamed
 * ormix_trace_raised_unchecked when this copy is built), and says on
 * stderr, at each call, whether the hook made it with the stack aligned to
 * 16 bytes, as the ABI requires at a call.  The frame address is the stack
 * pointer after the return address and the saved frame pointer, so it is a
 * multiple of 16 exactly when the stack was aligned at the call. */
#include <stdint.h>
#include <unistd.h>

struct _Unwind_Exception;
void ormix_trace_raised_unchecked(const struct _Unwind_Exception *object);

__attribute__((visibility("hidden"), noinline)) void ormix_trace_raised(const struct _Unwind_Exception *object) {
  static const char aligned[] = "audit-alignment: called with the stack aligned to 16 bytes\n";
  static const char misaligned[] = "audit-alignment: called with the stack misaligned\n";
  if (((uintptr_t)__builtin_frame_address(0) & 15) == 0) {
    if (write(2, aligned, sizeof aligned - 1) < 0)
      _exit(3);
  } else if (write(2, misaligned, sizeof misaligned - 1) < 0) {
    _exit(3);
  }
  ormix_trace_raised_unchecked(object);
}
