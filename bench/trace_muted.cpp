// trace_muted.cpp - a trace writer that writes nothing: built into a
// benchmark-only copy of the library (libormix_bench_muted) to show what
// raising costs without producing the trace.  The rest of the trace
// (trace.h: the table, the checks, the fatal path) is the library's own.
#include "trace.h"

namespace ormix {

void writeLine(line, const uint64_t *) {}

} // namespace ormix
