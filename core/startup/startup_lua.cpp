/*
 * Exposes the start-up and download side of GameManager, plus the RoleManager and QualityManager
 * singletons, to Lua scripts. Binding runs once through each class builder, and script calls then
 * go straight to the bound members or through small lambdas. The message box and download
 * properties are forwarded to the object that PackDownload returns, so a script names them on the
 * manager itself.
 */
#include "core/startup/startup_lua.h"

#include <functional>
#include <utility>

#include "core/startup/game_manager.h"
#include "engine/log/error.h"
#include "engine/lua/lua_state.h"
#include "fight/role_manager.h"
#include "foundation/singleton_lua.h"
#include "view/quality_manager.h"

namespace Brimwick {
namespace {

// Passes a script's function through unchanged once it has been found callable, so that the two
// listener "constructors" can share one check. F must convert to bool, with false meaning empty.
template <typename F>
F Listener(F f) {
  // An empty function is refused at the script's own call, where the mistake is made, and not when
  // a download event arrives.
  if (!f) throw engine::ArgumentError("a listener needs a function");
  return f;
}

}  // namespace

// Properties given two lambdas can be read and assigned; those given one have a getter alone. Each
// lambda calls PackDownload at the time of access, so nothing is captured while binding.
void BindStartUp(engine::LuaState& lua) {
  engine::LuaClass<GameManager>(lua)
      .Method("RegisterHandlers", &GameManager::RegisterHandlers)
      .StaticField("localVersion", &GameManager::localVersion)
      .StaticField("packVersion", &GameManager::packVersion)
      .Static("GetSizeString", &GameManager::GetSizeString)
      .Method("GetTotalDownloadSize", &GameManager::GetTotalDownloadSize)
      .Method("AddDownloadPackProgressListener",
              [](GameManager& g, GameManager::DownloadPackProgressChanged listener) {
                // The listener arrives by value, so it can be moved on without another copy.
                g.AddDownloadPackProgressListener(std::move(listener));
              })
      .Method("RemoveDownloadPackProgressListener", &GameManager::RemoveDownloadPackProgressListener)
      .Method("AddOnePackDownloadListener",
              [](GameManager& g, GameManager::OnOnePackFileDownloaded listener) {
                g.AddOnePackDownloadListener(std::move(listener));
              })
      .Method("RemoveOnePackDownloadListener", &GameManager::RemoveOnePackDownloadListener)
      .Property(
          "MessageBoxYes", [](const GameManager& g) { return g.PackDownload().MessageBoxYes; },
          [](GameManager& g, std::function<void()> f) { g.PackDownload().MessageBoxYes = std::move(f); })
      .Property(
          "MessageBoxNo", [](const GameManager& g) { return g.PackDownload().MessageBoxNo; },
          [](GameManager& g, std::function<void()> f) { g.PackDownload().MessageBoxNo = std::move(f); })
      .Property("needDownloadFiles", [](const GameManager& g) { return g.PackDownload().needDownloadFiles; })
      .Property("progressChanged", [](const GameManager& g) { return g.PackDownload().progressChanged; })
      .Property("fileDownloaded", [](const GameManager& g) { return g.PackDownload().fileDownloaded; })
      // The two listener types, for scripts that build one before passing it.
      .Static("DownloadPackProgressChanged",
              [](GameManager::DownloadPackProgressChanged f) { return Listener(std::move(f)); })
      .Static("OnOnePackFileDownloaded",
              [](GameManager::OnOnePackFileDownloaded f) { return Listener(std::move(f)); });

  // The managers of the libraries above the resources that have no bindings of their own yet.
  engine::LuaClass<RoleManager> roles(lua);
  Quillmore::BindSingleton(roles).Static("GetInstance", [] { return RoleManager::GetInstance(); });
  engine::LuaClass<QualityManager> quality(lua, "QualityManager");
  // Further bindings are chained on what BindSingleton returns, after the shared singleton
  // entries.
  Quillmore::BindSingleton(quality)
      .Method("SetQuality", &QualityManager::SetQuality)
      .Static("currentQuality", &QualityManager::currentQuality);
}

}  // namespace Brimwick
