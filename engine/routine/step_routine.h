#pragma once
// Routines stepped by hand, one yield at a time, without the frame scheduler: a C++20 generator whose
// yields are none, a wait instruction or a nested step routine. The code that steps one decides what a
// yielded value means; a caller that runs a routine to its end within one call (the baking library) passes
// over waits and runs nested routines in place.
//
//   engine::StepRoutine Inner() { Work(); co_yield engine::WaitSeconds{1}; }
//   engine::StepRoutine Outer() {
//     co_yield nullptr;
//     co_yield Inner();  // handed to the stepper, which may run it
//   }
//   engine::StepRoutine r = Outer();
//   while (r.MoveNext())
//     if (StepRoutine* nested = r.CurrentRoutine()) ...

#include <coroutine>
#include <cstddef>
#include <exception>
#include <memory>
#include <utility>

#include "engine/routine/routine.h"

namespace engine {

class StepRoutine {
 public:
  struct promise_type;
  enum class YieldKind { None, Wait, Routine };

  // An empty routine: it has ended before its first step.
  StepRoutine() = default;
  StepRoutine(StepRoutine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  StepRoutine& operator=(StepRoutine&& other) noexcept;
  StepRoutine(const StepRoutine&) = delete;
  StepRoutine& operator=(const StepRoutine&) = delete;
  // Dropping a routine that has not ended ends it where it stands (its locals are destroyed).
  ~StepRoutine();

  // Runs the routine to its next yield: true when it yielded, false once it has ended. An exception the
  // routine's body lets out passes to the caller here, and the routine has ended.
  bool MoveNext();
  bool IsDone() const;
  // What the last yield handed out; None before the first step and after the end.
  YieldKind CurrentKind() const;
  // The routine the last yield handed out, for the stepper to run; none unless CurrentKind() is Routine.
  StepRoutine* CurrentRoutine() const;

 private:
  explicit StepRoutine(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  std::coroutine_handle<promise_type> handle_;
};

struct StepRoutine::promise_type {
  YieldKind kind = YieldKind::None;
  std::unique_ptr<StepRoutine> nested;
  std::exception_ptr error;

  StepRoutine get_return_object() {
    return StepRoutine(std::coroutine_handle<promise_type>::from_promise(*this));
  }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { error = std::current_exception(); }

  std::suspend_always yield_value(std::nullptr_t) { return Yield(YieldKind::None); }
  std::suspend_always yield_value(NextFrame) { return Yield(YieldKind::Wait); }
  std::suspend_always yield_value(EndOfFrame) { return Yield(YieldKind::Wait); }
  std::suspend_always yield_value(WaitSeconds) { return Yield(YieldKind::Wait); }
  std::suspend_always yield_value(WaitRealSeconds) { return Yield(YieldKind::Wait); }
  std::suspend_always yield_value(const WaitUntil&) { return Yield(YieldKind::Wait); }
  std::suspend_always yield_value(const WaitWhile&) { return Yield(YieldKind::Wait); }
  std::suspend_always yield_value(StepRoutine routine) {
    Yield(YieldKind::Routine);
    nested = std::make_unique<StepRoutine>(std::move(routine));
    return {};
  }

 private:
  std::suspend_always Yield(YieldKind k) {
    kind = k;
    nested.reset();
    return {};
  }
};

}  // namespace engine
