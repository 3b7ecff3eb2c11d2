// ormix_personality.cpp - raising, re-raising and the personality routine:
// the glue between compiled code, the in-flight exception object and the
// platform unwinder: the level-1 _Unwind_* interface, as libgcc_s and LLVM's
// libunwind both provide it (where they differ: README, "Where the unwinders
// differ").
//
// Every step is traced on stderr, one line each (trace.h).
#include "ormix_personality.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "exception_table.h"
#include "trace.h"

namespace {

using ormix::fatal;
using ormix::line;
using ormix::trace;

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

// Whether the personality answered "handler found" in the search of the
// current raise: then the search did not end at the end of the stack, and
// a return of _Unwind_RaiseException is a failure of the cleanup phase.
bool searchFoundHandler;

// Whether _Unwind_RaiseException's reason code can be believed.  On aarch64
// it cannot: libgcc_s's _Unwind_RaiseException is built with
// __builtin_eh_return, whose epilogue restores the exception-data registers
// x0 to x3 from the prologue's save slots on every return, so the code that
// reaches the caller is the low 32 bits of the exception object's address
// (Debian 12's libgcc_s returns that for a search that found no handler).
// There the raise decides from what the library itself saw: no frame
// answered "handler found", so the search ended without a handler.  A search
// that failed instead (an unreadable frame) fails again in the forced
// unwinding, which then returns: its own fatal line.
#if defined(__aarch64__)
constexpr bool kRaiseResultTrusted = false;
#else
constexpr bool kRaiseResultTrusted = true;
#endif

ormix_raised_exception *asRaised(_Unwind_Exception *header) {
  // The unwinder header is the first member, so the addresses coincide.
  return reinterpret_cast<ormix_raised_exception *>(header);
}

// exception_cleanup, run by _Unwind_DeleteException: empties the payload.
void __ormix_cleanup(_Unwind_Reason_Code /*reason*/, _Unwind_Exception *exc) {
  trace<line::cleanup>();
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
  trace<line::uncaught>(reinterpret_cast<void *>(funcStart), reinterpret_cast<void *>(pcOffset));

  // An ip of 0 is no frame.  Past the capacity the innermost frames are
  // kept; the unwinding itself goes on, so the cleanups of outer frames
  // still run.
  if (pc != 0 && exc->backtrace_size < ORMIX_BACKTRACE_CAPACITY) {
    ormix_backtrace_item &item = exc->backtrace[exc->backtrace_size++];
    item.function = static_cast<intptr_t>(funcStart);
    item.offset = static_cast<intptr_t>(pcOffset);
  }

  if (actions & _UA_END_OF_STACK) {
    trace<line::uncaughtEndOfStack>();
    __ormix_terminate(&exc->ormix, exc->backtrace, exc->backtrace_size);
  }
  trace<line::uncaughtContinue>();
  return _URC_NO_REASON;
}

} // namespace

