#pragma once
// Static settings of the Lua binding runtime, read by the Lua host for its search path, chunk names and
// module loader. osDir is also the platform folder name of the packaged-content, update and manifest
// paths. The folders follow the current device facts.

#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/platform/device.h"

struct LuaConst {
  // Source folder of the game's scripts in a development build: the application data path + "/Brimwick/Lua".
  static std::string luaDir() { return engine::Device::Facts().dataPath + "/Brimwick/Lua"; }
  // Source folder of the binding runtime's own scripts in a development build, beside luaDir:
  // the application data path + "/Binding/Lua".
  static std::string bindingLuaDir() { return engine::Device::Facts().dataPath + "/Binding/Lua"; }
  // Scripts in the data folder: persistent data path + "/Android/Lua".
  static std::string luaResDir() {
    return engine::Device::Facts().persistentDataPath + "/" + std::string(osDir()) + "/Lua";
  }

  static inline bool openLuaSocket = true;
  static inline bool openLuaDebugger = false;

  // The platform folder name.
  static constexpr std::string_view osDir() { return "Android"; }
};

// Switches a run changed go with the run: an engine reset gives them their initial values.
inline const bool kLuaConstRestoredAtReset =
    engine::RestoreAtReset(LuaConst::openLuaSocket, LuaConst::openLuaDebugger);
