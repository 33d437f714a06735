#pragma once
// Monotonic clocks for timer threads. Code that measures elapsed real time off the main thread (the
// heartbeat's silence check) reads one of these instead of the wall clock, so a change of the device's date
// never fakes a silence, and tests can swap in a manual clock that only moves when told.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

// One sleeping thread's wake-up channel. The owner of the thread cancels it to end the sleep early.
class SleepToken {
 public:
  // Wakes the sleeper; every later sleep on this token returns at once.
  void Cancel();
  bool Cancelled() const;

 private:
  friend class SteadyClock;
  friend class ManualClock;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool cancelled_ = false;
  // Manual clock bookkeeping, guarded by mutex_.
  bool sleeping_ = false;
  std::chrono::nanoseconds deadline_{0};
};

class MonotonicClock {
 public:
  // Time since an arbitrary fixed origin; never goes backwards.
  using Duration = std::chrono::nanoseconds;

  virtual ~MonotonicClock() = default;
  virtual Duration Now() const = 0;
  // Blocks until Now() reaches `deadline` or the token is cancelled; false when cancelled.
  virtual bool SleepUntil(Duration deadline, SleepToken& token) = 0;
  // A timer thread announces itself before its first tick and leaves after its last (see ManualClock).
  virtual void Attach(const std::shared_ptr<SleepToken>&) {}
  virtual void Detach(const std::shared_ptr<SleepToken>&) {}

  // The process's steady clock.
  static std::shared_ptr<MonotonicClock> Steady();
  // The clock that timers use unless given one: the steady clock until a test sets another. Any thread.
  static std::shared_ptr<MonotonicClock> Shared();
  static void SetShared(std::shared_ptr<MonotonicClock> clock);
};

class SteadyClock final : public MonotonicClock {
 public:
  Duration Now() const override;
  bool SleepUntil(Duration deadline, SleepToken& token) override;
};

// A clock for tests: starts at zero and moves only by Advance. Timer threads sleeping on it wake when it
// passes their deadline; Settle lets the test wait until they have run and gone back to sleep.
class ManualClock final : public MonotonicClock {
 public:
  Duration Now() const override;
  bool SleepUntil(Duration deadline, SleepToken& token) override;
  void Attach(const std::shared_ptr<SleepToken>& token) override;
  void Detach(const std::shared_ptr<SleepToken>& token) override;

  // Moves the time forward and wakes the sleepers that are due.
  void Advance(Duration by);
  // Blocks until every attached timer sleeps with a deadline after Now() (its due ticks have run) or has
  // left; false when that takes longer than `limit` of real time.
  bool Settle(std::chrono::milliseconds limit = std::chrono::seconds(10));

 private:
  bool AllSettled();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<Duration::rep> nowTicks_{0};
  std::vector<std::shared_ptr<SleepToken>> attached_;
};

}  // namespace engine
