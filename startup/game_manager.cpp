/*
 * Drives start-up as a chain of callbacks: server information, then extraction, then the update,
 * then the bundles, then the scripts. Each stage subscribes to the next one's finish event or
 * passes it a completion, and stages that the configuration switches off are passed over by
 * calling the next one directly. Callbacks hold a handle to the manager and check it before use,
 * because they may run after the manager is destroyed. Restart re-enters the chain only at the
 * script stage, so extraction and update are not repeated. Pack download calls go to the shared
 * pack_ object.
 */
#include "startup/game_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "core/app_system.h"
#include "core/constants.h"
#include "core/script/lua_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "engine/protobuf/pb_lua.h"
#include "engine/render/screen.h"
#include "foundation/config/app_const.h"
#include "foundation/config/user_config.h"
#include "foundation/services/notices.h"
#include "network/account/center_server_manager.h"
#include "network/network_manager.h"
#include "network/platform/sdk_interface.h"
#include "resources/asset_bundle_manager.h"
#include "resources/file_manager.h"
#include "resources/update/custom_prefs.h"
#include "resources/update/update_assets_online_ctrl.h"
#include "startup/scenes/start_up_controller.h"
#include "ui/dialogs/progress_bar.h"
#include "ui/text/language_tips.h"
#include "ui/text/localization_manager.h"

