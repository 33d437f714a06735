#pragma once
// The platform's two consoles, kept as state. The on-screen debug console takes text lines; the in-game
// log console is a panel that can be enabled, shown and hidden. Headless nothing is drawn: tests and the
// developer overlay read the state. Main thread only; an engine reset empties both.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace engine {

class DebugConsole {
 public:
  DebugConsole() = delete;

  // The console keeps its last kMaxLines lines; older ones scroll away.
  static constexpr std::size_t kMaxLines = 1000;

  static void Log(std::string_view text);
  // The kept lines, oldest first.
  static const std::deque<std::string>& Lines();
  static void Clear();
};

class LogConsole {
 public:
  LogConsole() = delete;

  // The console's component; enabled by default.
  static bool Enabled();
  static void SetEnabled(bool enabled);
  // Whether its panel is on screen; hidden by default.
  static bool Shown();
  static void Show();
  static void Hide();
  // Back to the defaults.
  static void Reset();
};

}  // namespace engine
