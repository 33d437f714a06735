/*
 * Turns a list of step spans into time-scale requests, counting physics steps and opening or
 * closing each span as its step comes up.
 */
#include "view/camera/scale_frame_time.h"

#include "engine/core/time.h"
#include "fight/time_scale_manager.h"

void ScaleFrameTime::Describe(engine::TypeBuilder<ScaleFrameTime>& t) {
  t.Field("frameTimeScale", &ScaleFrameTime::frameTimeScale)
      .Method("Pause", &ScaleFrameTime::Pause)
      .Method("Resume", &ScaleFrameTime::Resume)
      .Method("StopAllScale", &ScaleFrameTime::StopAllScale);
}

void ScaleFrameTime::OnFixedStep() {
  if (paused) return;
  // Each span's record is its request's owner.
  for (const ScaleFrameTimeInfo& span : frameTimeScale) {
    // Equality makes each edge fire once: frame 10 with frameCount 5 starts at step 10 and stops
    // at step 15.
    if (span.frame == currentFrame)
      TimeScaleManager::Instance().StartTimeScale(&span, span.scale);
    else if (span.frame + span.frameCount == currentFrame)
      TimeScaleManager::Instance().StopTimeScale(&span);
  }
  ++currentFrame;
}

void ScaleFrameTime::StopAllScale() {
  for (const ScaleFrameTimeInfo& span : frameTimeScale) TimeScaleManager::Instance().StopTimeScale(&span);
}

void ScaleFrameTime::Pause() {
  paused = true;
  StopAllScale();
  // Applied after the withdrawals, so 1 is the value that stands.
  engine::Time::SetTimeScale(1);
}
