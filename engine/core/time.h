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
  // Seconds of real time since the engine started (since its last reset): the monotonic clock, read at
  // the call, however fast or slow the frames are stepped; only game time follows the steps. Time-outs
  // that wait for something outside the process (a server, a device) use it.
  static float RealtimeSinceStartup();
  // Test seam: real time becomes the sum of the real deltas the steps were given (every frame taking its
  // delta), so a test can pass 16 s of it in a few steps. Off by default; an engine reset turns it off.
  static void SetRealtimeFromSteps(bool on);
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
