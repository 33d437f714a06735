/*
 * Forwards the engine's log to the debug console, each line led by local time and frame number.
 * The listener added in OnCreate passes entries to the main thread, where HandleLog picks by type
 * what to write and FormatString2DebugConsole adds the prefix unless the text already has one. Log
 * joins the same path at that last step.
 */
#include "startup/debug/out_log.h"

#include <fmt/format.h>

#include <ctime>
#include <utility>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/platform/consoles.h"
#include "engine/thread/main_thread_queue.h"

namespace {

OutLog::Clock& WallClock() {
  static OutLog::Clock clock;
  return clock;
}

std::chrono::system_clock::time_point Now() {
  return WallClock() ? WallClock()() : std::chrono::system_clock::now();
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads 1 to `most` digits at `at`.
bool Digits(std::string_view s, std::size_t& at, std::size_t most) {
  std::size_t n = 0;
  while (at < s.size() && n < most && IsDigit(s[at])) ++at, ++n;
  return n > 0;
}

bool Char(std::string_view s, std::size_t& at, char c) {
  if (at >= s.size() || s[at] != c) return false;
  ++at;
  return true;
}

// "H:m:s.ms-frame:" at the start of `msg`.
bool StartsWithPrefix(std::string_view msg) {
  std::size_t at = 0;
  // Must follow the format built in Prefix; if the two drift apart, lines that already have a
  // prefix get a second one. Digits stops at its maximum, so "123:" fails: after "12" comes '3',
  // not a colon.
  return Digits(msg, at, 2) && Char(msg, at, ':') && Digits(msg, at, 2) && Char(msg, at, ':') &&
         Digits(msg, at, 2) && Char(msg, at, '.') && Digits(msg, at, 3) && Char(msg, at, '-') &&
         Digits(msg, at, 3) && Char(msg, at, ':');
}

int TypeOf(engine::LogLevel level) {
  using Type = OutLog::LogType;
  switch (level) {
    case engine::LogLevel::Warning:
      return static_cast<int>(Type::Warning);
    case engine::LogLevel::Error:
      return static_cast<int>(Type::Error);
    case engine::LogLevel::Exception:
      return static_cast<int>(Type::Exception);
    case engine::LogLevel::Log:
      break;
  }
  // Levels without a case of their own end up as Log; Assert is never produced here.
  return static_cast<int>(Type::Log);
}

}  // namespace

void OutLog::SetClock(Clock clock) {
  WallClock() = std::move(clock);
}

void OutLog::OnCreate() {
  engine::KeepAcrossLoads(GetSceneObject());
  listener_ = engine::Log::AddListener([](const engine::LogEntry& entry) {
    // The console and the frame count belong to the main thread.
    engine::MainThreadQueue::Run(
        [message = entry.message, type = TypeOf(entry.level)] { HandleLog(message, {}, type); });
  });
}

void OutLog::OnDestroy() {
  // Without this the listener would outlive the component, and a later OutLog would add another
  // and double each line.
  engine::Log::RemoveListener(listener_);
}

void OutLog::HandleLog(std::string_view logString, std::string_view stackTrace, int type) {
  switch (static_cast<LogType>(type)) {
    case LogType::Error:
    case LogType::Exception:
      FormatString2DebugConsole(logString);
      // Entries from the listener come with an empty trace, so this serves direct callers.
      if (!stackTrace.empty()) FormatString2DebugConsole(stackTrace);
      break;
    case LogType::Warning:
    case LogType::Log:
      FormatString2DebugConsole(logString);
      break;
    case LogType::Assert:
      break;
  }
}

std::string OutLog::Prefix() {
  const auto now = Now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto millisecond =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // Nothing is padded: 09:05:03.007 in frame 1000 gives "9:5:3.7-1:". The remainder keeps the
  // frame between 0 and 998, within the three digits StartsWithPrefix accepts.
  return fmt::format("{0}:{1}:{2}.{3}-{4}:", local.tm_hour, local.tm_min, local.tm_sec, millisecond,
                     engine::Time::FrameCount() % 999);
}

void OutLog::FormatString2DebugConsole(std::string_view msg) {
  const std::string prefix = Prefix();
  // The first test finds the current prefix anywhere in the text, the second an older one at its
  // start.
  if (msg.find(prefix) != std::string_view::npos || StartsWithPrefix(msg)) {
    engine::DebugConsole::Log(msg);
    return;
  }
  engine::DebugConsole::Log(fmt::format("{0} {1}", prefix, msg));
}

std::string OutLog::Log(const std::vector<std::string>& objs) {
  std::string text;
  // Testing the index rather than the text keeps the separator after an empty first item: "" and
  // "b" give ", b".
  for (std::size_t i = 0; i < objs.size(); ++i) text = i == 0 ? text + objs[i] : text + ", " + objs[i];
  FormatString2DebugConsole(text);
  return text;
}
