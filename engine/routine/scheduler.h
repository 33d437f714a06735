#pragma once
// The scheduler behind Component::StartRoutine: keeps running routines and resumes them in the frame's
// routine pass and end-of-frame pass.

#include <memory>
#include <vector>

#include "engine/routine/routine.h"

namespace engine {

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(const std::shared_ptr<RoutineState>& state);
  void StopOwner(const Component* owner);
  void StopAll();

  // The routine pass after updates: next-frame, time and predicate waits.
  void FramePass();
  // The pass after late updates.
  void EndOfFramePass();
  std::size_t Count() const { return states_.size(); }

  // Called by the awaiters when a routine suspends.
  void BeginWait(RoutineState& state, WaitKind kind);
  unsigned PassSerial() const { return pass_; }

 private:
  void Resume(const std::shared_ptr<RoutineState>& state);
  void Finish(const std::shared_ptr<RoutineState>& state);
  bool Due(const RoutineState& state) const;
  void Compact();

  std::vector<std::shared_ptr<RoutineState>> states_;
  unsigned pass_ = 0;
};

}  // namespace engine
