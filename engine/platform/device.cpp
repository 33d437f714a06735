/*
 * Builds the default device record from the environment and the current folder, and keeps one
 * process-wide copy that callers change in place or replace whole. An engine reset builds the
 * defaults anew.
 */
#include "engine/platform/device.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/engine.h"

namespace engine {
namespace {

DeviceFacts Defaults() {
  DeviceFacts facts;
  // A variable that is set but empty counts as missing. With XDG_DATA_HOME=/data the path is
  // /data/zr5.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    facts.persistentDataPath = std::string(xdg) + "/zr5";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    facts.persistentDataPath = std::string(home) + "/.local/share/zr5";
  } else {
    facts.persistentDataPath = "/tmp/zr5";
  }
  // With the error code, a current folder that can't be read leaves dataPath empty instead of
  // throwing.
  std::error_code ec;
  facts.dataPath = std::filesystem::current_path(ec).string();
  return facts;
}

}  // namespace

DeviceFacts& Device::Facts() {
  static DeviceFacts facts = Defaults();
  return facts;
}

void Device::Set(DeviceFacts facts) {
  Facts() = std::move(facts);
}

void Device::Reset() {
  // Reads the environment and current folder again, so changes since the first use show up here.
  Facts() = Defaults();
}

const char* DeviceTypeName(DeviceType type) {
  switch (type) {
    case DeviceType::Handheld:
      return "Handheld";
    case DeviceType::Console:
      return "Console";
    case DeviceType::Desktop:
      return "Desktop";
    case DeviceType::Unknown:
      break;
  }
  return "Unknown";
}

const char* NPOTSupportName(NPOTSupport support) {
  switch (support) {
    case NPOTSupport::Restricted:
      return "Restricted";
    case NPOTSupport::Full:
      return "Full";
    case NPOTSupport::None:
      break;
  }
  return "None";
}

namespace {

// Facts a run injected go with the run.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener(&Device::Reset), true);

}  // namespace

}  // namespace engine
