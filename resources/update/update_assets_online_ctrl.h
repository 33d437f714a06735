#pragma once
// UpdateAssetsOnlineCtrl: brings the data folder up to date before the scripts start. The first-run
// extraction rebuilds it from the packaged files (packlist.txt: loose files copied, ".bin" archives
// unpacked on the shared work-item pool, two at most in flight); the update fetches the content server's
// files.txt, lets the start-up driver compare it with the data folder, downloads the files that differ one
// at a time with resume and digest checks, and records every verified digest. Both show their progress on
// the start-up loading bar and end with one outcome: a finish event, the driver's failure box, or the
// driver's start with the local files.
//
// One instance per process. The driver (the game manager, IUpdateHost), reached through `host`, runs
// OnExtractResources and OnUpdateResource as routines on itself (stopping such a routine stops its run and
// drops its downloads), subscribes to onExtractFinish and onUpdateFinish, and calls
// UpdateResumingDownloadProgress every frame. Main thread only; worker notices are handed to the main
// thread before anything of this class sees them.
//
// Names from packlist.txt, files.txt and archive records are data from outside: each passes the shared
// path check before any file operation. A refused or failing file is logged, shown in a box where the
// user would otherwise not learn of it, and counted failed; it never stops the run.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/event.h"
#include "engine/routine/routine.h"
#include "foundation/services/slot.h"
#include "resources/update/local_extract_executor.h"
#include "resources/update/noti_data.h"
#include "resources/update/resuming_update_executor.h"
#include "resources/update/update_host.h"

namespace Quillmore {
class IProgressBar;
}

class UpdateAssetsOnlineCtrl {
 public:
  using UpdateFinish = engine::Event<>;

  // The controller, made on first use: the lists start empty and the current loading bar is shown anew
  // (with its percentage part) and kept as `bar`. After an engine reset the lists are empty and the next
  // call shows the bar anew.
  static UpdateAssetsOnlineCtrl& Instance();
  // How the controller reaches the start-up driver it reports to: the start-up composition installs the
  // facade's game manager. Default: no driver. Reading it does not make the instance.
  static foundation::Slot<std::function<Brimwick::IUpdateHost*()>> host;
  // The driver, or none.
  static Brimwick::IUpdateHost* Host() { return host.Get()(); }

  // Relative names of the files whose download finished in this run, verified or not, in finishing order.
  std::vector<std::string> downloadFiles;
  // Archives whose extraction job has not been recorded yet.
  std::vector<std::string> extractFiles;
  // Relative names of the files that failed in this run, each once.
  std::vector<std::string> downloadErrorFiles;
  // First-run list lines not yet handled.
  std::vector<std::string> extractLeftFiles;
  std::int32_t curSingleStreamingIndex = 0;
  std::int32_t totalSingleStreamingCount = 0;
  // Archive jobs started in the current extraction.
  std::int64_t totalExtractCount = 0;
  // Bytes this update has to download, and bytes counted as done (files found verified, plus every
  // finished download).
  std::int64_t totalSize = 0;
  std::int64_t downloadedSize = 0;
  // The loading bar shown at the run's first Instance(); used only while it is still the current bar.
  Quillmore::IProgressBar* bar = nullptr;
  UpdateFinish onExtractFinish;
  UpdateFinish onUpdateFinish;
  // The last fetched file-list text.
  std::string filesText;
  // Downloads still to run; the first is the one running.
  std::deque<std::shared_ptr<ResumingUpdateExecutor>> resumingUpdates;

