// cxx_frames.cpp - the C++ baseline: the three chain shapes of
// ormix_frames.ll written as C++ throw/catch, so that both sides unwind the
// same number of frames with the same work in each.
#include "frames.h"

#if defined(__clang__)
#define BENCH_FRAME __attribute__((noinline))
#else
// noipa: no inlining, cloning or constant propagation into the chain.
#define BENCH_FRAME __attribute__((noipa))
#endif

#if defined(__GNUC__) && !defined(__clang__)
// GCC does not count the throw as a way out of the recursion.
#pragma GCC diagnostic ignored "-Winfinite-recursion"
#endif

namespace cxx_frames {
namespace {

// The same 64-byte payload the compiled side raises.
struct BenchError {
  const char *name;
  const char *file;
  int32_t line;
  int32_t column;
  const char *function;
  const char *message;
  int64_t param[3];
};

struct OtherError {
  int64_t code;
};

// Written after each call returns and in every destructor: keeps each
// frame a real frame (no tail call, no loop).
volatile int32_t sink;

struct Guard {
  int32_t n;
  ~Guard() { sink = n; }
};

[[noreturn]] inline void raise_bench(int64_t token) {
  throw BenchError{"BenchError", "bench.om", 7, 3, "leaf", "bench raise", {token, 2, 3}};
}

} // namespace

BENCH_FRAME void plain(int32_t n, int64_t token) {
  if (n > 1) {
    plain(n - 1, token);
    sink = n;
    return;
  }
  raise_bench(token);
}

BENCH_FRAME void cleanup(int32_t n, int64_t token) {
  Guard guard{n};
  if (n > 1) {
    cleanup(n - 1, token);
    sink = n;
    return;
  }
  raise_bench(token);
}

BENCH_FRAME void other(int32_t n, int64_t token) {
  try {
    if (n <= 1)
      raise_bench(token);
    other(n - 1, token);
  } catch (const OtherError &e) {
    sink = static_cast<int32_t>(e.code);
    return;
  }
  sink = n;
}

BENCH_FRAME int64_t catch_plain(int32_t depth, int64_t token) {
  try {
    plain(depth, token);
  } catch (const BenchError &e) {
    return e.param[0];
  }
  return -1;
}

BENCH_FRAME int64_t catch_cleanup(int32_t depth, int64_t token) {
  try {
    cleanup(depth, token);
  } catch (const BenchError &e) {
    return e.param[0];
  }
  return -1;
}

BENCH_FRAME int64_t catch_other(int32_t depth, int64_t token) {
  try {
    other(depth, token);
  } catch (const BenchError &e) {
    return e.param[0];
  }
  return -1;
}

} // namespace cxx_frames
