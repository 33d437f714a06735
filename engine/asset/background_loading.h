#pragma once
// The priority of background loading: on a device, how much of each frame the main thread may give to
// finishing asynchronous loads (a higher one finishes them sooner at the cost of frame time). This engine
// is not time-sliced: every asynchronous bundle, asset and scene load finishes in a later frame's drain
// whatever the priority, so the setting changes no timing here; it is kept for the code that chooses it.
// Main thread only; an engine reset restores the default.

namespace engine {

enum class ThreadPriority { Low, BelowNormal, Normal, High };

class BackgroundLoading {
 public:
  BackgroundLoading() = delete;

  // Default Normal.
  static ThreadPriority Priority();
  static void SetPriority(ThreadPriority priority);
};

}  // namespace engine
