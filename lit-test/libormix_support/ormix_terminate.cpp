// ormix_terminate.cpp - the uncaught-exception report.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "ormix_personality.h"

namespace {

// Payload strings are printed with %s; a null one is shown as libc would
// show it, without handing printf a null string.
const char *orNull(const char *s) { return s ? s : "(null)"; }

} // namespace

extern "C" void __ormix_terminate(const ormix_exception *exn, const ormix_backtrace_item *backtrace,
                                  size_t backtrace_size) {
  // The column is stored zero-based and printed one-based; widen first so
  // that INT32_MAX prints as its successor instead of overflowing.
  std::printf("Uncaught %s: %s (%li, %li, %li)\nat %s:%i:%lld\n", orNull(exn->name),
              orNull(exn->message), static_cast<long>(exn->param[0]),
              static_cast<long>(exn->param[1]), static_cast<long>(exn->param[2]),
              orNull(exn->file), exn->line, static_cast<long long>(exn->column) + 1);

  for (size_t i = 0; i < backtrace_size; ++i) {
    const ormix_backtrace_item &item = backtrace[i];
    Dl_info info;
    // The offset stays the one measured from the unwinder's region start,
    // whatever symbol address dladdr reports.
    if (dladdr(reinterpret_cast<void *>(item.function), &info) != 0 && info.dli_sname != nullptr)
      std::printf("at %s+%p\n", info.dli_sname, reinterpret_cast<void *>(item.offset));
    else
      std::printf("at %p+%p\n", reinterpret_cast<void *>(item.function),
                  reinterpret_cast<void *>(item.offset));
  }
  // An ordinary exit: stdout is flushed and exit handlers run.
  std::exit(1);
}
