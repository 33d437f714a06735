#pragma once
// Build constants of the application; every member is visible to scripts, the switches writable (on the
// main thread only).

#include <array>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/platform/device.h"

namespace Brimwick {

struct AppConst {
  // Editor source folders and no extraction when true.
  static inline bool DebugMode = false;
  // Desktop builds read packaged files from a separate bundle-debug folder when true.
  static inline bool BundleDebugMode = false;
  // Extract the packaged files on every start when true.
  static inline bool alwaysExtractData = false;
  // Replaced at start by the configuration's update switch.
  static inline bool UpdateMode = true;
  // Script bundles are loaded straight from their files (not unscrambled first) when true.
  static inline bool LuaByteMode = false;
  // Resources come from bundles in the data folder when true.
  static inline bool AssetBundleMode = true;
  // Scripts come from script bundles in the data folder when true.
  static inline bool LuaBundleMode = true;

  static constexpr int TimerInterval = 1;
  static constexpr int GameFrameRate = 30;
  // The application's short name, the name of its folder under the persistent data path.
  static constexpr std::string_view AppName = "zr5";
  static constexpr std::string_view LuaTempDir = "Lua/";
  // The extension of bundle files.
  static constexpr std::string_view ExtName = ".ormbund";
  static constexpr std::string_view AppPrefix = "zr5_";

  static inline std::string UserId;
  static inline int SocketPort = 0;
  static inline std::string SocketAddress;
  static constexpr bool IsDynamicShadow = true;
  static inline const std::array<std::string_view, 14> UISoundConfig = {
      "button-down",    "panel-change",     "panel-open",        "panel-close",
      "bonus-item",     "bonus-task",       "function-unlocked", "levelup",
      "loot",           "mission-complete", "mission-failed",    "skill-alert",
      "strenthen-fail", "strenthen-success"};

  // The editor-side source root: the application data path + "/Brimwick".
  static std::string FrameworkRoot() { return engine::Device::Facts().dataPath + "/Brimwick"; }
};

// Switches and values a run changed go with the run: an engine reset gives them their initial values.
inline const bool kAppConstRestoredAtReset = engine::RestoreAtReset(
    AppConst::DebugMode, AppConst::BundleDebugMode, AppConst::alwaysExtractData, AppConst::UpdateMode,
    AppConst::LuaByteMode, AppConst::AssetBundleMode, AppConst::LuaBundleMode, AppConst::UserId,
    AppConst::SocketPort, AppConst::SocketAddress);

}  // namespace Brimwick
