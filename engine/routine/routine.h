#pragma once
// Frame-stepped routines as C++20 coroutines. A routine runs on a component: it starts at once and runs to
// its first wait, then the frame loop resumes it when the wait is over. It dies with its component, when its
// scene object is deactivated, or when stopped by handle.
//
//   engine::Routine Blink(Lamp* lamp) {
//     for (;;) {
//       lamp->Toggle();
//       co_await engine::WaitSeconds{0.5f};
//     }
//   }
//   auto handle = lamp->StartRoutine(Blink(lamp));

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Component;
class RoutineScheduler;
struct RoutineState;

// Resume in the next frame's routine pass.
struct NextFrame {};
// Resume in the end-of-frame pass (of this frame when not already past it).
struct EndOfFrame {};
// Resume once this many seconds of scaled time have passed (at least one frame later).
struct WaitSeconds {
  float seconds;
};
// Resume once this many seconds of unscaled time have passed (at least one frame later).
struct WaitRealSeconds {
  float seconds;
};
// Resume in the first routine pass, from the next frame on, in which the predicate holds.
struct WaitUntil {
  std::function<bool()> predicate;
};
struct WaitWhile {
  std::function<bool()> predicate;
};

// Anything with IsDone() can be awaited through a shared pointer (load operations, scene loads).
template <typename T>
concept Awaitable = requires(const T& t) {
  { t.IsDone() } -> std::convertible_to<bool>;
};

class Routine;

// A running routine's handle: test and stop it; it can be awaited by another routine.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}
  // True while the routine has neither finished nor been stopped.
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }
  const std::weak_ptr<RoutineState>& State() const { return state_; }

 private:
  std::weak_ptr<RoutineState> state_;
};

enum class WaitKind { None, NextFrame, EndOfFrame, ScaledTime, RealTime, Predicate, Routine };

struct RoutineState {
  std::coroutine_handle<> handle;
  RoutineScheduler* scheduler = nullptr;  // set when started; every wait begins after that
  Component* owner = nullptr;
  WaitKind wait = WaitKind::None;
  double until = 0;                       // ScaledTime / RealTime
  std::function<bool()> predicate;        // Predicate
  std::shared_ptr<RoutineState> awaited;  // Routine
  int waitFrame = 0;                      // frame count when the wait began
  unsigned waitPass = 0;                  // routine pass serial when the wait began
  bool running = false;                   // inside resume
  bool finished = false;
  bool stopped = false;
  std::vector<std::weak_ptr<RoutineState>> waiters;
};

class Routine {
 public:
  struct promise_type {
    std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();

    Routine get_return_object() {
      state->handle = std::coroutine_handle<promise_type>::from_promise(*this);
      return Routine(state);
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept;
    void return_void() {}
    void unhandled_exception();

    struct Suspend {
      RoutineState* state;
      bool ready = false;
      bool await_ready() const noexcept { return ready; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    Suspend await_transform(NextFrame);
    Suspend await_transform(EndOfFrame);
    Suspend await_transform(WaitSeconds w);
    Suspend await_transform(WaitRealSeconds w);
    Suspend await_transform(WaitUntil w);
    Suspend await_transform(WaitWhile w);
    Suspend await_transform(const RoutineHandle& h);
    // Starts the routine on the same component and waits for it to end.
    Suspend await_transform(Routine&& child);
    template <Awaitable T>
    Suspend await_transform(std::shared_ptr<T> op) {
      if (!op || op->IsDone()) return Suspend{state.get(), true};
      return await_transform(WaitUntil{[op] { return op->IsDone(); }});
    }
  };

  Routine(Routine&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  // A routine never started is simply dropped.
  ~Routine();

  // Hands the coroutine over to the scheduler (used by Component::StartRoutine).
  std::shared_ptr<RoutineState> Release() { return std::exchange(state_, nullptr); }

 private:
  explicit Routine(std::shared_ptr<RoutineState> state) : state_(std::move(state)) {}
  std::shared_ptr<RoutineState> state_;
};

}  // namespace engine
