#pragma once
// The memory figures of the engine's profiler: what the allocator has handed out and what it holds from
// the system. Headless, they are the process's own allocator statistics; tests inject fixed numbers.

#include <cstdint>
#include <optional>

namespace engine {

class Profiler {
 public:
  Profiler() = delete;

  // Bytes allocated and not yet freed: the injected number when one is set, else the C library
  // allocator's figure (0 where the library has none).
  static std::int64_t TotalAllocatedMemory();
  // Bytes the allocator holds from the system, used or free; injected or measured as above.
  static std::int64_t TotalReservedMemory();

  // Fixes the figures to the given numbers (negative ones count as 0); none returns to measuring.
  static void SetAllocatedMemory(std::optional<std::int64_t> bytes);
  static void SetReservedMemory(std::optional<std::int64_t> bytes);
  // Both back to measuring (tests).
  static void Reset();
};

}  // namespace engine
