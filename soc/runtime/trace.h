// trace.h - the one way the library gives up, and a guard for trace strings.
//
// A broken contract (a foreign exception, a filter clause, a re-raise with
// nothing in flight, an unwinder failure) has no recovery path: write
// "<routine> fatal: <condition>" on stderr and abort.  abort() flushes no
// stdio stream, so the program's own buffered output is flushed first, or a
// program writing to a pipe or a file would lose everything it printed.
#ifndef ORMIX_TRACE_H
#define ORMIX_TRACE_H

#include <cstdio>
#include <cstdlib>

namespace ormix {

// The personality's trace lines are written by its unwinder glue and by the
// table interpreter alike.
constexpr const char kPersonality[] = "__ormix_personality";

[[noreturn]] inline void fatal(const char *routine, const char *condition) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s fatal: %s\n", routine, condition);
  std::abort();
}

// Trace lines print payload and type-table strings with %s; a null one is
// shown as libc would show it, without handing printf a null string.
inline const char *orNull(const char *s) { return s ? s : "(null)"; }

} // namespace ormix

#endif // ORMIX_TRACE_H
