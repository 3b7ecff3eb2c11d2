// trace_muted.cpp - a trace writer that writes nothing: built into a
// benchmark-only copy of the library (libormix_bench_muted) to show what
// raising costs without producing the trace.
#include <cstdio>
#include <cstdlib>

#include "trace.h"

namespace ormix {

// One function per line, as the library's writer has them (noipa: each
// is made for the callers in the other files).
template <line L> __attribute__((noipa)) void writeLineOf(const uint64_t *) {}

void writeLine(line l, const uint64_t *args) {
  visitLine(l, [args](auto id) { writeLineOf<decltype(id)::value>(args); });
}

void writeFatalLine(line) {
  std::fflush(stdout);
  std::abort();
}

} // namespace ormix
