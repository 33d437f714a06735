#pragma once
// The baking library's levelled log. Every baking class keeps its own LOG_LEVEL and compares it before it
// calls the formatters; Log compares for the caller.

#include <fmt/args.h>
#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace Quillmore::Vorn::Core {

enum class KXLogLevel : std::int32_t { none = 0, error = 1, warn = 2, info = 3, debug = 4, trace = 5 };

class KXLog {
 public:
  // Logs `msg` at level `l` when `l` is at most `currentThreshold`: errors unchanged to the error log,
  // warnings as "frm=<frame> WARN <msg>", the rest as "frm=<frame> INFO|DEBUG|TRACE <msg>" to the plain log.
  static void Log(KXLogLevel l, std::string_view msg, KXLogLevel currentThreshold);

  // Fill the "{0}", "{1}"... placeholders of `msg` from `args` (a text with no arguments is taken as it
  // stands), put "f=<frame> LEVEL " in front, log it and return the final text. They do not look at any
  // level.
  template <typename... A>
  static std::string Error(std::string_view msg, const A&... args) {
    return Emit(KXLogLevel::error, Fill(msg, args...));
  }
  template <typename... A>
  static std::string Warn(std::string_view msg, const A&... args) {
    return Emit(KXLogLevel::warn, Fill(msg, args...));
  }
  template <typename... A>
  static std::string Info(std::string_view msg, const A&... args) {
    return Emit(KXLogLevel::info, Fill(msg, args...));
  }
  template <typename... A>
  static std::string LogDebug(std::string_view msg, const A&... args) {
    return Emit(KXLogLevel::debug, Fill(msg, args...));
  }
  template <typename... A>
  static std::string Trace(std::string_view msg, const A&... args) {
    return Emit(KXLogLevel::trace, Fill(msg, args...));
  }

 private:
  template <typename... A>
  static std::string Fill(std::string_view msg, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
      return std::string(msg);
    } else {
      fmt::dynamic_format_arg_store<fmt::format_context> store;
      (store.push_back(args), ...);
      return FillFrom(msg, store);
    }
  }
  // A text whose placeholders do not match its arguments is logged as it stands rather than lost.
  static std::string FillFrom(std::string_view msg,
                              const fmt::dynamic_format_arg_store<fmt::format_context>& a);
  static std::string Emit(KXLogLevel level, const std::string& text);
};

// Booleans as the baking diagnostics write them.
inline const char* BoolText(bool b) {
  return b ? "True" : "False";
}

}  // namespace Quillmore::Vorn::Core
