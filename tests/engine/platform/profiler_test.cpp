/*
 * Checks that injected memory figures win over the measured ones until cleared or reset, and that
 * the measured figure follows real heap allocations. Injected figures are static and outlive a
 * test, so the fixture resets them each time.
 */
#include "engine/platform/profiler.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine {
namespace {

class ProfilerTest : public ::testing::Test {
 protected:
  void TearDown() override { Profiler::Reset(); }
};

TEST_F(ProfilerTest, InjectedFiguresUntilReset) {
  Profiler::SetAllocatedMemory(3670016);
  Profiler::SetReservedMemory(-5);
  EXPECT_EQ(Profiler::TotalAllocatedMemory(), 3670016);
  // A negative injected figure reads back as zero.
  EXPECT_EQ(Profiler::TotalReservedMemory(), 0);
  Profiler::SetAllocatedMemory(std::nullopt);
  EXPECT_NE(Profiler::TotalAllocatedMemory(), 3670016);
  Profiler::Reset();
  EXPECT_GE(Profiler::TotalReservedMemory(), Profiler::TotalAllocatedMemory());
}

TEST_F(ProfilerTest, MeasuredAllocationFollowsTheAllocator) {
  // 64 << 20 is 67108864 bytes, large enough to stand out from small allocations.
  constexpr std::int64_t kBlock = 64 << 20;
  std::int64_t before = Profiler::TotalAllocatedMemory();
  auto block = std::make_unique_for_overwrite<char[]>(kBlock);
  block[kBlock - 1] = 1;
  // Escaped, so the compiler may not leave out the unused allocation (clang does).
  asm volatile("" : : "r"(block.get()) : "memory");
  EXPECT_GE(Profiler::TotalAllocatedMemory() - before, kBlock);
  block.reset();
  EXPECT_LT(Profiler::TotalAllocatedMemory() - before, kBlock);
}

}  // namespace
}  // namespace engine
