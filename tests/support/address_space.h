#pragma once
// Test helper: runs work with the process's address space limited to what it maps now plus a headroom, so
// that an allocation of the size a hostile file states fails loudly instead of passing unseen.
//
// Under AddressSanitizer the address space is no measure: freed blocks stay mapped in its quarantine, so
// it grows however little the work holds. There the bound is on the heap bytes the work holds at once,
// counted by the sanitizer's allocation hooks and checked when the work ends.

#include <sys/resource.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

namespace zr5::test {

#if defined(__SANITIZE_ADDRESS__)
struct HeapWatch {
  std::atomic<bool> on{false};
  std::atomic<std::int64_t> held{0};
  std::atomic<std::int64_t> peak{0};

  static HeapWatch& Get() {
    static HeapWatch watch;
    [[maybe_unused]] static const bool installed =
        (__sanitizer_install_malloc_and_free_hooks(
             [](const volatile void*, std::size_t size) {
               HeapWatch& w = Get();
               if (!w.on) return;
               const std::int64_t now = w.held += size;
               std::int64_t top = w.peak;
               while (now > top && !w.peak.compare_exchange_weak(top, now)) {
               }
             },
             [](const volatile void* p) {
               HeapWatch& w = Get();
               if (w.on && p) w.held -= __sanitizer_get_allocated_size(p);
             }),
         true);
    return watch;
  }
};
#endif

template <typename Work>
void WithAddressSpace(std::uint64_t headroom, Work work) {
#if defined(__SANITIZE_ADDRESS__)
  HeapWatch& watch = HeapWatch::Get();
  watch.held = 0;
  watch.peak = 0;
  watch.on = true;
  work();
  watch.on = false;
  EXPECT_LE(static_cast<std::uint64_t>(watch.peak.load()), headroom) << "heap bytes held at once by the work";
#else
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &previous), 0);
  std::ifstream status("/proc/self/status");
  std::string line;
  std::uint64_t vmSizeKb = 0;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) vmSizeKb = std::stoull(line.substr(7));
  ASSERT_GT(vmSizeKb, 0u);
  rlimit limited = previous;
  limited.rlim_cur = (vmSizeKb << 10) + headroom;
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &limited), 0);
  work();
  ::setrlimit(RLIMIT_AS, &previous);
#endif
}

}  // namespace zr5::test
