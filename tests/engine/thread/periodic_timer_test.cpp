/*
 * Runs timer callbacks on the timer's own thread and, where periods have to pass, drives them with
 * a manual clock instead of real time. The order is Advance, then Settle, then count: without
 * Settle the timer thread might not have run its ticks yet. Data that a callback shares with the
 * test is guarded by a mutex or is atomic.
 */
#include "engine/thread/periodic_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "engine/log/error.h"
#include "engine/log/log.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

TEST(PeriodicTimerTest, TicksAtOnceAndThenOncePerPeriodOfTheClock) {
  auto clock = std::make_shared<ManualClock>();
  std::mutex mutex;
  std::vector<MonotonicClock::Duration> ticks;
  PeriodicTimer timer(
      1000ms,
      [&] {
        std::lock_guard lock(mutex);
        ticks.push_back(clock->Now());
      },
      clock);
  ASSERT_TRUE(clock->Settle());
  auto count = [&] {
    std::lock_guard lock(mutex);
    return ticks.size();
  };
  EXPECT_EQ(count(), 1u);
  clock->Advance(999ms);
  ASSERT_TRUE(clock->Settle());
  EXPECT_EQ(count(), 1u);
  clock->Advance(1ms);
  ASSERT_TRUE(clock->Settle());
  EXPECT_EQ(count(), 2u);
  // A late wake runs the missed ticks; later ones keep their places on the grid.
  clock->Advance(2500ms);
  // The clock goes from 1000 to 3500 ms, so the ticks for 2000 and 3000 both run now. The next is
  // due at 4000, not at 4500, which would be one period after the late wake.
  ASSERT_TRUE(clock->Settle());
  EXPECT_EQ(count(), 4u);
  clock->Advance(500ms);
  ASSERT_TRUE(clock->Settle());
  EXPECT_EQ(count(), 5u);
  std::lock_guard lock(mutex);
  EXPECT_EQ(ticks[0], 0ms);
  EXPECT_EQ(ticks[1], 1000ms);
  EXPECT_EQ(ticks[4], 4000ms);
}

TEST(PeriodicTimerTest, StopNeverWaitsAndEndsTheTicking) {
  auto clock = std::make_shared<ManualClock>();
  std::atomic<int> ticks{0};
  PeriodicTimer timer(
      10ms, [&] { ++ticks; }, clock);
  ASSERT_TRUE(clock->Settle());
  timer.Stop();
  EXPECT_TRUE(timer.Stopped());
  // After Join no tick can still be running, so the count stays at the single tick made at the
  // start.
  timer.Join();
  clock->Advance(1000ms);
  ASSERT_TRUE(clock->Settle());
  EXPECT_EQ(ticks.load(), 1);
}

TEST(PeriodicTimerTest, StopCanBeCalledWhileATickWaitsForALockTheCallerHolds) {
  std::mutex held;
  std::atomic<bool> entered{false};
  auto timer = std::make_unique<PeriodicTimer>(1h, [&] {
    entered = true;
    std::lock_guard lock(held);
  });
  {
    // This lock has to be released before the reset below: joining while holding it would deadlock
    // with the tick.
    std::lock_guard lock(held);
    while (!entered) std::this_thread::yield();
    timer->Stop();  // must return although the tick is blocked on `held`
  }
  timer.reset();  // joins once the tick got the lock
  SUCCEED();
}

TEST(PeriodicTimerTest, AThrowingTickIsLoggedAndTheTimerGoesOn) {
  auto clock = std::make_shared<ManualClock>();
  // The capture is in place before the timer, whose first tick throws at once.
  LogCapture log;
  std::atomic<int> ticks{0};
  PeriodicTimer timer(
      1s,
      [&] {
        ++ticks;
        throw Error("tick failed");
      },
      clock);
  ASSERT_TRUE(clock->Settle());
  clock->Advance(1s);
  ASSERT_TRUE(clock->Settle());
  // One tick at 0 s and one at 1 s: the first throw did not end the timer's thread.
  EXPECT_EQ(ticks.load(), 2);
  EXPECT_TRUE(log.Contains(LogLevel::Exception, "tick failed"));
}

TEST(PeriodicTimerTest, RefusesAPeriodOfZero) {
  EXPECT_THROW(PeriodicTimer(0ms, [] {}), ArgumentError);
}

}  // namespace
}  // namespace engine
