#pragma once
// TimerManager: the scripts' named timers, each on a timer component of a scene object, so that it dies
// with that object: a one-shot call after a delay, or a repeating call at an interval. A manager on the
// facade's host object, added by the start-up command; scripts reach it through LuaHelper.GetTimerManager.
// It also holds a list of targets ticked by Run, which nothing in the system starts. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base.h"

namespace Brimwick {

// The timers' callback; a script function passed by a script becomes one.
using UpdateFunc = std::function<void()>;

class ITimerBehaviour {
 public:
  virtual ~ITimerBehaviour() = default;
  virtual void TimerUpdate() = 0;
};

// The component that runs an object's timers, by the engine's delayed and repeated calls of its methods
// "TimerExcute" and "TimerUpdate"; destroying it or its object cancels them.
class LuaTimerBehaviour : public engine::Component {
  ZR5_TYPE(LuaTimerBehaviour, engine::Component, "Brimwick.LuaTimerBehaviour")

 public:
  static void Describe(engine::TypeBuilder<LuaTimerBehaviour>& t) {
    t.Method("TimerExcute", &LuaTimerBehaviour::TimerExcute)
        .Method("TimerUpdate", &LuaTimerBehaviour::TimerUpdate);
  }

  // `func` becomes the one-shot function; "TimerExcute" runs once, `delay` seconds of scaled time from now.
  // An earlier call that has not run yet stays scheduled (and runs the new function).
  void StartTimer(float delay, UpdateFunc func);
  // `func` becomes the repeating function; "TimerUpdate" runs `delay` seconds from now and then every
  // `interval` seconds.
  void StartRepeatingTimer(float delay, float interval, UpdateFunc func);
  // Cancels every scheduled call of this component (the one-shot ones too) and destroys it.
  void StopRepeatingTimer();
  // Call the one-shot and the repeating function, when set.
  void TimerExcute();
  void TimerUpdate();

  UpdateFunc func;
  UpdateFunc repeatFunc;
};

// A target of the manager's Run list.
class TimerInfo {
 public:
  TimerInfo(std::string className, std::weak_ptr<ITimerBehaviour> target)
      : target(std::move(target)), className(std::move(className)) {}

  std::int64_t tick = 0;
  bool stop = false;
  // Set by RemoveTimerEvent: the entry leaves the list at the end of the next Run.
  bool delete_ = false;
  // Held weakly: a target that is gone is skipped.
  std::weak_ptr<ITimerBehaviour> target;
  std::string className;
};

class TimerManager : public Manager {
  ZR5_TYPE(TimerManager, Manager, "Brimwick.TimerManager")

 public:
  static void Describe(engine::TypeBuilder<TimerManager>& t) { t.Method("Run", &TimerManager::Run); }

  // A one-shot timer. A known name restarts its component's timer (the object is not needed then);
  // otherwise the object's timer component (added when it has none) runs it and the name is recorded. A
  // name whose component has been destroyed counts as unknown. None object: logged, nothing scheduled.
  void AddTimer(engine::SceneObject* go, const std::string& timerName, float delay, UpdateFunc func);
  // Forgets the name; a call still scheduled still runs.
  void RemoveTimer(const std::string& timerName);
  // A repeating timer on a new timer component of the object; nothing when the name is known (and its
  // component lives).
  void AddRepeatingTimer(engine::SceneObject* go, const std::string& timerName, float delay, float interval,
                         UpdateFunc func);
  // Stops the named timer's component (StopRepeatingTimer) and forgets the name; nothing for an unknown
  // name.
  void RemoveRepeatingTimer(const std::string& timerName);

  // ---- The target list (nothing in the system uses it) ----
  // Runs Run at once and then every `value` seconds.
  void StartTimer(float value);
  void StopTimer();
  float Interval() const { return interval; }
  // Appends the entry unless it is listed.
  void AddTimerEvent(const std::shared_ptr<TimerInfo>& info);
  // Marks a listed entry for removal / stopped; ResumeTimerEvent clears the removal mark only.
  void RemoveTimerEvent(const std::shared_ptr<TimerInfo>& info);
  void StopTimerEvent(const std::shared_ptr<TimerInfo>& info);
  void ResumeTimerEvent(const std::shared_ptr<TimerInfo>& info);
  // Updates each entry neither stopped nor marked (counting its tick), then drops the marked ones.
  void Run();
  const std::vector<std::shared_ptr<TimerInfo>>& Objects() const { return objects; }

 private:
  // The live component recorded under the name, or none (a dead record is dropped).
  LuaTimerBehaviour* Known(const std::string& timerName);

  std::map<std::string, engine::Handle<LuaTimerBehaviour>> timers;
  std::vector<std::shared_ptr<TimerInfo>> objects;
  float interval = 0.0f;
};

}  // namespace Brimwick
