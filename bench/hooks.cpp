// hooks.cpp - the interposed allocator entry points and fprintf.
//
// Allocations are forwarded to glibc's own entry points (__libc_malloc and
// friends), so the process keeps one allocator and free() needs no
// bookkeeping.  Counters are relaxed atomics: the benchmarks run on one
// thread, and the pipe reader thread neither allocates nor prints.
#include "hooks.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *ptr, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *ptr);
}

namespace {

std::atomic<uint64_t> allocationCount{0};
std::atomic<uint64_t> allocationBytes{0};
std::atomic<uint64_t> stderrLineCount{0};
std::atomic<bool> traceMuted{false};

void countAllocation(size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  allocationBytes.fetch_add(size, std::memory_order_relaxed);
}

} // namespace

namespace hooks {

uint64_t allocations() { return allocationCount.load(std::memory_order_relaxed); }
uint64_t allocated_bytes() { return allocationBytes.load(std::memory_order_relaxed); }
uint64_t stderr_lines() { return stderrLineCount.load(std::memory_order_relaxed); }
void set_trace_muted(bool muted) { traceMuted.store(muted, std::memory_order_relaxed); }

} // namespace hooks

extern "C" {

void *malloc(size_t size) {
  countAllocation(size);
  return __libc_malloc(size);
}

void *calloc(size_t count, size_t size) {
  countAllocation(count * size);
  return __libc_calloc(count, size);
}

void *realloc(void *ptr, size_t size) {
  if (size != 0)
    countAllocation(size);
  return __libc_realloc(ptr, size);
}

void free(void *ptr) { __libc_free(ptr); }

void *memalign(size_t alignment, size_t size) {
  countAllocation(size);
  return __libc_memalign(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size) {
  countAllocation(size);
  return __libc_memalign(alignment, size);
}

int posix_memalign(void **out, size_t alignment, size_t size) {
  if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0)
    return EINVAL;
  countAllocation(size);
  void *p = __libc_memalign(alignment, size);
  if (p == nullptr)
    return ENOMEM;
  *out = p;
  return 0;
}

int fprintf(FILE *stream, const char *format, ...) {
  if (stream == stderr) {
    stderrLineCount.fetch_add(1, std::memory_order_relaxed);
    if (traceMuted.load(std::memory_order_relaxed))
      return 0;
  }
  va_list args;
  va_start(args, format);
  const int written = std::vfprintf(stream, format, args);
  va_end(args);
  return written;
}

} // extern "C"
