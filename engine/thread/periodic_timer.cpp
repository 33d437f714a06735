#include "engine/thread/periodic_timer.h"

#include "engine/log/error.h"
#include "engine/log/log.h"

namespace engine {

PeriodicTimer::PeriodicTimer(std::chrono::milliseconds period, std::function<void()> tick,
                             std::shared_ptr<MonotonicClock> clock)
    : token_(std::make_shared<SleepToken>()) {
  if (period.count() <= 0) throw ArgumentError("PeriodicTimer: the period must be above zero");
  if (!clock) clock = MonotonicClock::Shared();
  clock->Attach(token_);
  // The thread owns everything it touches, so it never reads this object.
  thread_ = std::thread([token = token_, clock = std::move(clock), tick = std::move(tick),
                         period = std::chrono::duration_cast<MonotonicClock::Duration>(period)] {
    MonotonicClock::Duration due = clock->Now();
    while (!token->Cancelled()) {
      try {
        tick();
      } catch (const std::exception& e) {
        Log::Exception("periodic timer: {}", e.what());
      } catch (...) {
        Log::Exception("periodic timer: unknown exception");
      }
      due += period;
      if (!clock->SleepUntil(due, *token)) break;
    }
    clock->Detach(token);
  });
}

PeriodicTimer::~PeriodicTimer() {
  Stop();
  Join();
}

void PeriodicTimer::Stop() {
  token_->Cancel();
}

bool PeriodicTimer::Stopped() const {
  return token_->Cancelled();
}

void PeriodicTimer::Join() {
  if (!thread_.joinable()) return;
  // A tick that ends its own timer cannot wait for itself; the thread then finishes on its own.
  if (thread_.get_id() == std::this_thread::get_id())
    thread_.detach();
  else
    thread_.join();
}

}  // namespace engine
