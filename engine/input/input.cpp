/*
 * Feeding calls append events to one queue, and Snapshot replays that queue once a frame into the
 * shared State that the getters read. Apply decides whether an event takes effect now or must
 * wait; waiting events stay queued, in order, for the next Snapshot. Typed text gathers in its own
 * buffer until then, while the acceleration and the mouse-present flag change as soon as they are
 * fed.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <array>
#include <set>

namespace engine {
namespace {

enum class EventKind {
  TouchBegin,
  TouchMove,
  TouchEnd,
  TouchCancel,
  MouseMove,
  MouseDown,
  MouseUp,
  KeyDown,
  KeyUp
};

// position counts only for TouchBegin, TouchMove and MouseMove; the other kinds leave it unused,
// so an ending touch keeps its last place.
struct Fed {
  EventKind kind;
  int id = 0;  // finger, button or key code
  Vector2 position;
};

struct State {
  std::vector<Touch> touches;
  // mouseHeld lasts from frame to frame, while mouseDown and mouseUp mark changes of the current
  // frame only. The key sets below split the same way.
  std::array<bool, 3> mouseHeld{}, mouseDown{}, mouseUp{};
  Vector3 mousePosition;
  Vector2 mouseDelta;  // this frame's
  bool mousePresent = false;
  std::set<int> keysHeld, keysDown, keysUp;
  std::string typed;        // fed, not yet snapshot
  std::string inputString;  // this frame's
  Vector3 acceleration{0.0f, 0.0f, -1.0f};
  std::vector<Fed> queue;
};

State& S() {
  static State state;
  return state;
}

bool IsTouch(EventKind k) {
  return k == EventKind::TouchBegin || k == EventKind::TouchMove || k == EventKind::TouchEnd ||
         k == EventKind::TouchCancel;
}
bool IsMouse(EventKind k) {
  return k == EventKind::MouseMove || k == EventKind::MouseDown || k == EventKind::MouseUp;
}

// The pointer refers into the touches vector, so it must not be kept across a call that adds or
// removes touches.
Touch* FindTouch(int fingerId) {
  for (Touch& t : S().touches)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

bool ValidButton(int button) {
  return button >= 0 && button < 3;
}

// Applies one event unless its device already changed phase this frame; false when it must wait.
bool Apply(const Fed& e) {
  State& s = S();
  switch (e.kind) {
    case EventKind::TouchBegin: {
      Touch* t = FindTouch(e.id);
      if (!t) {
        s.touches.push_back({e.id, e.position, Vector2::Zero, TouchPhase::Began});
        return true;
      }
      // Waiting gives the right result in both cases: after Began, the next Snapshot makes the
      // touch Stationary and this event becomes a move; after Ended or Canceled, the old touch is
      // removed first and the finger begins anew.
      if (t->phase == TouchPhase::Began || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)
        return false;
      // Already down: a move.
      t->deltaPosition += e.position - t->position;
      t->position = e.position;
      t->phase = TouchPhase::Moved;
      return true;
    }
    case EventKind::TouchMove: {
      Touch* t = FindTouch(e.id);
      if (!t) return true;  // no such finger: nothing to move
      if (t->phase == TouchPhase::Began || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)
        return false;
      // Moves add up within a frame: from x 10, moves to 14 and then 20 give a delta of 4 + 6 =
      // 10.
      t->deltaPosition += e.position - t->position;
      t->position = e.position;
      t->phase = TouchPhase::Moved;
      return true;
    }
    case EventKind::TouchEnd:
    case EventKind::TouchCancel: {
      Touch* t = FindTouch(e.id);
      // An end for an unknown finger is used up here; returning false would keep it queued for as
      // long as the finger stays unknown.
      if (!t) return true;
      // A touch that began or moved this frame ends in the next one, so its last move is seen.
      if (t->phase != TouchPhase::Stationary) return false;
      t->phase = e.kind == EventKind::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
      return true;
    }
    case EventKind::MouseMove:
      // A move has no phase to protect, so several can apply in one frame and the last one sets
      // the position.
      s.mousePosition = Vector3(e.position.x, e.position.y, 0.0f);
      return true;
    case EventKind::MouseDown:
    case EventKind::MouseUp: {
      const auto b = static_cast<std::size_t>(e.id);
      if (s.mouseDown[b] || s.mouseUp[b]) return false;
      const bool press = e.kind == EventKind::MouseDown;
      // A second press of a held button is used up without setting mouseDown again, so one hold
      // reports one press.
      if (s.mouseHeld[b] == press) return true;  // already in that state
      s.mouseHeld[b] = press;
      (press ? s.mouseDown : s.mouseUp)[b] = true;
      return true;
    }
    case EventKind::KeyDown:
    case EventKind::KeyUp: {
      // A key tapped twice between two snapshots takes four frames to play out: down, up, down,
      // up.
      if (s.keysDown.count(e.id) || s.keysUp.count(e.id)) return false;
      const bool press = e.kind == EventKind::KeyDown;
      // A set's count is 0 or 1, so this compares the held state with the wanted one.
      if (s.keysHeld.count(e.id) == (press ? 1u : 0u)) return true;
      if (press) {
        s.keysHeld.insert(e.id);
        s.keysDown.insert(e.id);
      } else {
        s.keysHeld.erase(e.id);
        s.keysUp.insert(e.id);
      }
      return true;
    }
  }
  return true;
}

void Feed(Fed e) {
  S().queue.push_back(e);
}

}  // namespace

const std::vector<Touch>& Input::Touches() {
  // This is the live list, not a copy: the next Snapshot or Reset changes what the reference
  // shows.
  return S().touches;
}
int Input::TouchCount() {
  return static_cast<int>(S().touches.size());
}
Touch Input::GetTouch(int index) {
  const auto& touches = S().touches;
  if (index < 0 || index >= static_cast<int>(touches.size())) return {};
  return touches[static_cast<std::size_t>(index)];
}

bool Input::GetMouseButton(int button) {
  return ValidButton(button) && S().mouseHeld[button];
}
bool Input::GetMouseButtonDown(int button) {
  return ValidButton(button) && S().mouseDown[button];
}
bool Input::GetMouseButtonUp(int button) {
  return ValidButton(button) && S().mouseUp[button];
}
Vector3 Input::MousePosition() {
  return S().mousePosition;
}
bool Input::MousePresent() {
  return S().mousePresent;
}

bool Input::GetKey(KeyCode key) {
  return S().keysHeld.count(static_cast<int>(key)) > 0;
}
bool Input::GetKeyDown(KeyCode key) {
  return S().keysDown.count(static_cast<int>(key)) > 0;
}
bool Input::GetKeyUp(KeyCode key) {
  return S().keysUp.count(static_cast<int>(key)) > 0;
}
bool Input::AnyKey() {
  const State& s = S();
  // Mouse buttons count as keys here; touches do not.
  return !s.keysHeld.empty() || std::any_of(s.mouseHeld.begin(), s.mouseHeld.end(), [](bool b) { return b; });
}
bool Input::AnyKeyDown() {
  const State& s = S();
  return !s.keysDown.empty() || std::any_of(s.mouseDown.begin(), s.mouseDown.end(), [](bool b) { return b; });
}
const std::string& Input::InputString() {
  return S().inputString;
}
Vector3 Input::Acceleration() {
  return S().acceleration;
}

void Input::BeginTouch(int fingerId, Vector2 position) {
  Feed({EventKind::TouchBegin, fingerId, position});
}
void Input::MoveTouch(int fingerId, Vector2 position) {
  Feed({EventKind::TouchMove, fingerId, position});
}
void Input::EndTouch(int fingerId) {
  Feed({EventKind::TouchEnd, fingerId, {}});
}
void Input::CancelTouch(int fingerId) {
  Feed({EventKind::TouchCancel, fingerId, {}});
}

void Input::SetMousePosition(Vector2 position) {
  S().mousePresent = true;
  Feed({EventKind::MouseMove, 0, position});
}
void Input::PressMouseButton(int button) {
  // Apply indexes three-element arrays with this number unchecked, so a bad button has to be
  // dropped before it is queued.
  if (!ValidButton(button)) return;
  S().mousePresent = true;
  Feed({EventKind::MouseDown, button, {}});
}
void Input::ReleaseMouseButton(int button) {
  if (!ValidButton(button)) return;
  S().mousePresent = true;
  Feed({EventKind::MouseUp, button, {}});
}

void Input::PressKey(KeyCode key) {
  Feed({EventKind::KeyDown, static_cast<int>(key), {}});
}
void Input::ReleaseKey(KeyCode key) {
  Feed({EventKind::KeyUp, static_cast<int>(key), {}});
}
void Input::TypeText(std::string_view text) {
  S().typed.append(text);
}
void Input::SetAcceleration(Vector3 acceleration) {
  S().acceleration = acceleration;
}

Vector2 Input::PointerAxes() {
  const State& s = S();
  // Touches are appended and erased in order, so the front one is the oldest. Even a motionless
  // touch hides the mouse's movement.
  const Vector2 delta = s.touches.empty() ? s.mouseDelta : s.touches.front().deltaPosition;
  return delta * kPointerAxisScale;
}

void Input::Snapshot() {
  State& s = S();
  // Last frame's ended touches go; the others hold still until an event moves them.
  std::erase_if(s.touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vector2::Zero;
  }
  // These flags must be cleared before the queue is replayed, because Apply reads them to tell
  // whether a button or key has already changed this frame.
  s.mouseDown.fill(false);
  s.mouseUp.fill(false);
  s.keysDown.clear();
  s.keysUp.clear();
  s.inputString = std::move(s.typed);
  // A moved-from string has unspecified contents, so it is cleared explicitly.
  s.typed.clear();
  // Taken before the replay, so the delta spans all of this frame's moves: from (100, 50) to (130,
  // 50) gives (30, 0).
  const Vector3 mouseBefore = s.mousePosition;

  std::vector<Fed> waiting;
  // Fingers and keys wait by id, in separate sets because their numbers can coincide. The mouse
  // waits as a whole, so a move fed after a postponed release cannot overtake it.
  std::set<int> waitingFingers, waitingKeys;
  bool mouseWaits = false;
  for (const Fed& e : s.queue) {
    bool wait = false;
    if (IsTouch(e.kind))
      wait = waitingFingers.count(e.id) > 0;
    else if (IsMouse(e.kind))
      wait = mouseWaits;
    else
      wait = waitingKeys.count(e.id) > 0;
    // Apply runs only when nothing earlier from the same source is waiting; otherwise a later
    // event could take effect first.
    if (!wait) wait = !Apply(e);
    if (!wait) continue;
    waiting.push_back(e);
    if (IsTouch(e.kind))
      waitingFingers.insert(e.id);
    else if (IsMouse(e.kind))
      mouseWaits = true;
    else
      waitingKeys.insert(e.id);
  }
  s.queue = std::move(waiting);
  s.mouseDelta = Vector2(s.mousePosition.x - mouseBefore.x, s.mousePosition.y - mouseBefore.y);
}

void Input::Reset() {
  // Replacing the whole State also drops unread text, clears the mouse-present flag and restores
  // the default acceleration.
  S() = State();
}

}  // namespace engine
