/*
 * Reads and adjusts the engine's single clock, holding no state of its own; the setters that check
 * their input silently keep the old value when it is out of range.
 */
#include "engine/core/time.h"

#include "engine/core/engine.h"

namespace engine {
namespace {
Engine::Clock& C() {
  return Engine::Get().GetClock();
}
}  // namespace

float Time::DeltaTime() {
  // Code shared by frame and fixed updates can thus use one call for its step.
  return C().inFixedStep ? C().fixedDelta : C().delta;
}
float Time::UnscaledDeltaTime() {
  return C().unscaledDelta;
}
float Time::TimeSinceStart() {
  // Narrowed from double: past 65536 seconds neighbouring floats are about 0.008 s apart, so long
  // runs need the double version.
  return static_cast<float>(C().time);
}
double Time::TimeSinceStartDouble() {
  return C().time;
}
float Time::UnscaledTimeSinceStart() {
  return static_cast<float>(C().unscaledTime);
}
double Time::UnscaledTimeSinceStartDouble() {
  return C().unscaledTime;
}
float Time::RealtimeSinceStartup() {
  const Engine::Clock& clock = C();
  // With stepping on, the result follows the clock's counter instead of the steady clock.
  if (clock.realtimeFromSteps) return static_cast<float>(clock.steppedRealtime);
  return std::chrono::duration<float>(std::chrono::steady_clock::now() - clock.started).count();
}
void Time::SetRealtimeFromSteps(bool on) {
  C().realtimeFromSteps = on;
}
int Time::FrameCount() {
  return C().frameCount;
}
float Time::TimeScale() {
  return C().timeScale;
}
void Time::SetTimeScale(float scale) {
  // Zero is accepted; negative values and NaN fail the comparison.
  if (scale >= 0) C().timeScale = scale;
}
float Time::FixedDeltaTime() {
  return C().fixedDelta;
}
void Time::SetFixedDeltaTime(float seconds) {
  // Unlike the time scale, zero is refused here.
  if (seconds > 0) C().fixedDelta = seconds;
}
int Time::TargetFrameRate() {
  return C().targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
  C().targetFrameRate = fps;
}
bool Time::InFixedStep() {
  return C().inFixedStep;
}

}  // namespace engine
