#pragma once
// OutLog: forwards log messages to the platform's on-screen debug console, each line with a time and frame
// prefix "H:m:s.ms-frame:". A component kept across scene loads (scenes or scripts place it); while it
// lives it forwards the engine's own log lines. Not visible to scripts; main thread only (lines logged on
// other threads are forwarded at the next frame).

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

class OutLog : public engine::Component {
  ZR5_TYPE(OutLog, engine::Component, "OutLog")

 public:
  // The engine's log types, by their numbers.
  enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

  // The wall clock the prefix is read from. Default: the system clock.
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  static void SetClock(Clock clock);

  // Errors and exceptions forward the message, then its stack trace (when there is one: the engine's own
  // lines have none); warnings and plain lines forward the message; anything else forwards nothing.
  static void HandleLog(std::string_view logString, std::string_view stackTrace, int type);
  // Writes `msg` to the debug console with the prefix of now: "{0}.{1}-{2}:" with the local time as H:m:s
  // (no leading zeros), the millisecond and the frame count modulo 999, then a space. A message that
  // already carries that prefix, or starts with a prefix of the same form, is written unchanged: the
  // prefix is never doubled.
  static void FormatString2DebugConsole(std::string_view msg);
  // The prefix of now, without the space.
  static std::string Prefix();
  // Joins the texts: the first as it is, each further one after ", "; the joined text is forwarded.
  static std::string Log(const std::vector<std::string>& objs);

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  std::uint64_t listener_ = 0;
};
