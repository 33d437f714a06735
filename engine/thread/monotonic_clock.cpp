#include "engine/thread/monotonic_clock.h"

#include <algorithm>

namespace engine {

void SleepToken::Cancel() {
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  wake_.notify_all();
}

bool SleepToken::Cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

namespace {

std::mutex& SharedMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<MonotonicClock>& SharedSlot() {
  static std::shared_ptr<MonotonicClock> clock = MonotonicClock::Steady();
  return clock;
}

}  // namespace

std::shared_ptr<MonotonicClock> MonotonicClock::Steady() {
  static const std::shared_ptr<MonotonicClock> steady = std::make_shared<SteadyClock>();
  return steady;
}

std::shared_ptr<MonotonicClock> MonotonicClock::Shared() {
  std::lock_guard lock(SharedMutex());
  return SharedSlot();
}

void MonotonicClock::SetShared(std::shared_ptr<MonotonicClock> clock) {
  std::lock_guard lock(SharedMutex());
  SharedSlot() = clock ? std::move(clock) : Steady();
}

// ---- SteadyClock ----

MonotonicClock::Duration SteadyClock::Now() const {
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

bool SteadyClock::SleepUntil(Duration deadline, SleepToken& token) {
  std::unique_lock lock(token.mutex_);
  const std::chrono::steady_clock::time_point until(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(deadline));
  token.wake_.wait_until(lock, until, [&] { return token.cancelled_; });
  return !token.cancelled_;
}

// ---- ManualClock ----
// Lock order: the clock's mutex before a token's. A sleeper never holds its token's mutex while it takes the
// clock's, and the time itself is atomic so that the sleeper's wake test needs no clock lock.

MonotonicClock::Duration ManualClock::Now() const {
  return Duration(nowTicks_.load());
}

bool ManualClock::SleepUntil(Duration deadline, SleepToken& token) {
  {
    std::lock_guard lock(token.mutex_);
    if (token.cancelled_) return false;
    token.sleeping_ = true;
    token.deadline_ = deadline;
  }
  // Settle may be waiting for exactly this.
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();

  std::unique_lock lock(token.mutex_);
  token.wake_.wait(lock, [&] { return token.cancelled_ || Now() >= deadline; });
  token.sleeping_ = false;
  return !token.cancelled_;
}

void ManualClock::Attach(const std::shared_ptr<SleepToken>& token) {
  std::lock_guard lock(mutex_);
  attached_.push_back(token);
}

void ManualClock::Detach(const std::shared_ptr<SleepToken>& token) {
  {
    std::lock_guard lock(mutex_);
    std::erase(attached_, token);
  }
  changed_.notify_all();
}

void ManualClock::Advance(Duration by) {
  if (by.count() > 0) nowTicks_.fetch_add(by.count());
  std::vector<std::shared_ptr<SleepToken>> sleepers;
  {
    std::lock_guard lock(mutex_);
    sleepers = attached_;
  }
  for (const auto& token : sleepers) {
    // Taking the token's mutex orders this wake after the sleeper's last look at the time.
    { std::lock_guard lock(token->mutex_); }
    token->wake_.notify_all();
  }
}

bool ManualClock::AllSettled() {
  const Duration now = Now();
  return std::all_of(attached_.begin(), attached_.end(), [now](const std::shared_ptr<SleepToken>& token) {
    std::lock_guard lock(token->mutex_);
    return token->sleeping_ && (token->cancelled_ || token->deadline_ > now);
  });
}

bool ManualClock::Settle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [this] { return AllSettled(); });
}

}  // namespace engine
