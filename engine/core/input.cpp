/*
 * Collects key presses in `pending` until BeginFrame turns them into the set GetKeyDown reads.
 */
#include "engine/core/input.h"

#include <bitset>

namespace engine {
namespace {

constexpr std::size_t kKeys = 256;

struct Keys {
  std::bitset<kKeys> pending;
  std::bitset<kKeys> down;
};

Keys& State() {
  static Keys keys;
  return keys;
}

}  // namespace

bool Input::GetKeyDown(KeyCode key) {
  return State().down.test(static_cast<std::size_t>(key));
}

void Input::PressKey(KeyCode key) {
  State().pending.set(static_cast<std::size_t>(key));
}

void Input::BeginFrame() {
  // Replaces rather than merges, so the last frame's presses end here; repeated presses between
  // frames count once.
  State().down = State().pending;
  State().pending.reset();
}

void Input::Reset() {
  State() = Keys{};
}

}  // namespace engine
