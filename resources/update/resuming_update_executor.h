#pragma once
// ResumingUpdateExecutor: one line of the update list turned into one verified file in the data folder. It
// runs a ResumingDownloadFile for the URL, unwraps ".ab" files (streaming, on the shared work-item pool),
// checks the MD5 of what it stores, puts the file in place and reports failures as notices and the end of
// its work to the update controller. Its callbacks run on the main thread. The temporary download is
// removed only once the checked file is under its final name (or the download proved wrong), so a kill at
// any instant loses nothing that arrived.
//
// Own it in a std::shared_ptr: the download's outcome reaches it through a weak reference, so an executor
// dropped by its owner simply never hears of it.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>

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
  // ends at the next frame as "UpdateFailed". The work ends at a later frame, never before this returns.
  void ExecuteThreadedWork() override;
  // Sets isAborted; a running download goes on.
  void AbortThreadedWork() override { UpdateExecutorBase::AbortThreadedWork(); }
  // The download's current size, or 0 without a download.
  std::int64_t GetCurrentDownloadSize() const;

  // The download's completion. With a non-empty file: an ".ab" target is unwrapped from it on the pool
  // into "<LocalPath>.new" while digested, and replaces LocalPath only when its digest is SrcMD5
  // (DownloadFileMD5 is that digest; a frame that cannot be unwrapped raises "DownloadExtractFailed" and
  // leaves it unset); the temporary file goes then, unless the device was full. An unwrap that the end
  // of the run (an engine reset) cancels leaves LocalPath and the temporary file as they were and reports
  // nothing. Any other target is
  // checked by the file's digest and, matching, the file itself takes LocalPath's place; a digest other
  // than SrcMD5 removes it and throws (the download then reports its failure, which comes back here
  // without a file). Without a file, or an empty one: "UpdateFailed" (FileName, tip "UPDATE_FAILED" +
  // FileName). Then the work is done.
  void OnFileDownloaded(const Dravon::CompletedFile* file);
  // The download gave up or could not write: "UpdateCancelled" (FileName, tip "UPDATE_CANCELLED"); then
  // the work is done. A full device adds "：" and the tip "DISK_FULL" to the notice's text (so does a
  // bytes-less completion caused by one).
  void OnDownloadCancelled(std::exception_ptr e);

 private:
  void WorkDone();
  void OnUnwrapped(std::optional<std::string> md5, const std::string& error, std::error_code cause);
  bool workDone_ = false;
};
