#pragma once
// Input: the keys, read as one snapshot per frame. Tests and the app feed key events between frames; the
// frame loop takes the snapshot first thing in each Step, so everything a frame reads (the Back key
// handling among them) sees the same state. Main thread only.
//
// Nothing fed is lost: a key gets at most one change per frame, so a press and a release fed between the
// same two frames show as down in one frame and up in the next.

namespace engine {

// Keys by code. The phone's Back key arrives as Escape.
enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Delete = 127,
  Menu = 319,
};

class Input {
 public:
  Input() = delete;

  // ---- This frame's snapshot ----
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);

  // ---- Feeding (tests and the app) ----
  static void PressKey(KeyCode key);
  static void ReleaseKey(KeyCode key);

  // ---- The frame loop ----
  // Makes the events fed so far this frame's state; the engine's Step calls it first.
  static void Snapshot();
  // Forgets every key and queued event (the engine's reset).
  static void Reset();
};

}  // namespace engine
