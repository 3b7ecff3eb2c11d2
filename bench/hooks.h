// hooks.h - counters the benchmark binary keeps by interposing libc calls.
//
// The binary defines malloc and its kin (forwarding to glibc's allocator).
// A definition in the executable comes first in the dynamic lookup, so
// these also see every call made by the library's builds, the C++ runtime
// and the unwinder.  Nothing on the trace's path is interposed: the writes
// are counted apart from the measured runs (bench.cpp).
#ifndef ORMIX_BENCH_HOOKS_H
#define ORMIX_BENCH_HOOKS_H

#include <cstdint>

namespace hooks {

// Calls of malloc, calloc, realloc (when it allocates) and the aligned
// allocators, and the bytes they asked for.
uint64_t allocations();
uint64_t allocated_bytes();

} // namespace hooks

#endif // ORMIX_BENCH_HOOKS_H
