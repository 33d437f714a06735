#pragma once
// Fps: the frame-rate monitor. A component singleton (one persistent instance, made on first use) that
// measures the frame rate once a second and, while detection runs, watches windows of frames: a window
// whose average rate is at or below the limit reports Limited to the scripts' callback, a later window
// above it reports UnlockLimit, after which sampling rests for a set time. Development builds also draw
// the rate on the screen while the developer overlay's buttons are hidden. Visible to scripts; main
// thread only.

#include <cstdint>
#include <functional>

#include "engine/core/gui.h"
#include "foundation/services/singleton.h"

class Fps : public Quillmore::Singleton<Fps> {
  ZR5_TYPE(Fps, Quillmore::Singleton<Fps>, "Fps")

 public:
  enum class Status : std::int32_t { None = 0, Limited = 1, UnlockLimit = 2 };
  using FPSDelegate = std::function<void(Status status, std::int32_t fps)>;

  // The local clock in ticks of 100 ns. Default: a monotonic clock.
  using Clock = std::function<std::int64_t()>;
  static void SetClock(Clock clock);

  // Frames per second over the last whole second or more; 0 until the first measurement.
  static inline std::int64_t mLastFps = 0;

  std::int64_t mFrameCount = 0;
  // Milliseconds of the local clock at the last measurement; 0 before the first.
  std::int64_t mLastFrameTime = 0;
  bool isPaused = false;
  // Frames per detection window; 0 switches detection off.
  std::int32_t maxFrameCount = 150;
  std::int32_t curFrameCount = 0;
  std::int64_t limitFps = 10;
  std::int64_t totalFps = 0;
  // Seconds of rest after an UnlockLimit report, and what is left of them.
  float unlockLastTime = 0;
  float mCurUnlockTime = 0;
  FPSDelegate fpsCallback;
  Status mCurStatus = Status::None;
  engine::GuiStyle style;

  // Restarts detection in None with windows of `interval` seconds at the engine's target frame rate, the
  // limit `limitFps`, a rest of `lastTime` seconds and the callback. The frame count of a window already
  // begun is kept, so that window ends early.
  void SetLimitData(std::int32_t interval, std::int64_t limitFps, float lastTime, FPSDelegate callback);
  // Stops detection (window length 0) and clears its state.
  void Reset();
  static std::int64_t TickToMilliSec(std::int64_t tick) { return tick / 10000; }
  // Development builds: the style's font becomes the built-in font "Fonts/uifont.ttf" at size 20. Nothing
  // of the system calls it.
  void Init() override;

 protected:
  // The singleton's creation hook runs the base's empty set-up: this class's Init is not part of it.
  void OnCreate() override {}
  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  void OnPause(bool pause) override;
  void OnGui() override;

 private:
  void Clear();
};
