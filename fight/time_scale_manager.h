#pragma once
// Hit-stop and slow-motion requests. Several owners may ask for a time scale at once; the newest request
// wins, multiplied by a global speed rate; a pause forces 0. TimeScaleProcessor, placed in the scenes that
// use hit-stops, writes the result into the engine's time scale after every frame's updates. Owners are
// compared by identity and have at most one request each. Main thread only; not visible to scripts.

#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_info.h"

class TimeScaleManager {
 public:
  // The shared manager, made on first use with no requests, speed rate 1 and flags off.
  static TimeScaleManager& Instance();

  // Files or updates the request of `obj` and makes it the newest.
  void StartTimeScale(const void* obj, float scale);
  // Withdraws the request of `obj`; a change is due only when it was the newest.
  void StopTimeScale(const void* obj);
  float SpeedRate() const { return speed_rate; }
  void SetSpeedRate(float rate) {
    speed_rate = rate;
    changed = true;
  }
  void DoPause(bool pause) {
    paused = pause;
    changed = true;
  }
  // No requests, no pause, speed rate 1 and the engine's time scale 1.
  void Reset();
  // Writes the time scale when a change is due (0 while paused). The change flag is cleared once applied,
  // so other writers of the time scale (the fight speed) are not overwritten every frame.
  void Apply();

  // The requests, oldest first.
  const std::vector<std::pair<const void*, float>>& Requests() const { return object_scale_info; }

 private:
  std::vector<std::pair<const void*, float>> object_scale_info;
  float speed_rate = 1;
  bool changed = false;
  bool paused = false;
};

class TimeScaleProcessor : public engine::Component {
  ZR5_TYPE(TimeScaleProcessor, engine::Component, "TimeScaleProcessor")

 protected:
  void OnLateUpdate() override { TimeScaleManager::Instance().Apply(); }
};
