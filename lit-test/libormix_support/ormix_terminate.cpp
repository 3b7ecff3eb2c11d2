// ormix_terminate.cpp - the uncaught-exception report.
//
// The report is printf's text of its lines, formatted here (the numbers
// with snprintf into buffers on the stack, the strings left where they are)
// and written on stdout by the trace's waiting writer (output.h), after what
// the program left in stdout's stdio buffer: printf and fflush would throw
// both away on a non-blocking stdout whose reader is slow.
#include <dlfcn.h>
#include <sys/uio.h>

#include <cstdio>
#include <cstdlib>

#include "ormix_personality.h"
#include "output.h"

namespace {

// Payload strings are printed as %s prints them: a null one as "(null)".
const char *orNull(const char *s) { return s ? s : "(null)"; }

iovec piece(const char *s) { return {const_cast<char *>(s), __builtin_strlen(s)}; }

iovec formatted(char *buffer, int length) { return {buffer, static_cast<size_t>(length)}; }

} // namespace

extern "C" void __ormix_terminate(const ormix_exception *exn, const ormix_backtrace_item *backtrace,
                                  size_t backtrace_size) {
  std::FILE *const out = stdout;
  flockfile(out);

  // "Uncaught %s: %s (%li, %li, %li)\nat %s:%i:%lld\n".  The column is
  // stored zero-based and printed one-based; widen first so that INT32_MAX
  // prints as its successor instead of overflowing.
  char params[80], position[40];
  const int paramsLength =
      std::snprintf(params, sizeof params, " (%li, %li, %li)\nat ", static_cast<long>(exn->param[0]),
                    static_cast<long>(exn->param[1]), static_cast<long>(exn->param[2]));
  const int positionLength = std::snprintf(position, sizeof position, ":%i:%lld\n", exn->line,
                                           static_cast<long long>(exn->column) + 1);
  iovec head[] = {piece("Uncaught "),
                  piece(orNull(exn->name)),
                  piece(": "),
                  piece(orNull(exn->message)),
                  formatted(params, paramsLength),
                  piece(orNull(exn->file)),
                  formatted(position, positionLength)};
  ormix::writeAfterStream(out, head, sizeof head / sizeof head[0]);

  for (size_t i = 0; i < backtrace_size; ++i) {
    const ormix_backtrace_item &item = backtrace[i];
    Dl_info info;
    char numbers[48];
    // The offset stays the one measured from the unwinder's region start,
    // whatever symbol address dladdr reports.
    if (dladdr(reinterpret_cast<void *>(item.function), &info) != 0 && info.dli_sname != nullptr) {
      // "at %s+%p\n"
      iovec frame[] = {piece("at "), piece(info.dli_sname),
                       formatted(numbers, std::snprintf(numbers, sizeof numbers, "+%p\n",
                                                        reinterpret_cast<void *>(item.offset)))};
      ormix::writeAfterStream(out, frame, 3);
    } else {
      iovec frame = formatted(numbers, std::snprintf(numbers, sizeof numbers, "at %p+%p\n",
                                                     reinterpret_cast<void *>(item.function),
                                                     reinterpret_cast<void *>(item.offset)));
      ormix::writeAfterStream(out, &frame, 1);
    }
  }
  funlockfile(out);
  // An ordinary exit: exit handlers run, and the other streams are flushed.
  std::exit(1);
}
