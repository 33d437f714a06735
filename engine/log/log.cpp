/*
 * Write sends each message to stderr, subject to a switch and a lowest level, and then to the
 * registered listeners, whatever its level. One recursive mutex guards the settings and the
 * listener list. LogCapture is such a listener: it stores entries from construction to destruction
 * and answers queries under its own mutex.
 */
#include "engine/log/log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct Sinks {
  std::recursive_mutex mutex;
  std::vector<std::pair<std::uint64_t, Log::Listener>> listeners;
  std::uint64_t nextToken = 1;
  bool console = true;
  LogLevel consoleLevel = LogLevel::Log;
};

Sinks& GetSinks() {
  static Sinks sinks;
  return sinks;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Log:
      return "log";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
    case LogLevel::Exception:
      return "exception";
  }
  return "log";
}

void Log::Write(LogLevel level, std::string_view message) {
  Sinks& sinks = GetSinks();
  // Recursive: a listener that logs (the overlay's console, say) must not deadlock.
  std::lock_guard lock(sinks.mutex);
  if (sinks.console && level >= sinks.consoleLevel) {
    // The precision bounds the read, since a string_view need not end in a null character.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(message.size()),
                 message.data());
  }
  if (sinks.listeners.empty()) return;
  LogEntry entry{level, std::string(message)};
  // A copy, so that a listener logging again sees a stable list.
  auto listeners = sinks.listeners;
  // Listeners run with the lock held, so other threads' messages wait. One removed during this
  // loop still receives this entry from the copy.
  for (auto& [token, listener] : listeners) listener(entry);
}

std::uint64_t Log::AddListener(Listener listener) {
  Sinks& sinks = GetSinks();
  std::lock_guard lock(sinks.mutex);
  std::uint64_t token = sinks.nextToken++;
  sinks.listeners.emplace_back(token, std::move(listener));
  return token;
}

void Log::RemoveListener(std::uint64_t token) {
  Sinks& sinks = GetSinks();
  std::lock_guard lock(sinks.mutex);
  std::erase_if(sinks.listeners, [token](const auto& l) { return l.first == token; });
}

void Log::SetConsole(bool on, LogLevel level) {
  Sinks& sinks = GetSinks();
  std::lock_guard lock(sinks.mutex);
  sinks.console = on;
  sinks.consoleLevel = level;
}

LogCapture::LogCapture() {
  // The listener captures this, so the object must stay at one address until its destructor
  // removes the listener.
  token_ = Log::AddListener([this](const LogEntry& e) {
    std::lock_guard lock(mutex_);
    entries_.push_back(e);
  });
}

LogCapture::~LogCapture() {
  // Removal takes the sinks' lock, so it waits for a Write on another thread to finish before the
  // members are destroyed.
  Log::RemoveListener(token_);
}

// An empty text is found in every message, so it matches any entry of that level.
bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const auto& e : entries_)
    if (e.level == level && e.message.find(text) != std::string::npos) return true;
  return false;
}

bool LogCapture::Contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const auto& e : entries_)
    if (e.message.find(text) != std::string::npos) return true;
  return false;
}

std::size_t LogCapture::Count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& e : entries_) n += e.level == level;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace engine