namespace Brimwick {
namespace {

using Quillmore::MessageBox::DialogResult;

// The current loading bar without showing it anew; none when there is none.
Quillmore::IProgressBar* CurrentBar() {
  return Quillmore::ProgressBarManager::Show(true, true);
}

}  // namespace

// ---- Description ----

void GameManager::Describe(engine::TypeBuilder<GameManager>& t) {
  // The strings are the names scripts use, so renaming one changes the script interface;
  // "UpdatePackResources" is bound to StartPackPass.
  t.Method("Init", &GameManager::Init)
      .Method("CheckExtractResource", &GameManager::CheckExtractResource)
      .Method("BeginUpdate", &GameManager::BeginUpdate)
      .Method("CheckUpdateClick", &GameManager::CheckUpdateClick)
      .Method("OnUpdateFailed", &GameManager::OnUpdateFailed)
      .Method("OnResourceInited", &GameManager::OnResourceInited)
      .Method("Restart", &GameManager::Restart)
      .Method("RegisterHandlers", &GameManager::RegisterHandlers)
      .Method("InitMultiLanguage", &GameManager::InitMultiLanguage)
      .Method("SetMd5", &GameManager::SetMd5)
      .Method("RestartUpatePack", &GameManager::RestartUpatePack)
      .Method("GetExtractingPercent", &GameManager::GetExtractingPercent)
      .Method("IsDownloadError", &GameManager::IsDownloadError)
      .Method("IsAllPackResourcesDownloaded", &GameManager::IsAllPackResourcesDownloaded)
      .Method("StartDownloadPackFiles", &GameManager::StartDownloadPackFiles)
      .Method("GetDownloadPackProgress", &GameManager::GetDownloadPackProgress)
      .Method("GetDownloadedPackSizeString", &GameManager::GetDownloadedPackSizeString)
      .Method("IsStopped", &GameManager::IsStopped)
      .Method("UpdatePackResources", &GameManager::StartPackPass)
      .Property("pauseDownloading", &GameManager::pauseDownloading, &GameManager::setPauseDownloading)
      // The pack download's state, as the game manager's own.
      .Property(
          "finishedBackgroundDownloading",
          [](const GameManager& g) { return g.pack_->finishedBackgroundDownloading; },
          [](GameManager& g, bool v) { g.pack_->finishedBackgroundDownloading = v; })
      .Property(
          "backgroundExtracting", [](const GameManager& g) { return g.pack_->backgroundExtracting; },
          [](GameManager& g, bool v) { g.pack_->backgroundExtracting = v; })
      .Property(
          "unlimited", [](const GameManager& g) { return g.pack_->unlimited; },
          [](GameManager& g, bool v) { g.pack_->unlimited = v; })
      .Property(
          "downloadAll", [](const GameManager& g) { return g.pack_->downloadAll; },
          [](GameManager& g, bool v) { g.pack_->downloadAll = v; });
}

// ---- The background pack download's members ----

GameManager::GameManager() : pack_(std::make_shared<BackgroundPackDownload>(*this)) {}

GameManager::~GameManager() = default;

// Extraction starts only after the awaited list has been read; the routine is suspended until
// then.
engine::Routine GameManager::GetPackageResourcesOnServer() {
  co_await pack_->ReadPackageList();
  StartExtractAndUpdate();
}

std::string GameManager::GetSizeString(std::int64_t size) {
  return BackgroundPackDownload::GetSizeString(size);
}

void GameManager::SetMd5(const std::string& name, const std::string& realMd5, bool isSave) {
  BackgroundPackDownload::SetMd5(name, realMd5, isSave);
}

std::int64_t GameManager::GetTotalDownloadSize(const std::vector<std::string>& files) {
  return pack_->GetTotalDownloadSize(files);
}

// ---- Hooks ----

void GameManager::OnStart() {
  // Reset before Init, so whatever start-up triggers sees the limited setting.
  pack_->unlimited = false;
  appSys = Quillmore::AppSystem::Instance();
  Init();
}

void GameManager::OnUpdate() {
  // Resolved through the handle every frame, so the beat is skipped while there is no device
  // report object.
  if (Quillmore::AppSystem* sys = appSys.Get()) sys->OnFrameUpdate();
  UpdateAssetsOnlineCtrl::Instance().UpdateResumingDownloadProgress();
  // SDK builds on Android leave through the SDK's own exit on the Back key.
  if (Config::User_Config::internal_sdk == 1 && engine::Device::IsAndroid() &&
      engine::Input::GetKeyDown(engine::KeyCode::Escape))
    SDKInterface::Instance().SDKExit();
}

void GameManager::OnDestroy() {
  // Closes the connection and the Lua state along with the manager, the same teardown a restart
  // uses.
  Unload();
  engine::Log::Info("~GameManager was destroyed");
}

bool GameManager::InReview() const {
  CenterServerManager* account = CenterServerManager::Instance();
  // Without an account manager the answer is false; with one, any Checking value above zero counts
  // as in review.
  return account && account->Checking > 0;
}

void GameManager::OnQuit() {
  if (Config::User_Config::internal_sdk != 1) return;
  if (CenterServerManager* account = CenterServerManager::Instance()) account->SetLastServer();
}

// ---- Start-up ----

void GameManager::Init() {
  engine::KeepAcrossLoads(GetSceneObject());
  engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
  engine::Time::SetTargetFrameRate(AppConst::GameFrameRate);
  CustomPrefs::Init();
  StartUpController* controller = StartUpController::Instance();
  if (!controller) {
    engine::Log::Warning(
        "GameManager.Init: there is no start-up controller; going on without server information");
    // Continues directly, since without a controller no event would ever arrive to move start-up
    // on.
    CheckExtractResource();
    return;
  }
  if (controller->startUpEvent) controller->startUpEvent();
  engine::Handle<GameManager> self(this);
  // Subscribed before the request below, so an answer delivered during that call is not missed.
  controller->onGetServerInfo.Add([self] {
    if (GameManager* game = self.Get()) game->CheckExtractResource();
  });
  controller->CheckServerInfo();
}

void GameManager::CheckExtractResource() {
  if (AppConst::AssetBundleMode) {
    StartRoutine(GetPackageResourcesOnServer());
  } else {
    StartExtractAndUpdate();
  }
}

// Chooses between extracting and going straight to the update. With extract.txt present and forced
// extraction off, local version 5 against pack version 5 skips extraction, while 4 against 5
// extracts. Debug mode leaves skip false but takes the same direct path through the second test.
void GameManager::StartExtractAndUpdate() {
  bool skip = false;
  if (!AppConst::DebugMode) {
    engine::Log::Warning("Local Version:{0}, Pack Version:{1}", localVersion, packVersion);
    skip = FileManager::FileExist(Util::DataPath() + "extract.txt") && !AppConst::alwaysExtractData &&
           localVersion >= packVersion;
  }
  UpdateAssetsOnlineCtrl& ctrl = UpdateAssetsOnlineCtrl::Instance();
  engine::Handle<GameManager> self(this);
  // Both finish events are connected before any work starts, as either branch below may lead to
  // them. Extraction leads to the update and the update leads to OnResourceInited, which clears
  // both lists again.
  ctrl.onExtractFinish.Add([self] {
    if (GameManager* game = self.Get()) game->BeginUpdate();
  });
  ctrl.onUpdateFinish.Add([self] {
    if (GameManager* game = self.Get()) game->OnResourceInited();
  });
  if (skip || AppConst::DebugMode) {
    CheckUpdateClick();
  } else {
    StartRoutine(ctrl.OnExtractResources());
  }
}

void GameManager::BeginUpdate() {
  CheckUpdateClick();
}

void GameManager::CheckUpdateClick() {
  if (!AppConst::UpdateMode) {
    OnResourceInited();
    return;
  }
  // A retry replaces the run in progress, so two updates started here never work on the same files
  // side by side.
  if (updateRoutine_) StopRoutine(updateRoutine_);
  updateRoutine_ = StartRoutine(UpdateAssetsOnlineCtrl::Instance().OnUpdateResource());
}

void GameManager::RetryUpdateOnTap() {
  StartUpController* controller = StartUpController::Instance();
  if (!controller) return;
  engine::Handle<GameManager> self(this);
  // The tap leads back to CheckUpdateClick, which restarts the update from its beginning; without
  // a controller there is nothing to tap and no retry is armed.
  controller->clickEvent.Add([self] {
    if (GameManager* game = self.Get()) game->CheckUpdateClick();
  });
}

void GameManager::OnUpdateFailed(const std::string& errorMsg) {
  engine::Handle<GameManager> self(this);
  // The update's only final failure is a file that did not verify.
  Notices::Show({.code = NoticeCode::UpdateMd5Error, .text = errorMsg, .onAnswer = [self](DialogResult) {
                   // The answer's value is not looked at: closing the box by any answer goes on
                   // with the local files.
                   if (GameManager* game = self.Get()) game->OnResourceInited();
                 }});
}

void GameManager::OnResourceInited() {
  UpdateAssetsOnlineCtrl& ctrl = UpdateAssetsOnlineCtrl::Instance();
  // Cleared first, so a finish event raised later cannot start the scripts a second time through
  // these handlers.
  ctrl.onExtractFinish.Clear();
  ctrl.onUpdateFinish.Clear();
  if (!AppConst::AssetBundleMode) {
    LuaStart();
    InitMultiLanguage();
    return;
  }
  if (Quillmore::IProgressBar* bar = Quillmore::ProgressBarManager::Show(false, true))
    bar->SetMessage(LanguageTips::GetValue("LOADING_GAME_ING"), true);
  Quillmore::AssetBundleManager* bundles = Quillmore::AssetBundleManager::Instance();
  if (!bundles) {
    engine::Log::Error("GameManager.OnResourceInited: there is no bundle manager");
    // Scripts and texts are still started without the bundle manager, so start-up does not stop at
    // this point.
    LuaStart();
    InitMultiLanguage();
    return;
  }
  // The token identifies this one handler, so the completion below can remove it without touching
  // other listeners.
  const std::uint64_t token = bundles->onProgressChange.Add([](float progress) {
    if (Quillmore::IProgressBar* bar = CurrentBar()) bar->UpdateProgress(progress);
  });
  engine::Handle<GameManager> self(this);
  bundles->AssetBundleInit([self, token] {
    // The manager is looked up again instead of captured, as it may have gone by the time
    // initialisation completes. The progress handler is removed even when the game manager no
    // longer exists.
    if (Quillmore::AssetBundleManager* b = Quillmore::AssetBundleManager::Instance())
      b->onProgressChange.Remove(token);
    if (Quillmore::IProgressBar* bar = CurrentBar())
      bar->SetMessage(LanguageTips::GetValue("LOADING_GAME_FINISHED"), true);
    if (GameManager* game = self.Get()) {
      game->LuaStart();
      game->InitMultiLanguage();
    }
  });
}

// ---- Script start ----

void GameManager::LuaStart() {
  LuaManager* lua = GetLuaManager();
  if (!lua) {
    engine::Log::Error("GameManager.LuaStart: there is no Lua manager");
    return;
  }
  engine::Handle<GameManager> self(this);
  engine::Handle<LuaManager> host(lua);
  // Set before InitStart, so progress reported from the very start of loading reaches the bar.
  lua->bundleProgress = [self](float percent) {
    if (GameManager* game = self.Get()) game->LuaBundleProgress(percent);
  };
  lua->InitStart([self, host] {
    GameManager* game = self.Get();
    LuaManager* lua = host.Get();
    // Either object may be destroyed while the host loads; the entry sequence needs both, so it is
    // dropped if one is missing.
    if (!game || !lua) return;
    if (Quillmore::IProgressBar* bar = CurrentBar()) {
      bar->UpdateProgress(1);
      bar->Hide();
    }
    if (Config::User_Config::internal_sdk == 1) SDKInterface::Instance().Init();
    // The JIT compiler is off on 64-bit devices; where it stays on, pb.encode goes first through the
    // encoders it traces, several times faster than the codec's own.
    if (engine::Device::Facts().pointerSize == 8)
      lua->mainLua()->DoString("if jit then jit.off(); jit.flush() end", "=jit");
    else
      engine::SetPbFastEncode(lua->mainLua()->L(), true);
    // Order matters: the network and shared definitions are loaded before the game script, the
    // network manager is initialised once those scripts exist, and the protocol handlers come
    // last, after Game.OnInitOK has returned.
    lua->DoFile("Logic/Network");
    lua->DoFile("Common/define");
    lua->DoFile("Logic/Game");
    if (NetworkManager* net = game->GetNetManager<NetworkManager>()) net->OnInit();
    Util::CallMethod("Game", "OnInitOK");
    game->RegisterHandlers();
  });
}

void GameManager::InitMultiLanguage() {
  try {
    LocalizationManager::SetLanguage(Config::User_Config::localization);
  } catch (const std::exception& e) {
    engine::Log::Error("GameManager.InitMultiLanguage: the configured localization {}; the language stays {}",
                       e.what(), LocalizationManager::GetCurLanguage());
  }
  // A separate try block, so a rejected language name above does not prevent the table from being
  // built for the language that stays current.
  try {
    LocalizationManager::InitLanguage();
  } catch (const std::exception& e) {
    engine::Log::Exception("GameManager.InitMultiLanguage: the localized texts were not built: {}", e.what());
  }
}

void GameManager::RegisterHandlers() {
  const std::string path = AppConst::LuaBundleMode ? Util::DataPath() + "lua/protocol/handlers.txt"
                                                   : AppConst::FrameworkRoot() + "/Lua/protocol/handlers.txt";
  const std::string text = Util::GetFileText(path);
  LuaManager* lua = GetLuaManager();
  std::size_t start = 0;
  // For "login;bag;\n" the pieces are "login", "bag" and a lone line break, which trims to nothing
  // and is skipped. The last piece sets end to the text size 11, so start becomes 12 and the loop
  // ends. An empty text passes once with an empty piece and runs nothing.
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    // A piece is trimmed: a line break after the last ";" (or around a name) is not part of a name.
    std::string_view piece = std::string_view(text).substr(start, end - start);
    constexpr std::string_view kSpace = " \t\r\n";
    // In an all-blank piece the search returns npos, and the min limits the removal to the piece's
    // length.
    piece.remove_prefix(std::min(piece.find_first_not_of(kSpace), piece.size()));
    // On an empty piece npos + 1 wraps to 0, so nothing is removed. For "bag " the last name
    // character is at 2, giving 4 - 3 = 1 character to drop.
    piece.remove_suffix(piece.size() - std::min(piece.find_last_not_of(kSpace) + 1, piece.size()));
    if (!piece.empty()) lua->DoFile(fmt::format("protocol/handler/{0}", piece));
    start = end + 1;
  }
}

