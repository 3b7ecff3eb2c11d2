// trace_fprintf.cpp - the trace writer as the library had it before its own
// formatter: one fprintf on stderr per line, with the line's printf format.
// Built into a benchmark-only copy of the library (libormix_bench_fprintf),
// as the baseline the writer is measured against; the rest of the trace
// (trace.h: the table, the checks, the fatal path) is the library's own.
#include <cstdio>

#include "trace.h"
#include "trace_printf.h"

namespace ormix {

void writeLine(line l, const uint64_t *args) {
  callWithPrintfArgs(
      l, [](const char *format, auto... values) { return std::fprintf(stderr, format, values...); },
      args);
}

} // namespace ormix
