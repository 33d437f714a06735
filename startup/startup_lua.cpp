/*
 * Makes the start-up classes callable from Lua. BindStartUp registers them on the given state in
 * turn: the helper functions, the scene stages with their loading transition, the game manager and
 * the role manager. Most entries point straight at a C++ member; a lambda stands in where a script
 * needs another shape, such as starting a routine, reaching an inner object or choosing a form by
 * the number of arguments. The strings are the names scripts use, so changing one breaks the
 * scripts that call it.
 */
#include "startup/startup_lua.h"

#include <functional>
#include <utility>

#include "core/sound_manager.h"
#include "core/timer_manager.h"
#include "engine/log/error.h"
#include "engine/lua/lua_state.h"
#include "engine/render/camera.h"
#include "fight/role_manager.h"
#include "foundation/services/singleton_lua.h"
#include "network/network_manager.h"
#include "startup/game_manager.h"
#include "startup/lua_helper.h"
#include "startup/scene_loading_transition.h"
#include "startup/scene_stage_manager.h"

namespace Brimwick {
namespace {

// Hands the function back unchanged, or throws ArgumentError when it is empty, so the mistake
// shows up where the script builds the listener and not later when it would be called.
template <typename F>
F Listener(F f) {
  if (!f) throw engine::ArgumentError("a listener needs a function");
  return f;
}

void BindLuaHelper(engine::LuaState& lua) {
  // A type as scripts see it: its names.
  engine::LuaClass<engine::TypeInfo>(lua, "Engine.TypeInfo")
      .Property("FullName", [](const engine::TypeInfo& t) { return t.FullName(); })
      .Property("Name", [](const engine::TypeInfo& t) { return t.Name(); });
  using engine::LuaOverload;
  using engine::SceneObject;
  using engine::Vector3;
  // WorldToUIPoint has two C++ forms, and LuaOverload names the parameter types to say which one
  // each entry means: an object and a point, or a camera, an object and a point. A plain
  // &LuaHelper::WorldToUIPoint would be ambiguous and not compile.
  engine::LuaClass<LuaHelper>(lua, "Brimwick.LuaHelper")
      .Static("GetNetManager", &LuaHelper::GetNetManager)
      .Static("GetSoundManager", &LuaHelper::GetSoundManager)
      .Static("GetTimerManager", &LuaHelper::GetTimerManager)
      .Static("GetGameManager", &LuaHelper::GetGameManager)
      .Static("GetSceneManager", &LuaHelper::GetSceneManager)
      .Static("GetType", &LuaHelper::GetType)
      .Static("Action", &LuaHelper::Action)
      .Static("OnCallLuaFunc", &LuaHelper::OnCallLuaFunc)
      .Static("OnJsonCallFunc", &LuaHelper::OnJsonCallFunc)
      .Static("UIToWorldPoint", &LuaHelper::UIToWorldPoint)
      .Static("WorldToUIPoint", LuaOverload<SceneObject*, Vector3>(&LuaHelper::WorldToUIPoint))
      .Static("WorldToUIPoint",
              LuaOverload<engine::Camera*, SceneObject*, Vector3>(&LuaHelper::WorldToUIPoint))
      .Static("UIToLocalPoint", &LuaHelper::UIToLocalPoint);
}

// Scene stages: a stage is a script table; CallFunction passes up to three values after it.
void BindStages(engine::LuaState& lua) {
  // A new enumerator has to be added here as well before scripts can name it.
  engine::LuaEnum<LoadingType>(lua, "Brimwick.LoadingType")
      .Value("normal", LoadingType::normal)
      .Value("wulindahui", LoadingType::wulindahui)
      .Value("k3v3", LoadingType::k3v3);
  using S = SceneStageManager;
  using engine::LuaRef;
  using engine::LuaTable;
  using std::string;
  // CallFunction is registered once for each number of extra values, from none to three:
  // CallFunction(stage, "f", a, b) matches the entry with two LuaRefs, and passing a fourth value
  // on would need another entry. loadingType is a static member, so a value set by a script
  // applies to the whole class and not to one manager. The three properties at the end have a
  // getter and no setter.
  engine::LuaClass<S>(lua)
      .Method("LoadScene", &S::LoadScene)
      .Method("LoadLocalScene", &S::LoadLocalScene)
      .Method("LoadSceneViaPreloading", &S::LoadSceneViaPreloading)
      .Method("LoadChunkScene", &S::LoadChunkScene)
      .Method("OnCompleted", &S::OnCompleted)
      .Static("CallFunction", [](const LuaTable& t, const string& f) { S::CallFunction(t, f); })
      .Static("CallFunction", [](const LuaTable& t, const string& f, LuaRef a) { S::CallFunction(t, f, a); })
      .Static("CallFunction",
              [](const LuaTable& t, const string& f, LuaRef a, LuaRef b) { S::CallFunction(t, f, a, b); })
      .Static("CallFunction", [](const LuaTable& t, const string& f, LuaRef a, LuaRef b,
                                 LuaRef c) { S::CallFunction(t, f, a, b, c); })
      .StaticField("loadingType", &S::loadingType)
      .Property("curStage", [](const S& s) { return s.curStage(); })
      .Property("stageLoader", [](const S& s) { return s.stageLoader(); })
      .Property("NextSceneName", [](const S& s) { return s.NextSceneName(); });

  // The loading routines start on the transition component itself.
  using T = ASceneLoadingTransition;
  // OnLoading and OnChunkBaseLoading return routines that have to be started, which the wrappers
  // do on the component. The script gets nothing back, so it cannot wait on the routine through
  // the call. Reading ProcessAction gives a copy of the function, and writing it replaces the
  // previous one; it does not add a second.
  engine::LuaClass<T>(lua)
      .Method("OnLoading", [](T& t) { t.StartRoutine(t.OnLoading()); })
      .Method("OnChunkBaseLoading", [](T& t) { t.StartRoutine(t.OnChunkBaseLoading()); })
      .Property(
          "ProcessAction", [](const T& t) { return t.ProcessAction; },
          [](T& t, std::function<void(float)> action) { t.ProcessAction = std::move(action); });
}

}  // namespace

// Expects a live Lua state and adds to it; nothing is kept here between calls.
void BindStartUp(engine::LuaState& lua) {
  BindLuaHelper(lua);
  BindStages(lua);
  // localVersion and packVersion are static members, shared with the C++ code that uses them.
  // MessageBoxYes, MessageBoxNo and the three properties after them look like the manager's own to
  // a script, but they live in the object that PackDownload() returns. The two message box actions
  // can be replaced from a script; the other three have no setter.
  engine::LuaClass<GameManager>(lua)
      .Method("RegisterHandlers", &GameManager::RegisterHandlers)
      .StaticField("localVersion", &GameManager::localVersion)
      .StaticField("packVersion", &GameManager::packVersion)
      .Static("GetSizeString", &GameManager::GetSizeString)
      .Method("GetTotalDownloadSize", &GameManager::GetTotalDownloadSize)
      .Method("AddDownloadPackProgressListener",
              [](GameManager& g, GameManager::DownloadPackProgressChanged listener) {
                // The listener arrives by value and is moved on, which saves a second copy of the
                // function.
                g.AddDownloadPackProgressListener(std::move(listener));
              })
      .Method("RemoveDownloadPackProgressListener", &GameManager::RemoveDownloadPackProgressListener)
      .Method("AddOnePackDownloadListener",
              [](GameManager& g, GameManager::OnOnePackFileDownloaded listener) {
                // Moved on in the same way as the progress listener.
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
  // BindSingleton extends the class entry made just above, and GetInstance is chained onto the
  // result. The lambda asks RoleManager at each call, so no pointer is fixed at the time of
  // binding.
  Quillmore::BindSingleton(roles).Static("GetInstance", [] { return RoleManager::GetInstance(); });
}

}  // namespace Brimwick
