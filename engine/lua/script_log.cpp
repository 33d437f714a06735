/*
 * Passes script messages on to Log only while one process-wide flag, reached through Switch, is
 * on.
 */
#include "engine/lua/script_log.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace engine {
namespace {

bool& Switch() {
  static bool on = true;
  // A function-local static is initialised once, so the first call registers the reset listener
  // and later calls do not.
  static const bool resetRegistered = (Engine::AddResetListener([] { on = true; }), true);
  (void)resetRegistered;
  return on;
}

}  // namespace

bool ScriptLog::Enabled() {
  return Switch();
}

void ScriptLog::SetEnabled(bool on) {
  Switch() = on;
}

void ScriptLog::Info(std::string_view message) {
  if (Switch()) Log::Info(message);
}

void ScriptLog::Warning(std::string_view message) {
  if (Switch()) Log::Warning(message);
}

void ScriptLog::Error(std::string_view message) {
  if (Switch()) Log::Error(message);
}

}  // namespace engine
