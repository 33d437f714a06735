#pragma once
// ResumingUpdateExecutor: one line of the update list turned into one verified file in the data folder. It
// runs a ResumingDownloadFile for the URL, unwraps ".ab" files, checks the MD5 of what it stores, writes
// the file and reports failures as notices and the end of its work to the update controller. Everything
// runs on the main thread.
//
// Own it in a std::shared_ptr: the download's outcome reaches it through a weak reference, so an executor
// dropped by its owner simply never hears of it.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "resources/update/resuming_download_file.h"
#include "resources/update/update_executor_base.h"

class ResumingUpdateExecutor : public UpdateExecutorBase,
                               public std::enable_shared_from_this<ResumingUpdateExecutor> {
 public:
  // The end of the work, success or not: exactly once per ExecuteThreadedWork. The executor may be
  // dropped from inside it.
  std::function<void(ResumingUpdateExecutor&)> OnWorkDone;
  // The running download, or none.
  std::shared_ptr<Dravon::ResumingDownloadFile> download;

  // Main thread: starts the download of DownloadUrl to LocalPath, its length bounded by FileSize when that
  // is above 0. A FileName refused by the shared path check touches no file and sends no request: it
  // ends at the next frame as "UpdateFailed". A download that is complete already ends before this
  // returns.
  void ExecuteThreadedWork() override;
  // Sets isAborted; a running download goes on.
  void AbortThreadedWork() override { UpdateExecutorBase::AbortThreadedWork(); }
  // The download's current size, or 0 without a download.
  std::int64_t GetCurrentDownloadSize() const;

  // The download's completion. With bytes: ".ab" targets are unwrapped (see BeginDecompressExtract), the
  // rest are checked and written; a digest other than SrcMD5 throws (the download then reports its
  // failure, which comes back here without bytes). Without bytes, or with none: "UpdateFailed" (FileName,
  // tip "UPDATE_FAILED" + FileName). Then the work is done.
  void OnFileDownloaded(std::optional<std::span<const std::uint8_t>> fileBytes);
  // The download gave up or could not write: "UpdateCancelled" (FileName, tip "UPDATE_CANCELLED"); then
  // the work is done. A full device adds "：" and the tip "DISK_FULL" to the notice's text (so does a
  // bytes-less completion caused by one).
  void OnDownloadCancelled(std::exception_ptr e);

 private:
  void WorkDone();
  bool workDone_ = false;
};
