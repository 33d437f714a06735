#include "core/script/lua_manager.h"

#include <algorithm>
#include <filesystem>

#include "core/core_lua.h"
#include "engine/asset/resources.h"
#include "engine/core/engine.h"
#include "engine/log/error.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_modules.h"
#include "engine/protobuf/pb_lua.h"
#include "engine/thread/main_thread_queue.h"
#include "foundation/config/app_const.h"
#include "foundation/config/lua_const.h"
#include "foundation/foundation_lua.h"

namespace Brimwick {
foundation::Slot<LuaManager::StateHooks> LuaManager::stateHooks{"LuaManager.stateHooks"};
foundation::Slot<std::function<bool()>> LuaManager::reviewCheck{"LuaManager.reviewCheck",
                                                                [] { return false; }};

LuaManager::~LuaManager() = default;

void LuaManager::OnDestroy() {
  // The loader's routine dies with this component; the state goes with the object.
  Close();
}

void LuaManager::InitStart(std::function<void()> onInitComplete) {
  // A script may start the host again (the game manager's start-up steps are script-visible) from inside
  // the state that would be replaced; that start waits for the next frame, after the call.
  if (lua && lua->IsOpen()) {
    try {
      lua->Close();
    } catch (const engine::Error&) {
      engine::Handle<LuaManager> self(this);
      engine::MainThreadQueue::Enqueue([self, done = std::move(onInitComplete)]() mutable {
        if (LuaManager* host = self.Get()) host->InitStart(std::move(done));
      });
      return;
    }
  }
  Init();
  InitLuaPath();
  auto completion = std::make_shared<std::function<void()>>(std::move(onInitComplete));
  engine::Handle<LuaManager> self(this);
  InitLuaBundle([self, completion] {
    // The bundle routine dies with this component; a completion that outlives it does nothing.
    LuaManager* manager = self.Get();
    if (!manager) return;
    manager->StartMain();
    manager->StartLooper();
    // A second completion does nothing.
    if (auto done = std::exchange(*completion, nullptr)) done();
  });
}

void LuaManager::Init() {
  mainHasRun_ = false;
  loader = std::make_unique<LuaLoader>();
  lua = std::make_unique<engine::LuaState>();
  lua->SetFileLoader(loader->AsFileLoader());
  engine::LuaState* state = lua.get();
  loader->SetSearchPathReader([state](std::string_view name) { return state->ReadFromSearchPaths(name); });
  // Scripts come through the loader only: never from the process's working folder or native libraries.
  lua->DoString("package.path = '' package.cpath = ''", "=host");
  OpenLibs();
  OpenCJson();
  const StateHooks hooks = stateHooks.Get();
  if (hooks.bind) {
    hooks.bind(*lua);
  } else {
    engine::BindEngine(*lua);
    BindFoundation(*lua);
    BindCore(*lua);
  }
  lua->SetRoutineHost(this);
}

void LuaManager::OpenLibs() {
  lua->OpenModule("pb", engine::LuaModules::OpenPb);
  lua->OpenModule("protobuf.c", engine::LuaModules::OpenProtobufC);
  lua->OpenModule("lpeg", engine::LuaModules::OpenLpeg);
  lua->OpenModule("bit", engine::LuaModules::OpenBit);
  lua->OpenModule("socket.core", engine::LuaModules::OpenSocketCore);
}

void LuaManager::OpenCJson() {
  lua->OpenModule("cjson", engine::LuaModules::OpenCJson);
  lua->OpenModule("cjson.safe", engine::LuaModules::OpenCJsonSafe);
}

void LuaManager::InitLuaPath() {
  if (AppConst::LuaBundleMode) {
    lua->AddSearchPath(Util::GetAssetPath("lua"));
  } else {
    lua->AddSearchPath(AppConst::FrameworkRoot() + "/Lua");
    lua->AddSearchPath(LuaConst::bindingLuaDir());
  }
}

void LuaManager::InitLuaBundle(std::function<void()> next) {
  if (AppConst::LuaBundleMode) {
    LoadBundleAndroid(std::move(next));
  } else if (next) {
    next();
  }
}

namespace {

// The script bundle files under `folder` and its sub-folders, named relative to the data folder ("lua/...").
std::vector<std::string> ScriptBundleNames(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> files;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == AppConst::ExtName)
      files.push_back(it->path().string());
  // Listing order of the file system varies; a sorted list loads the same way on every run.
  std::sort(files.begin(), files.end());
  const std::string dataPath = Util::DataPath();
  std::vector<std::string> list;
  for (std::string name : files) {
    std::replace(name.begin(), name.end(), '\\', '/');
    for (auto at = name.find(dataPath); at != std::string::npos; at = name.find(dataPath, at))
      name.erase(at, dataPath.size());
    list.push_back(std::move(name));
  }
  return list;
}

}  // namespace

