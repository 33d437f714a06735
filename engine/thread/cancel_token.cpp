/*
 * Copies of a token share one state: a flag readable without the lock, and a map of actions
 * guarded by a mutex. Cancel sets the flag under that mutex, so an action is either in the map for
 * Cancel to run or refused by it and run by OnCancel itself. Release removes an action, or waits
 * while another thread is running it.
 */
#include "engine/thread/cancel_token.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

struct CancelToken::Registration::State {
  std::atomic<bool> cancelled{false};
  std::mutex mutex;
  std::condition_variable actionsRan;
  // Ids only rise, so the map's key order is registration order.
  std::map<std::uint64_t, std::function<void()>> actions;  // guarded by mutex
  std::uint64_t nextId = 1;                                // guarded by mutex
  // The cancelling thread while it runs the actions; guarded by mutex.
  std::thread::id running;
  std::uint64_t runningId = 0;
};

CancelToken CancelToken::Make() {
  CancelToken token;
  token.state_ = std::make_shared<State>();
  return token;
}

bool CancelToken::Cancelled() const {
  return state_ && state_->cancelled.load(std::memory_order_acquire);
}

void CancelToken::Cancel() const {
  if (!state_) return;
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  // Only the first caller goes on; a later one returns at once, even while the actions are still
  // running.
  if (s.cancelled.exchange(true, std::memory_order_acq_rel)) return;
  s.running = std::this_thread::get_id();
  // One at a time, so an action may end other registrations (not its own: it is taken already).
  while (!s.actions.empty()) {
    auto first = s.actions.begin();
    s.runningId = first->first;
    std::function<void()> action = std::move(first->second);
    s.actions.erase(first);
    lock.unlock();
    action();
    // Destroys the action's captures outside the lock and before a waiting Release can return.
    action = nullptr;
    lock.lock();
    // Waiters get the lock only after runningId has moved to the next action or been cleared.
    s.actionsRan.notify_all();
  }
  s.runningId = 0;
  s.running = {};
  s.actionsRan.notify_all();
}

CancelToken::Registration CancelToken::OnCancel(std::function<void()> action) const {
  if (!state_ || !action) return {};
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    if (!s.cancelled.load(std::memory_order_relaxed)) {
      const std::uint64_t id = s.nextId++;
      s.actions.emplace(id, std::move(action));
      return Registration(state_, id);
    }
  }
  action();
  return {};
}

CancelToken::Registration::~Registration() {
  Release();
}

CancelToken::Registration::Registration(Registration&& other) noexcept
    : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {}

CancelToken::Registration& CancelToken::Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    Release();
    state_ = std::move(other.state_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void CancelToken::Registration::Release() {
  if (!state_) return;
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  s.actions.erase(id_);
  // An action that ends its own registration runs on the cancelling thread, and waiting there
  // would never finish.
  if (s.running != std::thread::id() && s.running != std::this_thread::get_id()) {
    s.actionsRan.wait(lock, [&] { return s.runningId != id_ || s.running == std::thread::id(); });
  }
  lock.unlock();
  state_.reset();
  id_ = 0;
}

}  // namespace engine
