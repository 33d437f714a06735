/*
 * Keeps both consoles in one function-local record that the static methods read and change, and
 * that an engine reset replaces with a fresh one.
 */
#include "engine/platform/consoles.h"

#include "engine/core/engine.h"

namespace engine {
namespace {

struct Consoles {
  std::deque<std::string> lines;
  bool enabled = true;
  bool shown = false;
};

Consoles& State() {
  static Consoles state;
  // Registered once, on the first use of either console; the record is assigned in place, so
  // references from Lines() stay valid.
  static const bool registered = [] {
    Engine::AddResetListener([] { State() = Consoles{}; });
    return true;
  }();
  (void)registered;
  return state;
}

}  // namespace

void DebugConsole::Log(std::string_view text) {
  std::deque<std::string>& lines = State().lines;
  if (lines.size() == kMaxLines) lines.pop_front();
  lines.emplace_back(text);
}

const std::deque<std::string>& DebugConsole::Lines() {
  return State().lines;
}

void DebugConsole::Clear() {
  State().lines.clear();
}

bool LogConsole::Enabled() {
  return State().enabled;
}

void LogConsole::SetEnabled(bool enabled) {
  State().enabled = enabled;
}

bool LogConsole::Shown() {
  return State().shown;
}

void LogConsole::Show() {
  State().shown = true;
}

void LogConsole::Hide() {
  State().shown = false;
}

void LogConsole::Reset() {
  Consoles& s = State();
  s.enabled = true;
  s.shown = false;
}

}  // namespace engine
