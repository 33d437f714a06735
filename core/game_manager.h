#pragma once
// GameManager: the start-up driver. It runs the script entry sequence once the resources are ready: the Lua
// host's start, then "Logic/Network", "Common/define", "Logic/Game", Network.Start, Game.OnInitOK and the
// protocol handler scripts.

#include <cstdint>
#include <string>

#include "core/base.h"

namespace Brimwick {

class GameManager : public Manager {
  ZR5_TYPE(GameManager, Manager, "Brimwick.GameManager")

 public:
  // Written by the start scene; read by the start-up controller and the update.
  static inline std::int64_t localVersion = 0;
  static inline std::int64_t packVersion = 0;

  // Starts the Lua host and, once "Main.lua" and Main have run, the entry sequence. A failing step ends
  // the sequence there; the steps after it do not run.
  void LuaStart();
  // Runs "protocol/handler/<name>" for every non-empty name of the script folder's
  // "protocol/handlers.txt" (names separated by ";"), in order. A read failure or a failing script reaches
  // the caller; later handlers are not run.
  void RegisterHandlers();
  // The script-bundle progress: the second half of the loading bar in bundle mode.
  void LuaBundleProgress(float percent);
  // Closes the connection (Network.Unload) and the Lua state.
  void Unload();

 protected:
  void OnDestroy() override;
};

}  // namespace Brimwick
