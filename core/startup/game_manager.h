#pragma once
// GameManager: the start-up driver. Added sixth by the start-up command, it carries start-up from the
// server information to the running scripts: it asks the start-up controller for the server information,
// extracts the packaged files when the data folder is missing them or is older than the package, runs the
// update when the configuration allows it, initialises the bundles, starts the Lua host and runs the
// script entry sequence ("Logic/Network", "Common/define", "Logic/Game", Network.Start, Game.OnInitOK and
// the protocol handlers). It drives the update controller (it is its IUpdateHost), keeps the frame rate,
// forwards the per-frame beats of the device report and the update progress, offers the scripts a full
// restart of the Lua side, and owns the background pack download: the pack list read from the packaged
// files.txt, the file-status rule and download list the update uses, and the pass that fetches pack files
// while the game runs. Main thread only.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base.h"
#include "engine/routine/routine.h"
#include "resources/update/noti_data.h"
#include "resources/update/update_host.h"

namespace Quillmore {
class AppSystem;
}

namespace Brimwick {

// One background pack file of the packaged files.txt.
struct PackData {
  std::string fileName;   // the relative name from the list
  std::string md5;        // the listed digest
  std::string localFile;  // the data folder joined with fileName
  std::int64_t fileSize = 0;
  std::int32_t downloadOrder = 0;  // the number after ":" in the fifth field

  // Parses "name|md5|size|<fourth>|<label>:<order>" (one trailing "\r" dropped). engine::FormatError for
  // fewer than five fields, or a size or order that is not a decimal number; engine::ArgumentError for a
  // name that would leave the data folder.
  static PackData ParseData(std::string_view line);
};

// The pack list: pack files by name, enumerated in download order.
class PackFileList {
 public:
  bool Contains(const std::string& name) const { return index_.count(name) > 0; }
  const PackData* Find(const std::string& name) const;
  // engine::DuplicateKeyError when the name is listed already.
  void Add(PackData data);
  // Replaces the entry of the name, or adds it.
  void Set(PackData data);
  void Remove(const std::string& name);
  // Keeps only the names `keep` holds.
  void RemoveMissing(const std::set<std::string>& keep);
  // Orders by download order, ascending; equal orders keep their order.
  void SortByOrder();
  void Clear();
  std::size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  const std::vector<PackData>& Items() const { return items_; }

 private:
  void Reindex();
  std::vector<PackData> items_;
  std::unordered_map<std::string, std::size_t> index_;
};

class GameManager : public Manager, public IUpdateHost {
  ZR5_TYPE(GameManager, Manager, "Brimwick.GameManager")

 public:
  using DownloadPackProgressChanged = std::function<void(double progress)>;
  using OnOnePackFileDownloaded = std::function<void(const std::string& fileName)>;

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

  // Pack list, foreground download list and pass state.
  PackFileList needDownloadPackFiles;
  std::vector<std::string> needDownloadFiles;
  std::set<std::string> extractFiles;
  std::int64_t totalExtractCount = 0;
  std::int64_t totalNeedDownloadSize = 0;
  std::int64_t curDownloadedSize = 0;
  std::int64_t realDownloadedSize = 0;
  double downloadStartTime = 0;
  float packDownloadTimeout = 0;
  bool timeout = false;
  bool allowCarrierDataDownload = false;
  bool beginPackDownload = false;
  bool finishedBackgroundDownloading = false;
  bool backgroundExtracting = false;
  // No pause between download orders; cleared at start.
  bool unlimited = false;
  // Fetch pack files in the foreground too (split.txt).
  bool downloadAll = false;
  std::int32_t packDownloadErrorCount = 0;
  DownloadPackProgressChanged progressChanged;
  OnOnePackFileDownloaded fileDownloaded;
  // The answers to the mobile-data question.
  std::function<void()> MessageBoxYes;
  std::function<void()> MessageBoxNo;

