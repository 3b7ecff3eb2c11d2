// hooks.cpp - the interposed allocator entry points.
//
// Allocations are forwarded to glibc's own entry points (__libc_malloc and
// friends), so the process keeps one allocator and free() needs no
// bookkeeping.  Counters are relaxed atomics: the benchmarks run on one
// thread, and the reader threads do not allocate.
#include "hooks.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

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

void countAllocation(size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  allocationBytes.fetch_add(size, std::memory_order_relaxed);
}

} // namespace

namespace hooks {

uint64_t allocations() { return allocationCount.load(std::memory_order_relaxed); }
uint64_t allocated_bytes() { return allocationBytes.load(std::memory_order_relaxed); }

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

} // extern "C"
