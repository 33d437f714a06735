#pragma once
// Notification names, manager names and map ids.

#include "engine/core/engine.h"

namespace Brimwick {

struct NotiConst {
  static constexpr const char* START_UP = "StartUp";
  static constexpr const char* DISPATCH_MESSAGE = "DispatchMessage";
  static constexpr const char* UPDATE_MESSAGE = "UpdateMessage";
  static constexpr const char* UPDATE_EXTRACT = "UpdateExtract";
  static constexpr const char* UPDATE_EXTRACT_FAILED = "UpdateExtractFailed";
  static constexpr const char* UPDATE_DOWNLOAD = "UpdateDownload";
  static constexpr const char* UPDATE_PROGRESS = "UpdateProgress";
  static constexpr const char* UPDATE_FAILED = "UpdateFailed";
  static constexpr const char* UPDATE_CANCELLED = "UpdateCancelled";
  static constexpr const char* EXTRACT_ONE = "ExtractOne";
  static constexpr const char* DOWNLOAD_EXTRACT = "DownloadExtract";
  static constexpr const char* DOWNLOAD_EXTRACT_FAILED = "DownloadExtractFailed";
};

// Names of the managers. The facade itself keys managers by class name, so `Timer` ("TimeManager") finds
// nothing there; these are the names scripts and older code use.
struct ManagerName {
  static constexpr const char* Lua = "LuaManager";
  static constexpr const char* Game = "GameManager";
  static constexpr const char* Timer = "TimeManager";
  static constexpr const char* Sound = "SoundManager";
  static constexpr const char* Panel = "PanelManager";
  static constexpr const char* Network = "NetworkManager";
  static constexpr const char* Resource = "ResourceManager";
  static constexpr const char* Thread = "ThreadManager";
  static constexpr const char* ObjectPool = "ObjectPoolManager";
};

// Map ids for the scripts; no compiled code reads them.
struct MapConfig {
  static inline int MAP_XINSHOUCUN = 1001;
  static inline int MAP_ZHUCHENG = 1002;
  static inline int MAP_WORLDBOSS = 1005;
  static inline int MAP_PVP = 1006;
  static inline int MAP_DUOREN_PVE = 40103;
};

// Ids the scripts changed go with the run: an engine reset gives them their initial values.
inline const bool kMapConfigRestoredAtReset =
    engine::RestoreAtReset(MapConfig::MAP_XINSHOUCUN, MapConfig::MAP_ZHUCHENG, MapConfig::MAP_WORLDBOSS,
                           MapConfig::MAP_PVP, MapConfig::MAP_DUOREN_PVE);

}  // namespace Brimwick
