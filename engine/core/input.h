#pragma once
// Key input. The platform reports key presses as they happen; the engine hands them to the frame step
// that follows, where GetKeyDown answers true for that one frame. Main thread only; an engine reset
// forgets pending and current presses.

#include <cstdint>

namespace engine {

enum class KeyCode : std::uint8_t { Escape, Return, Space };

class Input {
 public:
  Input() = delete;

  // Whether `key` went down in the current frame.
  static bool GetKeyDown(KeyCode key);
  // The platform's report of a press; the next frame step sees it (the Back key arrives as Escape).
  static void PressKey(KeyCode key);

  // The engine's frame step: the presses reported since the last frame become this frame's.
  static void BeginFrame();
  static void Reset();
};

}  // namespace engine