void LuaManager::LoadBundleAndroid(std::function<void()> next) {
  const std::string folder = fmt::format("{0}lua/", Util::DataPath());
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::vector<std::string> list = ScriptBundleNames(folder);
  if (bundleProgress) bundleProgress(0);
  bundleRoutine_ = StartRoutine(loader->AddBundleListAsync(std::move(list), std::move(next), bundleProgress));
}

void LuaManager::LoadBundleIOS(std::function<void()> next) {
  if (!loader) throw engine::Error("LuaManager.LoadBundleIOS before InitStart: there is no script loader");
  StopRoutine(bundleRoutine_);
  bundleRoutine_ =
      StartRoutine(AddBundlesOneByOne(ScriptBundleNames(Util::GetAssetDirectory("lua/")), std::move(next)));
}

engine::Routine LuaManager::AddBundlesOneByOne(std::vector<std::string> list, std::function<void()> next) {
  if (bundleProgress) bundleProgress(0);
  for (std::size_t i = 0; i < list.size(); ++i) {
    try {
      loader->AddBundle(list[i]);
    } catch (const std::exception& e) {
      engine::Log::Exception("{}", e.what());
      engine::Log::Error("Add lua bundle error : {}", list[i]);
    }
    if (bundleProgress && !reviewCheck.Get()())
      bundleProgress(static_cast<float>(i) / static_cast<float>(list.size()));
    co_await engine::NextFrame{};
  }
  loader->Clear();
  if (next) next();
}

void LuaManager::StartMain() {
  lua->DoFile("Main.lua");
  engine::LuaFunction main = lua->GetFunction("Main");
  if (!main) throw engine::LuaError("Main.lua defines no global function Main");
  main.Call();
  main.Release();
  mainHasRun_ = true;
}

void LuaManager::StartLooper() {
  loop = GetSceneObject()->AddComponent<engine::LuaLooper>();
  loop->SetState(*lua);
}

engine::LuaFunction LuaManager::ChunkRunner() {
  if (!lua) throw engine::Error("LuaManager.DoFile before InitStart: there is no script state");
  constexpr const char* kRunner = "__zr5_DoFile";
  if (engine::LuaFunction runner = lua->GetFunction(kRunner, false)) return runner;
  // package.loaders[1] is the state's file loader: the same lookup DoFile makes.
  lua->DoString(
      "local loaders, error, type = package.loaders, error, type\n"
      "function __zr5_DoFile(name) local chunk = loaders[1](name) "
      "if type(chunk) ~= 'function' then error(chunk or ('cannot open ' .. name), 2) end return chunk() end",
      "=DoFile");
  return lua->GetFunction(kRunner);
}

void LuaManager::DoFile(std::string_view filename) {
  if (!lua) throw engine::Error("LuaManager.DoFile before InitStart: there is no script state");
  lua->DoFile(filename);
}

void LuaManager::LuaGC() {
  if (lua) lua->Collect();
}

void LuaManager::Close() {
  StopRoutine(bundleRoutine_);
  if (loop) engine::DestroyImmediate(loop.Get());
  loop.Reset();
  profiler.Release();
  if (lua) lua->Close();
  lua.reset();
  loader.reset();
  mainHasRun_ = false;
}

void LuaManager::AttachProfiler() {
  if (!lua || profiler) return;
  lua->DoString("return require('profiler')", "=profiler");
  profiler = lua->GetTable("package.loaded.profiler", false);
  if (engine::LuaFunction start = profiler.GetFunction("start")) start.Call(profiler);
}

void LuaManager::DetachProfiler() {
  if (!profiler) return;
  if (engine::LuaFunction stop = profiler.GetFunction("stop")) stop.Call(profiler);
  profiler.Release();
}

void Util::ClearMemory() {
  // The managed heap has no counterpart here; the engine's unload comes first, so the Lua collection also
  // frees what only the unloaded assets held.
  engine::Resources::UnloadUnusedAssets();
  LuaManager::CollectRegistered();
}

void LuaManager::CollectRegistered() {
  if (auto* manager = AppFacade::Instance().GetManager<LuaManager>()) manager->LuaGC();
}

}  // namespace Brimwick
