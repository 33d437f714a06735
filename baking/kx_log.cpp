/*
 * Writes levelled messages, tagged with the current frame, to the engine's error, warning or plain
 * log. Log takes finished text and applies the threshold itself, while Emit, which the formatting
 * helpers end in, applies none. The two use different frame prefixes, so a search of the log has
 * to allow for both.
 */
#include "baking/kx_log.h"

#include "engine/core/time.h"
#include "engine/log/log.h"

namespace Quillmore::Vorn::Core {

void KXLog::Log(KXLogLevel l, std::string_view msg, KXLogLevel currentThreshold) {
  // Higher numbers are more detailed: a threshold of warn (2) lets error (1) and warn through and
  // drops info (3).
  if (l > currentThreshold) return;
  const int frame = engine::Time::FrameCount();
  switch (l) {
    case KXLogLevel::error:
      engine::Log::Error(msg);
      break;
    case KXLogLevel::warn:
      engine::Log::Warning(fmt::format("frm={} WARN {}", frame, msg));
      break;
    case KXLogLevel::info:
      engine::Log::Info(fmt::format("frm={} INFO {}", frame, msg));
      break;
    case KXLogLevel::debug:
      engine::Log::Info(fmt::format("frm={} DEBUG {}", frame, msg));
      break;
    case KXLogLevel::trace:
      engine::Log::Info(fmt::format("frm={} TRACE {}", frame, msg));
      break;
    // A message at level none passes the threshold check but is written nowhere.
    default:
      break;
  }
}

// The text is only parsed at run time, so a mismatch shows up as an exception: "{1}" with a single
// argument throws and comes back unfilled.
std::string KXLog::FillFrom(std::string_view msg,
                            const fmt::dynamic_format_arg_store<fmt::format_context>& a) {
  try {
    return fmt::vformat(msg, a);
  } catch (const fmt::format_error&) {
    return std::string(msg);
  }
}

std::string KXLog::Emit(KXLogLevel level, const std::string& text) {
  const int frame = engine::Time::FrameCount();
  std::string out;
  switch (level) {
    case KXLogLevel::error:
      out = fmt::format("f={} ERROR {}", frame, text);
      engine::Log::Error(out);
      break;
    case KXLogLevel::warn:
      out = fmt::format("f={} WARN {}", frame, text);
      engine::Log::Warning(out);
      break;
    case KXLogLevel::info:
      out = fmt::format("f={} INFO {}", frame, text);
      engine::Log::Info(out);
      break;
    case KXLogLevel::debug:
      out = fmt::format("f={} DEBUG {}", frame, text);
      engine::Log::Info(out);
      break;
    default:
      out = fmt::format("f={} TRACE {}", frame, text);
      engine::Log::Info(out);
      break;
  }
  return out;
}

}  // namespace Quillmore::Vorn::Core
