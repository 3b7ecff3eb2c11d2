// ormix_personality.cpp - raising, re-raising and the personality routine:
// the glue between compiled code, the in-flight exception object and the
// platform unwinder (the level-1 _Unwind_* interface of libgcc_s).
//
// Every step is traced on stderr, one fprintf per line, so that each line
// reaches the unbuffered stream in one write.
#include "ormix_personality.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "exception_table.h"
#include "trace.h"

namespace {

constexpr const char kRaise[] = "__ormix_raise";
constexpr const char kReraise[] = "__ormix_reraise";
constexpr const char kCleanup[] = "__ormix_cleanup";
constexpr const char kUncaught[] = "__ormix_uncaught_exception";
using ormix::kPersonality;

constexpr const char kNeedException[] =
    "(inflight.ormix.typeinfo != 0) && \"Need an exception to reraise\"";

// The one exception object of the process: zero at load, overwritten by
// every raise, never freed.
//
// It is preceded by space that stays zero.  libstdc++ keeps a C++ exception's
// type and handler state in a header (__cxa_exception) right in front of the
// _Unwind_Exception, and reads it for any exception it has caught, foreign
// ones included: an uncaught exception that passes a C++ `catch (...) {
// throw; }` or a noexcept frame ends in std::terminate, whose verbose handler
// reads the type from there.  Zeros read as "no type", and it aborts with its
// own line instead of following whatever lay in front of the object.
constexpr size_t kForeignHeaderSpace = 128; // >= libstdc++'s header on x86-64
struct inflight_storage {
  alignas(alignof(ormix_raised_exception)) unsigned char foreignHeader[kForeignHeaderSpace];
  ormix_raised_exception exception;
};
static_assert(offsetof(inflight_storage, exception) == kForeignHeaderSpace,
              "the zero space ends where the exception object starts");
inflight_storage storage;
ormix_raised_exception &inflight = storage.exception;

ormix_raised_exception *asRaised(_Unwind_Exception *header) {
  // The unwinder header is the first member, so the addresses coincide.
  return reinterpret_cast<ormix_raised_exception *>(header);
}

// exception_cleanup, run by _Unwind_DeleteException: empties the payload.
void __ormix_cleanup(_Unwind_Reason_Code /*reason*/, _Unwind_Exception *exc) {
  std::fprintf(stderr, "%s: ===> cleanup\n", kCleanup);
  std::memset(&asRaised(exc)->ormix, 0, sizeof(ormix_exception));
}

// Stop function of the forced unwinding that follows a failed search:
// records each frame, lets its cleanups run, and reports at the end.
_Unwind_Reason_Code __ormix_uncaught_exception(int /*version*/, _Unwind_Action actions,
                                               _Unwind_Exception_Class /*exceptionClass*/,
                                               _Unwind_Exception *exceptionObject,
                                               _Unwind_Context *context,
                                               void * /*stop_parameter*/) {
  ormix_raised_exception *exc = asRaised(exceptionObject);
  const uintptr_t pc = _Unwind_GetIP(context);
  // At the end of the stack the unwinder found no unwind information for
  // the frame at the ip (0 past the outermost frame; nonzero for a frame
  // without an FDE), so there is no region start to take: libgcc_s leaves
  // the previous frame's there, which would name the wrong function.
  const uintptr_t funcStart = (actions & _UA_END_OF_STACK) ? 0 : _Unwind_GetRegionStart(context);
  const uintptr_t pcOffset = pc - funcStart;
  std::fprintf(stderr, "%s: ===> uncaught (pc=%p+%p)\n", kUncaught,
               reinterpret_cast<void *>(funcStart), reinterpret_cast<void *>(pcOffset));

  // An ip of 0 is no frame.  Past the capacity the innermost frames are
  // kept; the unwinding itself goes on, so the cleanups of outer frames
  // still run.
  if (pc != 0 && exc->backtrace_size < ORMIX_BACKTRACE_CAPACITY) {
    ormix_backtrace_item &item = exc->backtrace[exc->backtrace_size++];
    item.function = static_cast<intptr_t>(funcStart);
    item.offset = static_cast<intptr_t>(pcOffset);
  }

  if (actions & _UA_END_OF_STACK) {
    std::fprintf(stderr, "%s: end of stack\n", kUncaught);
    __ormix_terminate(&exc->ormix, exc->backtrace, exc->backtrace_size);
  }
  std::fprintf(stderr, "%s: continue\n", kUncaught);
  return _URC_NO_REASON;
}

} // namespace

