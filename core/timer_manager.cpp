/*
 * Schedules script callbacks through the engine's calls by method name. TimerManager maps a timer
 * name to a handle on a LuaTimerBehaviour, and that component stores the function and asks the
 * engine for the delayed or repeated call. The names passed as strings must match those registered
 * in Describe. Separately, Run ticks a list of TimerInfo entries whose flags decide whether they
 * are skipped or dropped.
 */
#include "core/timer_manager.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "foundation/scene/extensions.h"

namespace Brimwick {

// ---- LuaTimerBehaviour ----

void LuaTimerBehaviour::StartTimer(float delay, UpdateFunc f) {
  // Only the function is replaced, and the calls add up: started at 0 s and again at 2 s, both
  // with a delay of 5, the second function runs at 5 s and at 7 s.
  func = std::move(f);
  CallLater("TimerExcute", delay);
}

void LuaTimerBehaviour::StartRepeatingTimer(float delay, float interval, UpdateFunc f) {
  repeatFunc = std::move(f);
  CallRepeating("TimerUpdate", delay, interval);
}

void LuaTimerBehaviour::StopRepeatingTimer() {
  CancelAllCalls();
  engine::Destroy(this);
}

void LuaTimerBehaviour::TimerExcute() {
  // A copy: the function may start another timer here, replacing `func`.
  if (UpdateFunc f = func) f();
}

void LuaTimerBehaviour::TimerUpdate() {
  // Copied for the same reason as in TimerExcute: the callback may replace `repeatFunc` while it
  // is running.
  if (UpdateFunc f = repeatFunc) f();
}

// ---- TimerManager ----

LuaTimerBehaviour* TimerManager::Known(const std::string& timerName) {
  auto it = timers.find(timerName);
  if (it == timers.end()) return nullptr;
  if (LuaTimerBehaviour* timer = it->second.Get()) return timer;
  // The handle reads as none once its component is destroyed, so stale names are cleared when they
  // are next looked up.
  timers.erase(it);
  return nullptr;
}

void TimerManager::AddTimer(engine::SceneObject* go, const std::string& timerName, float delay,
                            UpdateFunc func) {
  // Looked up before `go` is checked, which is why a restart works with a null object.
  if (LuaTimerBehaviour* timer = Known(timerName)) {
    timer->StartTimer(delay, std::move(func));
    return;
  }
  if (!go || !go->IsAlive()) {
    engine::Log::Error("AddTimer {}: no object to run the timer on", timerName);
    return;
  }
  auto* timer = Extensions::GetOrAddComponent<LuaTimerBehaviour>(go);
  timer->StartTimer(delay, std::move(func));
  timers[timerName] = engine::Handle<LuaTimerBehaviour>(timer);
}

void TimerManager::RemoveTimer(const std::string& timerName) {
  timers.erase(timerName);
}

void TimerManager::AddRepeatingTimer(engine::SceneObject* go, const std::string& timerName, float delay,
                                     float interval, UpdateFunc func) {
  if (Known(timerName)) return;
  if (!go || !go->IsAlive()) {
    engine::Log::Error("AddRepeatingTimer {}: no object to run the timer on", timerName);
    return;
  }
  // A component of its own for each new name: it has room for one `repeatFunc`, and removing the
  // timer destroys the whole component.
  auto* timer = go->AddComponent<LuaTimerBehaviour>();
  timer->StartRepeatingTimer(delay, interval, std::move(func));
  timers[timerName] = engine::Handle<LuaTimerBehaviour>(timer);
}

void TimerManager::RemoveRepeatingTimer(const std::string& timerName) {
  auto it = timers.find(timerName);
  if (it == timers.end()) return;
  // Copied out first, because erasing the entry destroys the handle that `it` points to.
  engine::Handle<LuaTimerBehaviour> timer = it->second;
  timers.erase(it);
  if (timer) timer->StopRepeatingTimer();
}

void TimerManager::StartTimer(float value) {
  interval = value;
  CallRepeating("Run", 0.0f, value);
}

void TimerManager::StopTimer() {
  CancelCalls("Run");
}

void TimerManager::AddTimerEvent(const std::shared_ptr<TimerInfo>& info) {
  if (info && std::find(objects.begin(), objects.end(), info) == objects.end()) objects.push_back(info);
}

// Marks without erasing, so the entry stays in the list until Run reaches its clean-up.
void TimerManager::RemoveTimerEvent(const std::shared_ptr<TimerInfo>& info) {
  if (info && std::find(objects.begin(), objects.end(), info) != objects.end()) info->delete_ = true;
}

void TimerManager::StopTimerEvent(const std::shared_ptr<TimerInfo>& info) {
  if (info && std::find(objects.begin(), objects.end(), info) != objects.end()) info->stop = true;
}

void TimerManager::ResumeTimerEvent(const std::shared_ptr<TimerInfo>& info) {
  if (info && std::find(objects.begin(), objects.end(), info) != objects.end()) info->delete_ = false;
}

void TimerManager::Run() {
  if (objects.empty()) return;
  // A copy: a target may change the list while it is updated.
  const std::vector<std::shared_ptr<TimerInfo>> entries = objects;
  // Flags are read at each entry's turn, so one that an earlier target stops or marks is skipped
  // in this same pass. Entries added meanwhile wait for the next Run.
  for (const auto& info : entries) {
    if (info->delete_ || info->stop) continue;
    if (auto target = info->target.lock()) target->TimerUpdate();
    // Counted even when the target is gone.
    ++info->tick;
  }
  // Works on the live list, not the copy, and backwards, so an erase shifts only entries already
  // visited.
  for (std::size_t i = objects.size(); i-- > 0;)
    if (objects[i]->delete_) objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace Brimwick
