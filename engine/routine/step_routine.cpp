/*
 * Steps a coroutine through its handle, which one routine object owns at a time: a move empties
 * the source, and destroying or overwriting the owner destroys the frame.
 */
#include "engine/routine/step_routine.h"

namespace engine {

StepRoutine& StepRoutine::operator=(StepRoutine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

StepRoutine::~StepRoutine() {
  if (handle_) handle_.destroy();
}

bool StepRoutine::MoveNext() {
  if (!handle_ || handle_.done()) return false;
  promise_type& promise = handle_.promise();
  // The nested routine from the last yield dies here, and with it any pointer CurrentRoutine
  // returned.
  promise.kind = YieldKind::None;
  promise.nested.reset();
  handle_.resume();
  // Emptying the slot makes the exception surface once; later calls return false, as the frame is
  // done.
  if (promise.error) std::rethrow_exception(std::exchange(promise.error, nullptr));
  return !handle_.done();
}

bool StepRoutine::IsDone() const {
  return !handle_ || handle_.done();
}

StepRoutine::YieldKind StepRoutine::CurrentKind() const {
  return handle_ && !handle_.done() ? handle_.promise().kind : YieldKind::None;
}

StepRoutine* StepRoutine::CurrentRoutine() const {
  return CurrentKind() == YieldKind::Routine ? handle_.promise().nested.get() : nullptr;
}

}  // namespace engine
