#pragma once
// ScaleFrameTime: slows or speeds the game for chosen spans of physics steps through the time-scale
// requests (fight/time_scale_manager.h). It counts physics steps from 0 each time it is enabled; a span is
// requested from its step `frame` up to, not including, `frame + frameCount` (a span of no steps is only
// withdrawn by StopAllScale, a disable or Pause). Scene data carries the component and its spans.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/value.h"
#include "engine/math/vector.h"

struct ScaleFrameTimeInfo {
  int frame = 0;
  float scale = 1;
  int frameCount = 0;
};

// A span travels as [frame, scale, frameCount].
template <>
struct engine::ValueTraits<ScaleFrameTimeInfo> {
  static Value ToValue(const ScaleFrameTimeInfo& s) {
    return Value(Value::List{Value(s.frame), Value(s.scale), Value(s.frameCount)});
  }
  static bool FromValue(const Value& v, ScaleFrameTimeInfo& out) {
    // Three numbers alone read as a 3-vector.
    if (const Vector3* three = v.Ptr<Vector3>()) {
      out = ScaleFrameTimeInfo{static_cast<int>(three->x), three->y, static_cast<int>(three->z)};
      return true;
    }
    const Value::List* list = v.AsList();
    if (!list || list->size() != 3) return false;
    const auto frame = (*list)[0].AsNumber();
    const auto scale = (*list)[1].AsNumber();
    const auto count = (*list)[2].AsNumber();
    if (!frame || !scale || !count) return false;
    out = ScaleFrameTimeInfo{static_cast<int>(*frame), static_cast<float>(*scale), static_cast<int>(*count)};
    return true;
  }
};

class ScaleFrameTime : public engine::Component {
  ZR5_TYPE(ScaleFrameTime, engine::Component, "ScaleFrameTime")

 public:
  static void Describe(engine::TypeBuilder<ScaleFrameTime>& t);

  std::vector<ScaleFrameTimeInfo> frameTimeScale;
  int currentFrame = 0;
  bool paused = false;

  // Withdraws every span's request, stops counting and sets the engine's time scale to 1.
  void Pause();
  // Counts on from where it stood; a span whose start has passed is not requested again.
  void Resume() { paused = false; }
  void StopAllScale();

 protected:
  void OnEnable() override { currentFrame = 0; }
  void OnDisable() override { StopAllScale(); }
  void OnFixedStep() override;
};