extern "C" {

// Not inlined into __ormix_reraise, so every throw shows the same frame.
__attribute__((noinline)) void __ormix_raise(const ormix_exception *ormix_exn) {
  std::fprintf(stderr, "%s: ===> raise (name=%s, msg=%s, params=[%lld,%lld,%lld])\n", kRaise,
               ormix::orNull(ormix_exn->name), ormix::orNull(ormix_exn->message),
               static_cast<long long>(ormix_exn->param[0]),
               static_cast<long long>(ormix_exn->param[1]),
               static_cast<long long>(ormix_exn->param[2]));
  // A zero type means "no exception": a catch-all would take it, and the
  // first cleanup pad on the way would then fail for the raiser's mistake.
  if (ormix_exn->typeinfo == 0)
    ormix::fatal(kRaise, "(ormix_exn->typeinfo != 0) && \"Cannot raise an exception without a type\"");

  // A re-raise passes &inflight.ormix itself: the copy must allow overlap.
  std::memmove(&inflight.ormix, ormix_exn, sizeof(ormix_exception));
  inflight.unwind.exception_class = ORMIX_EXCEPTION_CLASS;
  inflight.unwind.exception_cleanup = __ormix_cleanup;
  inflight.handled = 0;
  inflight.backtrace_size = 0;

  // Returns only when the search phase found no handler.
  const _Unwind_Reason_Code result = _Unwind_RaiseException(&inflight.unwind);
  if (result != _URC_END_OF_STACK)
    ormix::fatal(kRaise, "(result == _URC_END_OF_STACK) && \"Unexpected error during unwinding\"");

  _Unwind_ForcedUnwind(&inflight.unwind, __ormix_uncaught_exception, nullptr);
  ormix::fatal(kRaise, "_Unwind_ForcedUnwind should not return");
}

void __ormix_reraise(void) {
  if (inflight.handled) {
    // Caught, and the handler throws it again: a fresh search from here.
    std::fprintf(stderr, "%s: ===> reraise\n", kReraise);
    // The cleanup callback may have emptied the payload since; a zero
    // payload means "no exception" and is never thrown.
    if (inflight.ormix.typeinfo == 0)
      ormix::fatal(kReraise, kNeedException);
    __ormix_raise(&inflight.ormix);
  }
  // A landing pad that did not catch: carry on with the interrupted
  // cleanup-phase or forced unwinding.
  std::fprintf(stderr, "%s: ===> resume\n", kReraise);
  if (inflight.ormix.typeinfo == 0)
    ormix::fatal(kReraise, kNeedException);
  _Unwind_Resume(&inflight.unwind);
  std::abort();
}

_Unwind_Reason_Code __ormix_personality(int /*version*/, _Unwind_Action actions,
                                        uint64_t exceptionClass,
                                        _Unwind_Exception *exceptionObject,
                                        _Unwind_Context *context) {
  std::fprintf(stderr, "%s: ===> entry (actions =%s%s%s%s; class=%08lx; object=%p, context=%p)\n",
               kPersonality, (actions & _UA_SEARCH_PHASE) ? " search" : "",
               (actions & _UA_CLEANUP_PHASE) ? " cleanup" : "",
               (actions & _UA_HANDLER_FRAME) ? " handler" : "",
               (actions & _UA_FORCE_UNWIND) ? " force-unwind" : "",
               static_cast<unsigned long>(exceptionClass), static_cast<void *>(exceptionObject),
               static_cast<void *>(context));
  if (exceptionClass != ORMIX_EXCEPTION_CLASS)
    ormix::fatal(kPersonality,
                 "(exceptionClass == ORMIX_EXCEPTION_CLASS) && \"Foreign exceptions are not supported\"");

  ormix_raised_exception *exc = asRaised(exceptionObject);
  std::fprintf(stderr, "%s: => exception name=%s\n", kPersonality, ormix::orNull(exc->ormix.name));

  const uint8_t *lsda = static_cast<const uint8_t *>(_Unwind_GetLanguageSpecificData(context));
  if (lsda == nullptr)
    return _URC_CONTINUE_UNWIND;
  std::fprintf(stderr, "%s: lsda=%p\n", kPersonality, static_cast<const void *>(lsda));

  // The ip is a return address, one past the call: step back into the call
  // so that a call ending its range (or its function) is looked up right.
  const uintptr_t pc = _Unwind_GetIP(context) - 1;
  const uintptr_t funcStart = _Unwind_GetRegionStart(context);
  const uintptr_t pcOffset = pc - funcStart;
  std::fprintf(stderr, "%s: => pc=%p (%p+%p)\n", kPersonality, reinterpret_cast<void *>(pc),
               reinterpret_cast<void *>(funcStart), reinterpret_cast<void *>(pcOffset));

  const ormix::lsda_result found = ormix::scanExceptionTable(lsda, pcOffset, exc->ormix.typeinfo);
  if (found.outcome == ormix::lsda_result::noCallSite)
    return _URC_CONTINUE_UNWIND;

  if (actions & _UA_SEARCH_PHASE) {
    if (found.outcome == ormix::lsda_result::handler) {
      std::fprintf(stderr, "%s: => handler found\n", kPersonality);
      return _URC_HANDLER_FOUND;
    }
    std::fprintf(stderr, "%s: => handler not found\n", kPersonality);
    return _URC_CONTINUE_UNWIND;
  }

  // Cleanup phase or forced unwinding: enter the pad whether or not a clause
  // matched; a pad that does not finish the exception calls __ormix_reraise.
  std::fprintf(stderr, "%s: => jumping to landing pad\n", kPersonality);
  if (actions & _UA_HANDLER_FRAME)
    exc->handled = 1;
  _Unwind_SetGR(context, __builtin_eh_return_data_regno(0), reinterpret_cast<uintptr_t>(exc));
  _Unwind_SetGR(context, __builtin_eh_return_data_regno(1), reinterpret_cast<uintptr_t>(&exc->ormix));
  _Unwind_SetIP(context, ormix::landingPadAddress(found, funcStart));
  return _URC_INSTALL_CONTEXT;
}

} // extern "C"
