/*
 * Answers two memory questions, each from an injected number when there is one and from the
 * allocator otherwise. The injected numbers are two independent atomics, so one figure can be
 * fixed while the other is still measured. An engine reset withdraws both.
 */
#include "engine/platform/profiler.h"

#include <atomic>
#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>

#include "engine/core/engine.h"
#endif

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer replaces the allocator; its own figures are the process's.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" std::size_t __sanitizer_get_heap_size();
#endif

namespace engine {
namespace {

// -1: not injected.
std::atomic<std::int64_t> injectedAllocated{-1};
std::atomic<std::int64_t> injectedReserved{-1};

struct AllocatorFigures {
  std::int64_t allocated = 0;
  std::int64_t reserved = 0;
};

// Both figures stay 0 when neither branch below is compiled in.
AllocatorFigures Measure() {
  AllocatorFigures figures;
#if defined(__SANITIZE_ADDRESS__)
  figures.allocated = static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
  figures.reserved = static_cast<std::int64_t>(__sanitizer_get_heap_size());
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  // The fields are size_t, where the older mallinfo has int fields that wrap on large heaps.
  struct mallinfo2 info = ::mallinfo2();
  // Blocks in use in the arenas plus blocks mapped on their own.
  figures.allocated = static_cast<std::int64_t>(info.uordblks + info.hblkhd);
  // Separately mapped blocks count in both sums: arena 100, in use 60 and mapped 40 give 140
  // reserved and 100 allocated.
  figures.reserved = static_cast<std::int64_t>(info.arena + info.hblkhd);
#endif
  return figures;
}

}  // namespace

std::int64_t Profiler::TotalAllocatedMemory() {
  // Loaded once, so a reset on another thread between the test and the return can't hand out the
  // -1 marker.
  std::int64_t injected = injectedAllocated.load(std::memory_order_relaxed);
  return injected >= 0 ? injected : Measure().allocated;
}

std::int64_t Profiler::TotalReservedMemory() {
  std::int64_t injected = injectedReserved.load(std::memory_order_relaxed);
  return injected >= 0 ? injected : Measure().reserved;
}

void Profiler::SetAllocatedMemory(std::optional<std::int64_t> bytes) {
  // Negative input becomes 0 because a stored -1 means measuring: 4096 stores 4096, -5 stores 0,
  // and no value stores -1.
  injectedAllocated.store(bytes && *bytes >= 0 ? *bytes : (bytes ? 0 : -1), std::memory_order_relaxed);
}

void Profiler::SetReservedMemory(std::optional<std::int64_t> bytes) {
  injectedReserved.store(bytes && *bytes >= 0 ? *bytes : (bytes ? 0 : -1), std::memory_order_relaxed);
}

void Profiler::Reset() {
  injectedAllocated.store(-1, std::memory_order_relaxed);
  injectedReserved.store(-1, std::memory_order_relaxed);
}

namespace {

// Injected figures go with the run that injected them.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener(&Profiler::Reset), true);

}  // namespace

}  // namespace engine
