#pragma once
// Holds a job of the shared pool at its first file write until an engine reset has begun (the reset's
// stop phase, after the pool's jobs were cancelled), so a test resets with that job in flight.

#include <condition_variable>
#include <mutex>

#include "engine/core/engine.h"
#include "engine/platform/atomic_file.h"
#include "engine/thread/main_thread_queue.h"
#include "support/step_until.h"

namespace zr5::test {

class HeldWrites {
 public:
  HeldWrites() {
    [[maybe_unused]] static const bool registered = (engine::Engine::AddStopListener(&Release), true);
    State& s = Get();
    std::lock_guard lock(s.mutex);
    s.held = s.released = false;
    s.writes = 0;
    s.armed = true;
    engine::SetWriteHook(&Hook);
  }
  ~HeldWrites() {
    engine::SetWriteHook(nullptr);
    Release();
    std::lock_guard lock(Get().mutex);
    Get().armed = false;
  }
  HeldWrites(const HeldWrites&) = delete;
  HeldWrites& operator=(const HeldWrites&) = delete;

  // Steps frames of `dt` until a worker is held at a write.
  bool StepUntilHeld(float dt = 0.0f) {
    return StepUntil(
        [] {
          std::lock_guard lock(Get().mutex);
          return Get().held;
        },
        dt);
  }
  // Writes of other threads than the main one so far, and whether the reset let the held one go.
  int Writes() const {
    std::lock_guard lock(Get().mutex);
    return Get().writes;
  }
  bool Released() const {
    std::lock_guard lock(Get().mutex);
    return Get().released;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool held = false;
    bool released = false;
    int writes = 0;
  };
  static State& Get() {
    static State state;
    return state;
  }
  static void Hook() {
    if (engine::MainThreadQueue::IsMainThread()) return;
    State& s = Get();
    std::unique_lock lock(s.mutex);
    if (!s.armed) return;
    ++s.writes;
    s.held = true;
    s.changed.notify_all();
    s.changed.wait(lock, [&] { return s.released; });
  }
  static void Release() {
    State& s = Get();
    std::lock_guard lock(s.mutex);
    if (!s.armed) return;
    s.released = true;
    s.changed.notify_all();
  }
};

}  // namespace zr5::test
