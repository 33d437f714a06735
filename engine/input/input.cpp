#include "engine/input/input.h"

#include <deque>
#include <set>
#include <utility>

namespace engine {

namespace {

struct State {
  std::set<KeyCode> held, down, up;
  // Fed and not yet taken, in order: the key and whether it was pressed.
  std::deque<std::pair<KeyCode, bool>> pending;
};

State& S() {
  static State state;
  return state;
}

}  // namespace

bool Input::GetKey(KeyCode key) {
  return S().held.count(key) > 0;
}
bool Input::GetKeyDown(KeyCode key) {
  return S().down.count(key) > 0;
}
bool Input::GetKeyUp(KeyCode key) {
  return S().up.count(key) > 0;
}

void Input::PressKey(KeyCode key) {
  S().pending.emplace_back(key, true);
}
void Input::ReleaseKey(KeyCode key) {
  S().pending.emplace_back(key, false);
}

void Input::Snapshot() {
  State& s = S();
  s.down.clear();
  s.up.clear();
  std::set<KeyCode> changed;
  std::deque<std::pair<KeyCode, bool>> later;
  for (const auto& [key, press] : s.pending) {
    // A key that changed already this frame keeps its later events, in order, for the next frames.
    if (changed.count(key)) {
      later.emplace_back(key, press);
      continue;
    }
    const bool held = s.held.count(key) > 0;
    if (press == held) continue;  // nothing changes: a repeat
    changed.insert(key);
    if (press) {
      s.held.insert(key);
      s.down.insert(key);
    } else {
      s.held.erase(key);
      s.up.insert(key);
    }
  }
  s.pending = std::move(later);
}

void Input::Reset() {
  S() = State();
}

}  // namespace engine