void GameManager::LuaBundleProgress(float percent) {
  Quillmore::IProgressBar* bar = Quillmore::ProgressBarManager::Show(false, true);
  if (!bar) return;
  bar->SetMessage(LanguageTips::GetValue("LOADING_GAME_ING"), true);
  // In bundle mode 0 maps to 0.5, 0.4 to 0.7 and 1 to 1; otherwise the value is used as it is.
  bar->UpdateProgress(AppConst::AssetBundleMode ? percent * 0.5f + 0.5f : percent);
}

void GameManager::Restart() {
  // Must come before the StartRoutine below, which it would otherwise stop too. It also ends an
  // earlier restart still in its waits, which is how a second call starts over.
  StopAllRoutines();
  // The pack object is told separately, because its pass runs as a routine of this manager and has
  // just been cut off.
  pack_->OnHostRoutinesStopped();
  NetworkManager::inGame = false;
  StartRoutine(RestartRoutine());
}

engine::Routine GameManager::RestartRoutine() {
  engine::Log::Info("LUA RESTART");
  Util::ClearMemory();
  co_await engine::WaitSeconds{0.2f};
  // Runs while the old network manager is still registered, since Unload reaches the connection
  // through it.
  Unload();
  GetFacade().RemoveManager<NetworkManager>();
  co_await engine::WaitSeconds{0.2f};
  // The new manager has to exist before LuaStart, whose completion looks it up to call OnInit.
  GetFacade().AddManager<NetworkManager>();
  LuaStart();
  InitMultiLanguage();
  Util::ClearMemory();
}

void GameManager::Unload() {
  // The network goes first, so its unload step still finds the Lua state open. Each part is
  // checked on its own, so a missing network manager does not keep Lua from closing.
  if (NetworkManager* net = GetNetManager<NetworkManager>()) net->Unload();
  if (LuaManager* lua = GetLuaManager()) lua->Close();
}

}  // namespace Brimwick