  // Reads the packaged "files.txt" and collects its type-1 lines as the pack list, in download order;
  // then StartExtractAndUpdate.
  engine::Routine GetPackageResourcesOnServer();
  // "{0}{1}": the size with two decimals and B, KB or MB (see UpdateAssetsOnlineCtrl::SizeText).
  static std::string GetSizeString(std::int64_t size);
  // Stores the digest under the name's record key; saves the records when `isSave`.
  void SetMd5(const std::string& name, const std::string& realMd5, bool isSave) override;
  // 0 (up to date, or type 3: never downloaded), 1 (fetch now) or 3 (a pack file left for the
  // background) for the local file of a files.txt line. A present file without a record gets its
  // computed digest recorded. engine::FormatError for a fourth field without a type number.
  int GetFileStatus(const std::string& file, std::string_view line);
  // Builds needDownloadFiles (the lines of status 1, in order; a line whose name would leave the data
  // folder or that cannot be classified counts as one to fetch, so the update reports it) and keeps the
  // pack list in step with the server's list; returns the bytes of the lines to fetch now.
  std::int64_t GetTotalDownloadSize(const std::vector<std::string>& files) override;
  bool IsAllPackResourcesDownloaded() const { return needDownloadPackFiles.Empty(); }
  // 1 once finished; else the bytes counted over the pack total, 0 for an empty total.
  double GetDownloadPackProgress() const;
  float GetExtractingPercent() const;
  std::string GetDownloadedPackSizeString() const;
  // Not on Wi-Fi without the player's consent to mobile data, or paused.
  bool IsStopped() const;
  bool pauseDownloading() const { return pauseDownloading_; }
  // Takes the value at once; resuming off Wi-Fi asks "NO_WIFI_DOWNLOADING" (Yes / No).
  void setPauseDownloading(bool value);
  bool IsDownloadError() const { return packDownloadErrorCount > 0; }
  void AddDownloadPackProgressListener(DownloadPackProgressChanged listener) {
    progressChanged = std::move(listener);
  }
  void RemoveDownloadPackProgressListener() { progressChanged = nullptr; }
  void AddOnePackDownloadListener(OnOnePackFileDownloaded listener) { fileDownloaded = std::move(listener); }
  void RemoveOnePackDownloadListener() { fileDownloaded = nullptr; }
  // Stops a running pack pass and lets a new one start.
  void RestartUpatePack();
  // Does nothing: nothing of the system starts the pack download.
  void StartDownloadPackFiles() {}
  // One pass of the background pack download (a routine on this manager; start it with StartPackPass or
  // StartRoutine). A pass whose completion check fails is repeated 3 s later, three times at most.
  engine::Routine UpdatePackResources();
  // Starts a pass as the manager's pack routine.
  void StartPackPass();
  // Every pack file present with its listed digest; a differing one is deleted with its record. Saves
  // the records.
  bool AdjustPackDownloadCompletion();

  // ---- IUpdateHost ----
  void RetryUpdateOnTap() override;
  const std::vector<std::string>& NeedDownloadFiles() const override { return needDownloadFiles; }
  bool DownloadAll() const override { return downloadAll; }
  void SetDownloadAll(bool on) override { downloadAll = on; }
  std::int64_t PackVersion() const override { return packVersion; }
  void SetLocalVersion(std::int64_t version) override { localVersion = version; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;
  // SDK builds report the last server to the account server.
  void OnQuit() override;

 private:
  engine::Routine RestartRoutine();
  void ReportPackProgress(double progress) const;
  bool DownloadSave(const PackData& pack, const std::vector<std::uint8_t>& bytes, const std::string& url);
  void BeginDownloadExtract(const PackData& pack, std::vector<std::uint8_t> bytes);
  void OnPackExtracted(const std::string& name, const std::string& md5, std::int64_t size, bool matched);

  engine::Handle<Quillmore::AppSystem> appSys;
  engine::RoutineHandle updateRoutine_;
  engine::RoutineHandle packRoutine_;
  bool pauseDownloading_ = false;
};

}  // namespace Brimwick
