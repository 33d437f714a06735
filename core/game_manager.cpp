/*
 * Drives the script side from start to shutdown. LuaStart gives the Lua manager a continuation
 * that runs the entry scripts, initialises networking, calls Game.OnInitOK and then runs the
 * protocol handlers; Unload, also reached from OnDestroy, takes the network and the Lua state
 * down.
 */
#include "core/game_manager.h"

#include "core/script/lua_manager.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "foundation/app_const.h"
#include "network/network_manager.h"

namespace Brimwick {

void GameManager::LuaStart() {
  LuaManager* lua = GetLuaManager();
  if (!lua) {
    engine::Log::Error("GameManager.LuaStart: there is no Lua manager");
    return;
  }
  lua->bundleProgress = [this](float percent) { LuaBundleProgress(percent); };
  lua->InitStart([this, lua] {
    // The JIT compiler is off on 64-bit devices.
    if (engine::Device::Facts().pointerSize == 8)
      lua->mainLua()->DoString("if jit then jit.off(); jit.flush() end", "=jit");
    lua->DoFile("Logic/Network");
    lua->DoFile("Common/define");
    lua->DoFile("Logic/Game");
    if (NetworkManager* net = GetNetManager()) net->OnInit();
    Util::CallMethod("Game", "OnInitOK");
    RegisterHandlers();
  });
}

void GameManager::RegisterHandlers() {
  const std::string path = AppConst::LuaBundleMode ? Util::DataPath() + "lua/protocol/handlers.txt"
                                                   : AppConst::FrameworkRoot() + "/Lua/protocol/handlers.txt";
  const std::string text = Util::GetFileText(path);
  LuaManager* lua = GetLuaManager();
  std::size_t start = 0;
  // For "a;;b;" this runs a and b and skips the empty pieces. Names are not trimmed, so a line
  // break in the file would become part of a name.
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lua->DoFile(fmt::format("protocol/handler/{0}", text.substr(start, end - start)));
    start = end + 1;
  }
}

void GameManager::LuaBundleProgress(float percent) {
  // The loading bar belongs to the user-interface layer; until it is shown here the progress is only logged.
  engine::Log::Info("Loading scripts {:.0f}%", (AppConst::AssetBundleMode ? percent * 0.5f + 0.5f : percent) * 100);
}

void GameManager::Unload() {
  // The network goes first, while the Lua state is still open.
  if (NetworkManager* net = GetNetManager()) net->Unload();
  if (LuaManager* lua = GetLuaManager()) lua->Close();
}

void GameManager::OnDestroy() {
  Unload();
  engine::Log::Info("~GameManager was destroyed");
}

}  // namespace Brimwick
