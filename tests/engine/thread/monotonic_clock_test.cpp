/*
 * Checks the process-wide clock, which can be replaced by a hand-driven one, and sleeps that a
 * token cuts short.
 */
#include "engine/thread/monotonic_clock.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using namespace std::chrono_literals;

TEST(MonotonicClockTest, TheSharedClockIsSteadyUntilReplaced) {
  auto steady = MonotonicClock::Shared();
  const auto a = steady->Now();
  EXPECT_GE(steady->Now(), a);
  auto manual = std::make_shared<ManualClock>();
  MonotonicClock::SetShared(manual);
  EXPECT_EQ(MonotonicClock::Shared(), manual);
  manual->Advance(5s);
  EXPECT_EQ(MonotonicClock::Shared()->Now(), 5s);
  // Null brings the steady clock back; otherwise later tests in this process would get the manual
  // one.
  MonotonicClock::SetShared(nullptr);
  EXPECT_EQ(MonotonicClock::Shared(), MonotonicClock::Steady());
}

TEST(MonotonicClockTest, ACancelledSleepReturnsAtOnce) {
  SleepToken token;
  token.Cancel();
  // False means cancelled; with a deadline an hour away, a missed cancel would show as a hang.
  EXPECT_FALSE(MonotonicClock::Steady()->SleepUntil(MonotonicClock::Steady()->Now() + 1h, token));
  ManualClock manual;
  EXPECT_FALSE(manual.SleepUntil(1h, token));
}

}  // namespace
}  // namespace engine
