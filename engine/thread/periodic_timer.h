#pragma once
// A periodic timer: calls a function on a thread of its own, at once and then once per period of a
// monotonic clock. The callback runs off the main thread; it must take only locks that the main thread
// never holds while it waits for the timer (Stop never waits, Join does).

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/thread/monotonic_clock.h"

namespace engine {

class PeriodicTimer {
 public:
  // Starts the thread: `tick` runs at once, then at start + k * period for k = 1, 2, ... (a late tick does
  // not move the later ones). `period` must be above zero (ArgumentError). An exception thrown by `tick` is
  // logged and the timer goes on. The clock defaults to MonotonicClock::Shared().
  PeriodicTimer(std::chrono::milliseconds period, std::function<void()> tick,
                std::shared_ptr<MonotonicClock> clock = MonotonicClock::Shared());
  // Stop, then Join.
  ~PeriodicTimer();
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;

  // Ends the ticking: the thread wakes and leaves; a tick that is already under way finishes on its own
  // (callers that must ignore such a late tick check a flag of their own inside it). Never blocks.
  void Stop();
  bool Stopped() const;
  // Waits until the thread has ended (after Stop). Not from inside the tick.
  void Join();

 private:
  std::shared_ptr<SleepToken> token_;
  std::thread thread_;
};

}  // namespace engine
