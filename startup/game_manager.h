#pragma once
// GameManager: the start-up driver. Added sixth by the start-up command, it carries start-up from the
// server information to the running scripts: it asks the start-up controller for the server information,
// extracts the packaged files when the data folder is missing them or is older than the package, runs the
// update when the configuration allows it, initialises the bundles, starts the Lua host and runs the
// script entry sequence ("Logic/Network", "Common/define", "Logic/Game", Network.Start, Game.OnInitOK and
// the protocol handlers). It drives the update controller (it is its IUpdateHost), keeps the frame rate,
// forwards the per-frame beats of the device report and the update progress, offers the scripts a full
// restart of the Lua side, and owns the background pack download (pack_download.h), whose script-visible
// members it carries as its own. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base.h"
#include "engine/core/engine.h"
#include "engine/routine/routine.h"
#include "resources/update/update_host.h"
#include "startup/pack_download.h"

namespace Quillmore {
class AppSystem;
}

namespace Brimwick {

class GameManager : public Manager, public IUpdateHost {
  ZR5_TYPE(GameManager, Manager, "Brimwick.GameManager")

 public:
  using DownloadPackProgressChanged = BackgroundPackDownload::DownloadPackProgressChanged;
  using OnOnePackFileDownloaded = BackgroundPackDownload::OnOnePackFileDownloaded;

  GameManager();
  ~GameManager() override;

  static void Describe(engine::TypeBuilder<GameManager>& t);

  // Written by the start scene; read by the start-up controller and the update.
  static inline std::int64_t localVersion = 0;
  static inline std::int64_t packVersion = 0;

  // ---- Start-up ----

  // Keeps the host object across scene loads, fixes the frame rate at 30, loads the digest records, raises
  // the start-up controller's startUpEvent and asks it for the server information; when it arrives,
  // CheckExtractResource runs. Without a start-up controller the server information is taken as given.
  void Init();
  // In bundle mode reads the packaged pack list first; then StartExtractAndUpdate.
  void CheckExtractResource();
  // Extracts the packaged files unless extract.txt exists in the data folder, alwaysExtractData is off and
  // the local version is at least the pack version (never in debug mode); then the update.
  void StartExtractAndUpdate();
  void BeginUpdate();
  // With the update switch off, OnResourceInited at once; otherwise (re)starts the update, stopping a run
  // that is still going.
  void CheckUpdateClick();
  // A box with the text and the button OK, whose OK starts the game with the local files.
  void OnUpdateFailed(const std::string& errorMsg) override;
  // Clears the update's finish events; in bundle mode shows the loading bar, initialises the bundles and
  // then starts the scripts; otherwise starts them at once.
  void OnResourceInited() override;

  // Starts the Lua host and, once "Main.lua" and Main have run, the entry sequence. A failing step ends
  // the sequence there; the steps after it do not run.
  void LuaStart();
  // Runs "protocol/handler/<name>" for every non-empty name of the script folder's
  // "protocol/handlers.txt" (names separated by ";"), in order. A read failure or a failing script reaches
  // the caller; later handlers are not run.
  void RegisterHandlers();
  // The language step, right after each LuaStart: the configuration's localization becomes the
  // localization table's language, and the table is rebuilt. A name that is no language is logged as an
  // error and the current language kept; the table is rebuilt all the same.
  void InitMultiLanguage();
  // The script-bundle progress: the second half of the loading bar in bundle mode.
  void LuaBundleProgress(float percent);
  // The scripts' full restart of the Lua side: every routine of the manager stops (a running update or
  // pack pass too), then after 0.2 s the Lua state and the network manager are closed and removed, and
  // after another 0.2 s a new network manager and a fresh Lua state run the whole entry sequence. A second
  // Restart during the waits starts over.
  void Restart();
  // Closes the connection (Network.Unload) and the Lua state.
  void Unload();

  // ---- Background pack download ----

  // The pack list, the foreground download list and the pass, with their state.
  BackgroundPackDownload& PackDownload() { return *pack_; }
  const BackgroundPackDownload& PackDownload() const { return *pack_; }

  // In bundle mode at start: reads the packaged pack list, then StartExtractAndUpdate.
  engine::Routine GetPackageResourcesOnServer();
  // The pack download's members that scripts reach on the game manager (see BackgroundPackDownload).
  static std::string GetSizeString(std::int64_t size);
  void SetMd5(const std::string& name, const std::string& realMd5, bool isSave) override;
  std::int64_t GetTotalDownloadSize(const std::vector<std::string>& files) override;
  void RestartUpatePack() { pack_->RestartUpatePack(); }
  float GetExtractingPercent() const { return pack_->GetExtractingPercent(); }
  bool IsDownloadError() const { return pack_->IsDownloadError(); }
  bool IsAllPackResourcesDownloaded() const { return pack_->IsAllPackResourcesDownloaded(); }
  // Does nothing: nothing of the system starts the pack download.
  void StartDownloadPackFiles() {}
  double GetDownloadPackProgress() const { return pack_->GetDownloadPackProgress(); }
  std::string GetDownloadedPackSizeString() const { return pack_->GetDownloadedPackSizeString(); }
  void AddDownloadPackProgressListener(DownloadPackProgressChanged listener) {
    pack_->AddDownloadPackProgressListener(std::move(listener));
  }
  void RemoveDownloadPackProgressListener() { pack_->RemoveDownloadPackProgressListener(); }
  void AddOnePackDownloadListener(OnOnePackFileDownloaded listener) {
    pack_->AddOnePackDownloadListener(std::move(listener));
  }
  void RemoveOnePackDownloadListener() { pack_->RemoveOnePackDownloadListener(); }
  bool IsStopped() const { return pack_->IsStopped(); }
  bool pauseDownloading() const { return pack_->pauseDownloading(); }
  void setPauseDownloading(bool value) { pack_->setPauseDownloading(value); }
  // A pass of the background pack download (the scripts' "UpdatePackResources").
  void StartPackPass() { pack_->StartPackPass(); }

  // ---- IUpdateHost ----
  void RetryUpdateOnTap() override;
  bool InReview() const override;
  const std::vector<std::string>& NeedDownloadFiles() const override { return pack_->needDownloadFiles; }
  bool DownloadAll() const override { return pack_->downloadAll; }
  void SetDownloadAll(bool on) override { pack_->downloadAll = on; }
  std::int64_t PackVersion() const override { return packVersion; }
  void SetLocalVersion(std::int64_t version) override { localVersion = version; }

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;
  // SDK builds report the last server to the account server.
  void OnQuit() override;

 private:
  engine::Routine RestartRoutine();

  // Shared with the pack download's own routines and worker completions, which hold it while they run.
  std::shared_ptr<BackgroundPackDownload> pack_;
  engine::Handle<Quillmore::AppSystem> appSys;
  engine::RoutineHandle updateRoutine_;
};

// The versions belong to the run whose start scene wrote them.
inline const bool kGameManagerRestoredAtReset =
    engine::RestoreAtReset(GameManager::localVersion, GameManager::packVersion);

}  // namespace Brimwick
