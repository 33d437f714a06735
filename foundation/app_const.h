#pragma once
// Build constants of the application. Only the members that the foundation reads live here so far;
// the switches are writable (scripts and tests change them), on the main thread only.

#include <string>
#include <string_view>

#include "engine/platform/device.h"

namespace Brimwick {

struct AppConst {
  // Editor source folders and no extraction when true.
  static inline bool DebugMode = false;
  // Desktop builds read packaged files from a separate bundle-debug folder when true.
  static inline bool BundleDebugMode = false;
  // Scripts come from script bundles in the data folder when true.
  static inline bool LuaBundleMode = true;

  // The application's short name, the name of its folder under the persistent data path.
  static constexpr std::string_view AppName = "zr5";

  // The editor-side source root: the application data path + "/Brimwick".
  static std::string FrameworkRoot() { return engine::Device::Facts().dataPath + "/Brimwick"; }
};

}  // namespace Brimwick
