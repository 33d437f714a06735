#pragma once
// How the user interface's components reach the UI sounds: the facade's sound manager and its
// PlayUISound(name), called by its described name. A sound manager that does not describe PlayUISound plays
// nothing. Main thread only.

#include <string_view>

namespace Brimwick {
class SoundManager;
}

class UISounds {
 public:
  UISounds() = delete;
  // The facade's sound manager, or none.
  static Brimwick::SoundManager* Manager();
  // Asks `manager` to play the UI sound `name`; false when it cannot (no manager, no PlayUISound).
  static bool Play(Brimwick::SoundManager* manager, std::string_view name);
};
