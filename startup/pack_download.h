#pragma once
// BackgroundPackDownload: the pack files that the packaged files.txt marks as type 1 are not needed to
// start the game and are fetched while it runs. This class keeps the pack list (read from the packaged
// files.txt, kept in step with the server's list by the foreground update's comparison), the file-status
// rule and download-list builder the update uses, and the pass that fetches, unwraps (on the shared
// work-item pool) and verifies pack files, with its pause, Wi-Fi and order rules, up to three repeated
// passes, and the progress queries and listeners the scripts use through the game manager.
//
// The game manager owns it and hosts its routines; nothing of the system starts a pass by itself. Main
// thread only, except the unwrap, write and digest of ".ab" pack files on the pool, whose results come back
// through the main-thread dispatch queue.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine.h"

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

class BackgroundPackDownload : public std::enable_shared_from_this<BackgroundPackDownload> {
 public:
  using DownloadPackProgressChanged = std::function<void(double progress)>;
  using OnOnePackFileDownloaded = std::function<void(const std::string& fileName)>;

  // Passes run as routines of `host` and end with it.
  explicit BackgroundPackDownload(engine::Component& host);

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
  // No pause between download orders.
  bool unlimited = false;
  // Fetch pack files in the foreground too (split.txt).
  bool downloadAll = false;
  std::int32_t packDownloadErrorCount = 0;
  DownloadPackProgressChanged progressChanged;
  OnOnePackFileDownloaded fileDownloaded;
  // The answers to the mobile-data question.
  std::function<void()> MessageBoxYes;
  std::function<void()> MessageBoxNo;

  // Reads the packaged "files.txt" and collects its type-1 lines as the pack list, in download order. A
  // request error is logged and leaves the list empty; a line that cannot be parsed is logged and skipped.
  engine::Routine ReadPackageList();
  // "{0}{1}": the size with two decimals and B, KB or MB (see UpdateAssetsOnlineCtrl::SizeText).
  static std::string GetSizeString(std::int64_t size);
  // Stores the digest under the name's record key; saves the records when `isSave`.
  static void SetMd5(const std::string& name, const std::string& realMd5, bool isSave);
  // 0 (up to date, or type 3: never downloaded), 1 (fetch now) or 3 (a pack file left for the
  // background) for the local file of a files.txt line. A present file without a record gets its
  // computed digest recorded. engine::FormatError for a fourth field without a type number.
  int GetFileStatus(const std::string& file, std::string_view line);
  // Builds needDownloadFiles (the lines of status 1, in order; a line whose name would leave the data
  // folder or that cannot be classified counts as one to fetch, so the update reports it) and keeps the
  // pack list in step with the server's list; returns the bytes of the lines to fetch now.
  std::int64_t GetTotalDownloadSize(const std::vector<std::string>& files);
  bool IsAllPackResourcesDownloaded() const { return needDownloadPackFiles.Empty(); }
  // 1 once finished; else the bytes counted over the pack total, 0 for an empty total.
  double GetDownloadPackProgress() const;
  float GetExtractingPercent() const;
  std::string GetDownloadedPackSizeString() const;
  // Not on Wi-Fi without the player's consent to mobile data, or paused.
  bool IsStopped() const;
  bool pauseDownloading() const { return pauseDownloading_; }
  // Takes the value at once; resuming off Wi-Fi asks "NO_WIFI_DOWNLOADING" (Yes / No) through the notices.
  void setPauseDownloading(bool value);
  bool IsDownloadError() const { return packDownloadErrorCount > 0; }
  void AddDownloadPackProgressListener(DownloadPackProgressChanged listener) {
    progressChanged = std::move(listener);
  }
  void RemoveDownloadPackProgressListener() { progressChanged = nullptr; }
  void AddOnePackDownloadListener(OnOnePackFileDownloaded listener) { fileDownloaded = std::move(listener); }
  void RemoveOnePackDownloadListener() { fileDownloaded = nullptr; }
  // Stops a running pass and lets a new one start.
  void RestartUpatePack();
  // The host's routines were all stopped (the scripts' restart): the progress listener goes and a new
  // pass may start.
  void OnHostRoutinesStopped();
  // One pass (a routine of the host; StartPackPass starts it). A pass whose completion check fails is
  // repeated 3 s later, three times at most.
  engine::Routine UpdatePackResources();
  // Starts a pass as the host's pack routine.
  void StartPackPass();
  // Every pack file present with its listed digest; a differing one is deleted with its record. Saves
  // the records.
  bool AdjustPackDownloadCompletion();

 private:
  void ReportPackProgress(double progress) const;
  bool DownloadSave(const PackData& pack, const std::vector<std::uint8_t>& bytes, const std::string& url);
  void BeginDownloadExtract(const PackData& pack, std::vector<std::uint8_t> bytes);
  void OnPackExtracted(const std::string& name, const std::string& md5, std::int64_t size, bool matched);

  engine::Handle<engine::Component> host_;
  engine::RoutineHandle packRoutine_;
  bool pauseDownloading_ = false;
};

}  // namespace Brimwick
