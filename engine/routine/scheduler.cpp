/*
 * Drives routines by resuming their coroutines from two passes per frame. Awaiting inside a
 * routine goes through the promise's await_transform, which records the wait in the shared
 * RoutineState and suspends; FramePass, EndOfFramePass or the end of an awaited routine later
 * calls Resume, which clears that wait and runs on to the next one. Finish destroys the coroutine
 * and wakes its waiters, but the state stays listed, marked finished, until Compact drops it from
 * both lists. Indexes therefore hold steady while a loop's routines start or stop others.
 */
#include "engine/routine/scheduler.h"

#include <algorithm>

#include "engine/log/log.h"

namespace engine {

// Runs before the members are destroyed, so waiters woken by the stops can still reach the lists
// and the host.
RoutineScheduler::~RoutineScheduler() {
  StopAll();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  std::shared_ptr<RoutineState> state = routine.Release();
  if (!state) return {};
  state->scheduler = this;
  state->owner = owner;
  // Listed under both indexes before the first Resume, so that a StopOwner or StopAll called from
  // the routine's own first stretch finds it.
  states_.push_back(state);
  const auto [listed, added] = byOwner_.try_emplace(owner);
  // A new owner's empty list takes over the spare's capacity by swapping buffers.
  if (added) listed->second.swap(spareOwnerList_);
  listed->second.push_back(state);
  Resume(state);
  return RoutineHandle(state);
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
  if (state->finished || state->stopped) return;
  state->wait = WaitKind::None;
  state->predicate = nullptr;
  state->awaited.reset();
  // While this is set, Stop only marks the routine; destroying a coroutine that is still executing
  // would be undefined behaviour. The check after resume then does the destroying.
  state->running = true;
  state->handle.resume();
  state->running = false;
  if (state->finished || state->stopped) Finish(state);
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& state) {
  if (state->handle) {
    // The handle is cleared first, so a nested Finish, set off by a destructor in the coroutine's
    // frame, can't destroy it twice.
    auto h = std::exchange(state->handle, nullptr);
    h.destroy();
  }
  state->finished = true;
  // Routines awaiting this one go on at once, in the order they began to wait.
  auto waiters = std::move(state->waiters);
  for (auto& weak : waiters) {
    // An entry may be stale: the waiter can be gone or waiting for something else by now.
    if (auto waiter = weak.lock(); waiter && waiter->wait == WaitKind::Routine && waiter->awaited == state)
      Resume(waiter);
  }
}

// Stopping counts as ending: routines that await this one are resumed, not stopped with it.
void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& state) {
  if (!state || state->finished) return;
  state->stopped = true;
  // A routine that stops itself (or destroys its owner) is finished once it next suspends.
  if (!state->running) Finish(state);
}

void RoutineScheduler::StopOwner(const Component* owner) {
  // By index, looked up again each time: a stop may resume routines that start more of this owner's.
  for (std::size_t i = 0;; ++i) {
    const auto it = byOwner_.find(owner);
    if (it == byOwner_.end() || i >= it->second.size()) break;
    auto state = it->second[i];
    if (!state->finished) Stop(state);
  }
}

void RoutineScheduler::StopAll() {
  // The size is read afresh each turn, so routines started by woken waiters are stopped too.
  for (std::size_t i = 0; i < states_.size(); ++i) {
    auto state = states_[i];
    if (!state->finished) Stop(state);
  }
  Compact();
}

void RoutineScheduler::BeginWait(RoutineState& state, WaitKind kind) {
  state.wait = kind;
  // A wait begun between frames belongs to the frame before the next one, so the next Step may end it.
  const RoutineClock clock = host_.clock();
  // With frameCount 10, a wait begun inside the frame stores 10 and can't end before frameCount
  // reaches 11; one begun between frames stores 9 and may end in the next frame.
  state.waitFrame = clock.frameCount - (clock.inFrame ? 0 : 1);
  state.waitPass = pass_;
}

bool RoutineScheduler::Due(const RoutineState& s) const {
  if (s.finished || s.stopped || s.running) return false;
  const RoutineClock clock = host_.clock();
  // Every wait of the routine pass lasts at least until the next frame.
  if (s.waitFrame >= clock.frameCount && s.wait != WaitKind::EndOfFrame) return false;
  // Small tolerance: summed float deltas land a hair short of round figures.
  constexpr double kTolerance = 1e-6;
  // EndOfFrame and Routine waits fall to the default, since EndOfFramePass and Finish resume
  // those.
  switch (s.wait) {
    case WaitKind::NextFrame:
      return true;
    case WaitKind::ScaledTime:
      return clock.time + kTolerance >= s.until;
    case WaitKind::RealTime:
      return clock.unscaledTime + kTolerance >= s.until;
    case WaitKind::Predicate:
      return s.predicate && s.predicate();
    default:
      return false;
  }
}

void RoutineScheduler::FramePass() {
  ++pass_;
  // Fixed up front: routines started during the pass have already run to their first wait and are
  // looked at from the next pass on. The shared pointer is copied because such a start may
  // reallocate the list.
  const std::size_t count = states_.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto state = states_[i];
    if (state->wait == WaitKind::Predicate) {
      bool due = false;
      try {
        due = Due(*state);
      } catch (const std::exception& e) {
        Log::Exception("routine wait condition: {}", e.what());
        // A throwing condition ends its own routine; the rest of the pass goes on.
        Stop(state);
        continue;
      }
      if (due) Resume(state);
    } else if (Due(*state)) {
      Resume(state);
    }
  }
  Compact();
}