  // The update routine, one run: fetches "<web_url>/files.txt?v=<stamp>" (15 s of real time at most;
  // without a reply the driver starts the game with the local files), applies the packaged split.txt,
  // compares the list, downloads what differs one file at a time and finishes: "files.txt" written (unless it
  // holds that list already) and onUpdateFinish raised when every file verified, else the driver's failure
  // box "UPDATE_MD5_ERROR". With something to download and no network, the box "NETWORK_NOT_REACHABLE" ends
  // the run and a tap on the update background starts it again. The routine lasts until the run has its
  // outcome.
  engine::Routine OnUpdateResource();
  // The first-run extraction routine: empties the data folder and the digest records with it, puts the
  // packaged config.txt in place, copies and unpacks what packlist.txt lists (a name that several entries
  // store ends with the copy of the entry that comes last in the list), waits for the archive jobs,
  // writes "extract.txt" with the pack version and raises onExtractFinish. A file the device could not
  // take (out of space, an I/O error) leaves "extract.txt" unwritten, so the next start extracts again;
  // start-up goes on. A packaged split.txt of "1" skips the copying.
  engine::Routine OnExtractResources();
  // The desktop variant of the extraction; nothing starts it. Copies the packaged files of the kinds the
  // game reads from the application's own "StreamingAssets/<platform>" folder into the data folder, one a
  // frame, those missing or differing only, then completes as the extraction does.
  engine::Routine OnCopyBundleResourcesToGamePath();
  // Per frame while a download runs: the bar shows the bytes done, the running file's received bytes
  // included.
  void UpdateResumingDownloadProgress();
  // Failure notices of the executors and the archive jobs, from any thread: handled on the main thread
  // (at once when already there) with their boxes.
  void OnUpdateChangeStatus(const Brimwick::NotiData& data);
  // The localization filter of file lists with the configuration's localization.
  static std::vector<std::string> GetLocalizationFiles(const std::vector<std::string>& files);

  // "{0}{1}" of a byte count with two decimals and a unit: above 1 MiB in MB, above 1 KiB in KB, else in B
  // (512 gives "512.00B", 1536 "1.50KB", 1048576 "1024.00KB").
  static std::string SizeText(std::int64_t size);

  // ---- Steps, in call order ----

  // Replaces the data folder's configuration with the packaged one and reloads it; a missing packaged
  // configuration shows "NO_CONFIG_VIA_MOBLIEPLATFORM", whose button quits, and leaves the file alone.
  engine::Routine ResetConfig();
  // Handles the first-run list line by line (lines that need no read within one frame), then waits for
  // the archive jobs.
  engine::Routine ExtractOneByOne();
  engine::Routine WaitForThreadExtractDone();
  // Records one finished archive job (main thread).
  void onExtractDone(const LocalExtractExecutor& finishedObject);
  // Ends the extraction.
  void onExtractComplete();
  // Builds the download queue from the driver's list and starts its first download.
  void startResumingUpdate(const std::vector<std::string>& needDownloadFiles);
  // An executor's end of work: records it, then starts the next or finishes.
  void StartResumingDownload(ResumingUpdateExecutor& workerObj);
  void onResumingWorkerObjectDone(ResumingUpdateExecutor& finishedObject);
  // The same record of a finished download; nothing calls it.
  void onWorkObjectDone(ResumingUpdateExecutor& finishedObject);
  // Ends the update with its one outcome.
  void onThreadWorkComplete();

 private:
  UpdateAssetsOnlineCtrl();
  Quillmore::IProgressBar* CurrentBar() const;
  void SetMessage(const std::string& message, bool ignore) const;
  void SetProgress(float value) const;
  void SetDownloadMessage(std::int64_t done) const;
  void RunQueue();
  void RecordFailed(const std::string& name);
  // A new extraction: a fresh order of its stores, no records ranked yet, nothing failed.
  void BeginExtractRun();
  // Records the digest of a file the extraction stored for the list entry of `rank`, unless an entry
  // of a higher rank has recorded that name; whether it did.
  bool Record(const std::string& name, const std::string& md5, std::uint64_t rank);
  // A file of the list could not be stored: its notice, and an extraction left incomplete when the device
  // was the cause.
  void StoreFailed(const std::string& name, const std::exception& error);
  // Saves the extraction's records; a failure is a failed store of the records file, so a full device
  // shows its notice and leaves the extraction incomplete.
  void SaveExtractRecords();

  // Whether this run has shown its bar.
  bool barShown_ = false;
  // The run an update routine owns; a stopped routine ends only its own run.
  std::uint64_t updateRun_ = 0;
  bool updateRunning_ = false;
  bool pumping_ = false;
  bool pumpAgain_ = false;
  // The extraction under way: the order of its stores, the list rank each recorded name came from, and
  // whether the device failed to take a file (then it is not marked complete).
  std::shared_ptr<engine::StoreOrder> extractOrder_;
  std::unordered_map<std::string, std::uint64_t> recordRanks_;
  bool extractIncomplete_ = false;
};
