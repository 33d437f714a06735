#pragma once
// The script binding's logger: log, warning and error lines of the script side (Util.Log and its kin, the
// account client's debug lines) reach the engine log only while its switch is on. The switch is on when
// the process starts and after an engine reset; scripts read and set it as ScriptLog.enabled. Main thread.

#include <fmt/format.h>

#include <string_view>

namespace engine {

class ScriptLog {
 public:
  ScriptLog() = delete;

  static bool Enabled();
  static void SetEnabled(bool on);

  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);

  template <typename... A>
  static void Info(fmt::format_string<A...> f, A&&... a) {
    if (Enabled()) Info(std::string_view(fmt::format(f, std::forward<A>(a)...)));
  }
  template <typename... A>
  static void Error(fmt::format_string<A...> f, A&&... a) {
    if (Enabled()) Error(std::string_view(fmt::format(f, std::forward<A>(a)...)));
  }
};

}  // namespace engine
