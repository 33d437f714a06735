#pragma once
// Frame time. Deltas and times are read by everything on the main thread; the frame loop writes them.

namespace engine {

class Time {
 public:
  // Scaled seconds of this frame (the fixed step length inside a fixed step).
  static float DeltaTime();
  static float UnscaledDeltaTime();
  // Scaled and unscaled seconds since the first frame began.
  static float TimeSinceStart();
  static double TimeSinceStartDouble();
  static float UnscaledTimeSinceStart();
  static double UnscaledTimeSinceStartDouble();
  // Seconds of real time since start: the sum of the real deltas the frame loop was given.
  static float RealtimeSinceStartup();
  // Frames completed so far; the first frame sees 0.
  static int FrameCount();
  // Default 1. Negative values are refused (kept as they were).
  static float TimeScale();
  static void SetTimeScale(float scale);
  // Default 0.02 s.
  static float FixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  // Frames per second the app paces to; -1 (default) means as fast as possible.
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);
  static bool InFixedStep();
};

}  // namespace engine
