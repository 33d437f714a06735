/*
 * Keeps the time scale requests in a list, oldest first, and turns the last one into the engine's
 * time scale. Starting and stopping only edit the list and mark a change; Apply writes the result
 * later, while Reset writes at once.
 */
#include "fight/time_scale_manager.h"

#include <algorithm>

#include "engine/core/time.h"

TimeScaleManager& TimeScaleManager::Instance() {
  static TimeScaleManager mInstance;
  return mInstance;
}

void TimeScaleManager::StartTimeScale(const void* obj, float scale) {
  changed = true;
  if (!object_scale_info.empty() && object_scale_info.back().first == obj) {
    object_scale_info.back().second = scale;
    return;
  }
  auto it = std::find_if(object_scale_info.begin(), object_scale_info.end(),
                         [obj](const auto& entry) { return entry.first == obj; });
  // Erasing before appending keeps one entry per owner and moves a repeated request to the newest
  // place.
  if (it != object_scale_info.end()) object_scale_info.erase(it);
  object_scale_info.emplace_back(obj, scale);
}

void TimeScaleManager::StopTimeScale(const void* obj) {
  auto it = std::find_if(object_scale_info.begin(), object_scale_info.end(),
                         [obj](const auto& entry) { return entry.first == obj; });
  if (it == object_scale_info.end()) return;
  // Worked out before the erase, which invalidates the iterator.
  const bool newest = std::next(it) == object_scale_info.end();
  object_scale_info.erase(it);
  // An older request going leaves the scale as it is; a change already waiting stays waiting.
  if (newest) changed = true;
}

void TimeScaleManager::Reset() {
  object_scale_info.clear();
  paused = false;
  changed = false;
  speed_rate = 1;
  engine::Time::SetTimeScale(1);
}

void TimeScaleManager::Apply() {
  if (paused) {
    if (engine::Time::TimeScale() > 0) engine::Time::SetTimeScale(0);
    // A waiting change stays marked, so the first Apply after the pause writes the scale again.
    return;
  }
  if (!changed) return;
  changed = false;
  // With speed rate 2 and requests 0.5 then 0.1 this gives 0.2; once the newest is withdrawn, 1;
  // with none left, 2.
  engine::Time::SetTimeScale(object_scale_info.empty() ? speed_rate
                                                       : speed_rate * object_scale_info.back().second);
}
