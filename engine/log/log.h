#pragma once
// The engine log: four levels, a console sink and listeners that other code can subscribe to
// (the developer overlay, log forwarding, tests).

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Log, Warning, Error, Exception };

const char* LogLevelName(LogLevel level);

struct LogEntry {
  LogLevel level;
  std::string message;
};

class Log {
 public:
  using Listener = std::function<void(const LogEntry&)>;

  // Writes one entry: to the console when it is on, then to every listener in subscription order.
  // Safe from any thread; listeners run on the thread that logs.
  static void Write(LogLevel level, std::string_view message);

  static void Info(std::string_view message) { Write(LogLevel::Log, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }
  static void Exception(std::string_view message) { Write(LogLevel::Exception, message); }

  template <typename... A>
  static void Info(fmt::format_string<A...> f, A&&... a) {
    Info(fmt::format(f, std::forward<A>(a)...));
  }
  template <typename... A>
  static void Warning(fmt::format_string<A...> f, A&&... a) {
    Warning(fmt::format(f, std::forward<A>(a)...));
  }
  template <typename... A>
  static void Error(fmt::format_string<A...> f, A&&... a) {
    Error(fmt::format(f, std::forward<A>(a)...));
  }
  template <typename... A>
  static void Exception(fmt::format_string<A...> f, A&&... a) {
    Exception(fmt::format(f, std::forward<A>(a)...));
  }

  // Returns a token for RemoveListener. A listener may not add or remove listeners while it runs.
  static std::uint64_t AddListener(Listener listener);
  static void RemoveListener(std::uint64_t token);

  // Console output (standard error) is on by default; entries below `level` are not printed.
  static void SetConsole(bool on, LogLevel level = LogLevel::Log);
};

// Collects entries while alive; tests use it to assert on what was logged.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries_; }
  // True when an entry of `level` contains `text`.
  bool Contains(LogLevel level, std::string_view text) const;
  bool Contains(std::string_view text) const;
  std::size_t Count(LogLevel level) const;
  void Clear();

 private:
  std::uint64_t token_;
  std::vector<LogEntry> entries_;
  mutable std::mutex mutex_;
};

}  // namespace engine
