#pragma once
// AppSystem: the frame rate and engine memory samples, and the device report logged at start.

#include <cstdint>
#include <string>

#include "foundation/services/singleton.h"

namespace Quillmore {

class AppSystem : public Singleton<AppSystem> {
  ZR5_TYPE(AppSystem, Singleton<AppSystem>, "Quillmore.AppSystem")

 public:
  // Bytes per MiB.
  static constexpr std::int64_t KBSize = 1048576;

  // The last frame's scaled time step, in seconds.
  float delta = 0.0f;
  // The last measured frame rate; 0 until the first window closes.
  int fps = 0;
  // Length of a measuring window in seconds of scaled time.
  float updateInterval = 0.5f;
  // Sum of the window's per-frame rates, and the frames counted in it (the first window counts from 0).
  float accum = 0.0f;
  int frames = 0;
  float remainTime = 0.5f;
  // The last memory sample in MiB.
  int memory = 0;
  // Not used.
  float totalMemory = 0.0f;

  // The instance's last frame rate (0 when there is no instance).
  static int FPS();
  // Takes a memory sample and returns it, in MiB.
  static int Memory();
  // memory = the bytes the engine's profiler reports as allocated, divided by KBSize (integer division).
  void updateMemorySample();
  // The per-frame step, called once per frame by the game manager (not the engine's update hook, so it
  // runs only while the game manager drives it): delta = the frame's scaled time step, then the frame-rate
  // step. The window is half a second of scaled time and the rate is the mean of the per-frame rates.
  // A frame with a zero step (time scale 0) has no rate and is not counted.
  void OnFrameUpdate();
  // The device report: 33 lines, each ended by a line feed, two lines of 54 asterisks around one
  // "label value" line per device fact.
  static std::string Dump();

 private:
  void updateFps();
};

}  // namespace Quillmore