extern "C" {

// Not inlined into __ormix_reraise, so every throw shows the same frame.
__attribute__((noinline)) void __ormix_raise(const ormix_exception *ormix_exn) {
  trace<line::raise>(ormix_exn->name, ormix_exn->message,
                     static_cast<long long>(ormix_exn->param[0]),
                     static_cast<long long>(ormix_exn->param[1]),
                     static_cast<long long>(ormix_exn->param[2]));
  // A zero type means "no exception": a catch-all would take it, and the
  // first cleanup pad on the way would then fail for the raiser's mistake.
  if (ormix_exn->typeinfo == 0)
    fatal<line::raiseWithoutType>();

  // A re-raise passes &inflight.ormix itself: the copy must allow overlap.
  std::memmove(&inflight.ormix, ormix_exn, sizeof(ormix_exception));
  inflight.unwind.exception_class = ORMIX_EXCEPTION_CLASS;
  inflight.unwind.exception_cleanup = __ormix_cleanup;
  inflight.handled = 0;
  inflight.backtrace_size = 0;
  searchFoundHandler = false;

  // Returns only when the search phase found no handler, or when the
  // unwinder failed.
  const _Unwind_Reason_Code result = _Unwind_RaiseException(&inflight.unwind);
  if (searchFoundHandler || (kRaiseResultTrusted && result != _URC_END_OF_STACK))
    fatal<line::raiseUnwindError>();

  _Unwind_ForcedUnwind(&inflight.unwind, __ormix_uncaught_exception, nullptr);
  fatal<line::raiseForcedUnwindReturned>();
}

void __ormix_reraise(void) {
  if (inflight.handled) {
    // Caught, and the handler throws it again: a fresh search from here.
    trace<line::reraise>();
    // The cleanup callback may have emptied the payload since; a zero
    // payload means "no exception" and is never thrown.
    if (inflight.ormix.typeinfo == 0)
      fatal<line::reraiseWithoutException>();
    __ormix_raise(&inflight.ormix);
  }
  // A landing pad that did not catch: carry on with the interrupted
  // cleanup-phase or forced unwinding.
  trace<line::resume>();
  if (inflight.ormix.typeinfo == 0)
    fatal<line::reraiseWithoutException>();
  _Unwind_Resume(&inflight.unwind);
  std::abort();
}

_Unwind_Reason_Code __ormix_personality(int /*version*/, _Unwind_Action actions,
                                        uint64_t exceptionClass,
                                        _Unwind_Exception *exceptionObject,
                                        _Unwind_Context *context) {
  trace<line::entry>((actions & _UA_SEARCH_PHASE) ? " search" : "",
                     (actions & _UA_CLEANUP_PHASE) ? " cleanup" : "",
                     (actions & _UA_HANDLER_FRAME) ? " handler" : "",
                     (actions & _UA_FORCE_UNWIND) ? " force-unwind" : "",
                     static_cast<unsigned long>(exceptionClass), exceptionObject, context);
  if (exceptionClass != ORMIX_EXCEPTION_CLASS)
    fatal<line::foreignException>();

  ormix_raised_exception *exc = asRaised(exceptionObject);
  trace<line::exceptionName>(exc->ormix.name);

  const uint8_t *lsda = static_cast<const uint8_t *>(_Unwind_GetLanguageSpecificData(context));
  if (lsda == nullptr)
    return _URC_CONTINUE_UNWIND;
  trace<line::lsda>(lsda);

  // The ip is a return address, one past the call: step back into the call
  // so that a call ending its range (or its function) is looked up right.
  const uintptr_t pc = _Unwind_GetIP(context) - 1;
  const uintptr_t funcStart = _Unwind_GetRegionStart(context);
  const uintptr_t pcOffset = pc - funcStart;
  trace<line::pc>(reinterpret_cast<void *>(pc), reinterpret_cast<void *>(funcStart),
                  reinterpret_cast<void *>(pcOffset));

  const ormix::lsda_result found = ormix::scanExceptionTable(lsda, pcOffset, exc->ormix.typeinfo);
  if (found.outcome == ormix::lsda_result::noCallSite ||
      found.outcome == ormix::lsda_result::coveredWithoutPad)
    return _URC_CONTINUE_UNWIND;

  if (actions & _UA_SEARCH_PHASE) {
    if (found.outcome == ormix::lsda_result::handler) {
      trace<line::handlerFound>();
      searchFoundHandler = true;
      return _URC_HANDLER_FOUND;
    }
    trace<line::handlerNotFound>();
    return _URC_CONTINUE_UNWIND;
  }

  // Cleanup phase or forced unwinding: enter the pad whether or not a clause
  // matched; a pad that does not finish the exception calls __ormix_reraise.
  trace<line::jumpToLandingPad>();
  if (actions & _UA_HANDLER_FRAME)
    exc->handled = 1;
  _Unwind_SetGR(context, __builtin_eh_return_data_regno(0), reinterpret_cast<uintptr_t>(exc));
  _Unwind_SetGR(context, __builtin_eh_return_data_regno(1), reinterpret_cast<uintptr_t>(&exc->ormix));
  _Unwind_SetIP(context, ormix::landingPadAddress(found, funcStart));
  return _URC_INSTALL_CONTEXT;
}

} // extern "C"
