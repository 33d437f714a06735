#pragma once
// The scheduler behind Component::StartRoutine: keeps running routines and resumes them in the frame's
// routine pass and end-of-frame pass. It knows the frame loop only through the host it is given, so the
// object model can own it without the scheduler depending on the object model.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/routine/routine.h"

namespace engine {

// The frame time waits are measured against, as the frame loop sees it now.
struct RoutineClock {
  double time = 0;          // scaled seconds
  double unscaledTime = 0;  // unscaled seconds
  int frameCount = 0;       // frames completed
  bool inFrame = false;     // true while a frame runs
};

// What the scheduler asks of the frame loop that runs it.
struct RoutineHost {
  std::function<RoutineClock()> clock;
  // How a routine's owner is named in a log line ("Engine.Component").
  std::function<std::string(const Component*)> ownerName;
};

class RoutineScheduler {
 public:
  explicit RoutineScheduler(RoutineHost host) : host_(std::move(host)) {}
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
  RoutineClock Clock() const { return host_.clock(); }
  std::string OwnerName(const Component* owner) const { return host_.ownerName(owner); }

 private:
  void Resume(const std::shared_ptr<RoutineState>& state);
  void Finish(const std::shared_ptr<RoutineState>& state);
  bool Due(const RoutineState& state) const;
  void Compact();

  RoutineHost host_;
  std::vector<std::shared_ptr<RoutineState>> states_;
  // The same routines by owner, in start order, so that stopping one component's routines (as each
  // deactivation does) walks only those; a routine leaves both lists together.
  std::unordered_map<const Component*, std::vector<std::shared_ptr<RoutineState>>> byOwner_;
  // The room of the largest owner's list that emptied, for the next owner's: an owner that starts and
  // ends many routines together (the routine tool) would otherwise grow a new list from nothing each time.
  std::vector<std::shared_ptr<RoutineState>> spareOwnerList_;
  std::vector<const Component*> compactedOwners_;
  unsigned pass_ = 0;
};

}  // namespace engine
