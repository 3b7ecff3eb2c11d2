// trace_fprintf.cpp - the trace writer as the library had it before its own
// formatter: one fprintf on stderr per line, with the line's printf format.
// Built into a benchmark-only copy of the library (libormix_bench_fprintf),
// as the baseline the writer is measured against.
#include <cstdio>
#include <cstdlib>

#include "trace.h"
#include "trace_printf.h"

namespace ormix {

// One function per line, as the library's writer has them (noipa: each
// is made for the callers in the other files).
template <line L> __attribute__((noipa)) void writeLineOf(const uint64_t *args) {
  callWithPrintfArgs<L>(
      [](const char *format, auto... values) { return std::fprintf(stderr, format, values...); },
      args);
}

void writeLine(line l, const uint64_t *args) {
  visitLine(l, [args](auto id) { writeLineOf<decltype(id)::value>(args); });
}

void writeFatalLine(line l) {
  std::fflush(stdout);
  writeLine(l, nullptr);
  std::abort();
}

} // namespace ormix
