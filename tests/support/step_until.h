#pragma once
// Stepping the engine until something holds, for the cases that wait for workers, servers and routines.
// One set for every test program:
//
//   StepUntil(done)              frames that pass no game time: the case waits for threads and servers
//   StepUntil(done, dt)          frames of dt seconds of game time (and of the engine's real time)
//   StepUntil(done, dt, frames)  at most `frames` frames
//
// Each is true once `done` holds and false once the frames are spent or 30 s of the machine's time have
// passed. Between frames the thread sleeps a millisecond, so the workers and servers a case waits for run:
// the loop waits for them, not for the clock, and game time passes only as the frames give it.

#include <chrono>
#include <functional>
#include <limits>
#include <thread>

#include "engine/core/engine.h"

namespace zr5::test {

inline bool StepUntil(const std::function<bool()>& done, float dt = 0.0f,
                      int frames = std::numeric_limits<int>::max()) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int frame = 0;; ++frame) {
    if (done()) return true;
    if (frame >= frames || std::chrono::steady_clock::now() > deadline) return false;
    engine::Engine::Get().Step(dt);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace zr5::test
