// trace_muted.cpp - a trace writer that writes nothing: built into a
// benchmark-only copy of the library (libormix_bench_muted) to show what
// raising costs without producing the trace.
#include <cstdio>
#include <cstdlib>

#include "trace.h"

namespace ormix {

void writeLine(line, const uint64_t *) {}

void writeFatalLine(line) {
  std::fflush(stdout);
  std::abort();
}

} // namespace ormix
