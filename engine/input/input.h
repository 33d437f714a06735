#pragma once
// Input: touches, mouse buttons and position, keys, typed text and the device's acceleration, read as one
// snapshot per frame. Tests and the app feed events between frames; the frame loop takes the snapshot first
// thing in each Step, so everything a frame reads (the UI event system, the Back key handling) sees the
// same state. Main thread only.
//
// Nothing fed is lost: a touch, button or key gets at most one change of phase per frame, so a press and a
// release fed between the same two frames show as down in one frame and up in the next. Later events of the
// same finger, mouse or key wait behind a postponed one, keeping their order.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector.h"

namespace engine {

// Keys by code. The phone's Back key arrives as Escape.
enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Alpha0 = 48,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  A = 97,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Delete = 127,
  UpArrow = 273,
  DownArrow = 274,
  RightArrow = 275,
  LeftArrow = 276,
  Home = 278,
  End = 279,
  Menu = 319,
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  // Screen pixels from the bottom left.
  Vector2 position;
  // Movement since the previous frame's snapshot.
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  Input() = delete;

  // ---- This frame's snapshot ----

  // The touches on the screen this frame, in the order they began; an ended or cancelled touch is listed in
  // the frame it ends and gone from the next.
  static const std::vector<Touch>& Touches();
  static int TouchCount();
  // The touch at `index`; a default touch when out of range.
  static Touch GetTouch(int index);

  // Mouse buttons 0 (left), 1 (right) and 2 (middle); other numbers read as up.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // Screen pixels from the bottom left; z is 0.
  static Vector3 MousePosition();
  // The pointer's movement axes this frame: the first touch's movement while a finger is down, else the
  // mouse's movement since the previous snapshot, in pixels times kPointerAxisScale.
  static Vector2 PointerAxes();
  static constexpr float kPointerAxisScale = 0.1f;
  // Whether any mouse event has been fed since the last reset: a headless device has no pointer until then.
  static bool MousePresent();

  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool AnyKey();
  static bool AnyKeyDown();
  // The text typed since the previous snapshot (UTF-8).
  static const std::string& InputString();

  // The device's acceleration in g; (0, 0, -1) for a device lying flat, face up, by default.
  static Vector3 Acceleration();

  // ---- Feeding (tests and the app) ----

  // A finger touching at `position`. A finger that is already down is moved there instead.
  static void BeginTouch(int fingerId, Vector2 position);
  static void MoveTouch(int fingerId, Vector2 position);
  // The finger lifted (where it was last) or the touch cancelled by the system.
  static void EndTouch(int fingerId);
  static void CancelTouch(int fingerId);

  static void SetMousePosition(Vector2 position);
  static void PressMouseButton(int button);
  static void ReleaseMouseButton(int button);

  static void PressKey(KeyCode key);
  static void ReleaseKey(KeyCode key);
  // Typed characters, for the focused input field.
  static void TypeText(std::string_view text);

  static void SetAcceleration(Vector3 acceleration);

  // ---- The frame loop ----

  // Makes the events fed so far this frame's state; the engine's Step calls it first.
  static void Snapshot();
  // Forgets every touch, button, key and queued event (the engine's reset).
  static void Reset();
};

}  // namespace engine
