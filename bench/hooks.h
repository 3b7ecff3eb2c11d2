// hooks.h - counters the benchmark binary keeps by interposing libc calls.
//
// The binary defines malloc and its kin (forwarding to glibc's allocator)
// and fprintf (forwarding to vfprintf).  A definition in the executable
// comes first in the dynamic lookup, so these also see every call made by
// libormix_support, the C++ runtime and the unwinder.
#ifndef ORMIX_BENCH_HOOKS_H
#define ORMIX_BENCH_HOOKS_H

#include <cstdint>

namespace hooks {

// Calls of malloc, calloc, realloc (when it allocates) and the aligned
// allocators, and the bytes they asked for.
uint64_t allocations();
uint64_t allocated_bytes();

// Calls of fprintf on stderr: one per line of the library's trace.
uint64_t stderr_lines();

// While muted, fprintf on stderr returns at once without formatting or
// writing (the calls are still counted).
void set_trace_muted(bool muted);

} // namespace hooks

#endif // ORMIX_BENCH_HOOKS_H