void RoutineScheduler::EndOfFramePass() {
  ++pass_;
  const std::size_t count = states_.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto state = states_[i];
    // A wait begun in pass 7 ends in end-of-frame pass 8, but one begun during pass 8 stores 8 and
    // is left for a later one, so a routine looping on EndOfFrame runs once per pass.
    if (state->wait == WaitKind::EndOfFrame && state->waitPass < pass_ && !state->running) Resume(state);
  }
  Compact();
}

void RoutineScheduler::Compact() {
  compactedOwners_.clear();
  std::erase_if(states_, [this](const auto& s) {
    // Owners are gathered as their routines go, so just the lists that lost something are
    // searched. The pointers serve as keys and are not dereferenced.
    if (s->finished) compactedOwners_.push_back(s->owner);
    return s->finished;
  });
  if (compactedOwners_.empty()) return;
  std::sort(compactedOwners_.begin(), compactedOwners_.end());
  compactedOwners_.erase(std::unique(compactedOwners_.begin(), compactedOwners_.end()),
                         compactedOwners_.end());
  for (const Component* owner : compactedOwners_) {
    const auto it = byOwner_.find(owner);
    if (it == byOwner_.end()) continue;
    std::erase_if(it->second, [](const auto& s) { return s->finished; });
    if (!it->second.empty()) continue;
    if (it->second.capacity() > spareOwnerList_.capacity()) spareOwnerList_.swap(it->second);
    byOwner_.erase(it);
  }
}

// ---- promise ----

std::suspend_always Routine::promise_type::final_suspend() noexcept {
  // Suspending here keeps the frame alive until Resume sees the flag and calls Finish.
  state->finished = true;
  return {};
}

// Logs and returns, so the coroutine goes on to its final suspend and ends like any other, waking
// its waiters.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    const std::string owner =
        state->owner && state->scheduler ? state->scheduler->OwnerName(state->owner) : "none";
    Log::Exception("routine on {}: {}", owner, e.what());
  } catch (...) {
    Log::Exception("routine: unknown exception");
  }
}

using Suspend = Routine::promise_type::Suspend;

Suspend Routine::promise_type::await_transform(NextFrame) {
  state->scheduler->BeginWait(*state, WaitKind::NextFrame);
  return {state.get()};
}

Suspend Routine::promise_type::await_transform(EndOfFrame) {
  state->scheduler->BeginWait(*state, WaitKind::EndOfFrame);
  return {state.get()};
}

Suspend Routine::promise_type::await_transform(WaitSeconds w) {
  state->scheduler->BeginWait(*state, WaitKind::ScaledTime);
  // An absolute time: 0.5 seconds awaited at 12.0 gives 12.5. Zero or negative seconds still last
  // until the next frame, through waitFrame.
  state->until = state->scheduler->Clock().time + w.seconds;
  return {state.get()};
}

Suspend Routine::promise_type::await_transform(WaitRealSeconds w) {
  state->scheduler->BeginWait(*state, WaitKind::RealTime);
  state->until = state->scheduler->Clock().unscaledTime + w.seconds;
  return {state.get()};
}

Suspend Routine::promise_type::await_transform(WaitUntil w) {
  state->scheduler->BeginWait(*state, WaitKind::Predicate);
  state->predicate = std::move(w.predicate);
  return {state.get()};
}

Suspend Routine::promise_type::await_transform(WaitWhile w) {
  return await_transform(WaitUntil{[p = std::move(w.predicate)] { return !p(); }});
}

Suspend Routine::promise_type::await_transform(const RoutineHandle& h) {
  auto awaited = h.State().lock();
  // Ready at once, so the caller goes on without suspending.
  if (!awaited || awaited->finished || awaited->stopped) return {state.get(), true};
  state->scheduler->BeginWait(*state, WaitKind::Routine);
  state->awaited = awaited;
  // The waiter holds the awaited state strongly and is itself held weakly, which avoids an
  // ownership cycle.
  awaited->waiters.push_back(state);
  return {state.get()};
}

Suspend Routine::promise_type::await_transform(Routine&& child) {
  // The child runs to its first wait here, before the parent suspends; if it ends in that stretch,
  // the parent doesn't suspend at all. Stopping the parent later leaves the child running.
  RoutineHandle h = state->scheduler->Start(state->owner, std::move(child));
  return await_transform(h);
}

// ---- Routine and handle ----

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    // Takes the old coroutine, if any, and destroys it on leaving the block.
    Routine dropped(std::move(*this));
    state_ = std::exchange(other.state_, nullptr);
  }
  return *this;
}

Routine::~Routine() {
  // After Release or a move the state is null, so a routine the scheduler has taken over isn't
  // destroyed here.
  if (state_ && state_->handle) {
    auto h = std::exchange(state_->handle, nullptr);
    h.destroy();
  }
}

bool RoutineHandle::IsRunning() const {
  auto s = state_.lock();
  return s && !s->finished && !s->stopped;
}

}  // namespace engine
