/*
 * Takes one listed file from download to its final place. ExecuteThreadedWork wires the download's
 * handlers to OnFileDownloaded and OnDownloadCancelled; an ".ab" file takes a further hop through
 * a pool worker to OnUnwrapped. Digest and notices are settled and the download released before
 * WorkDone, because its receiver reads the result and may start the next file.
 */
#include "resources/update/resuming_update_executor.h"

#include <filesystem>

#include "core/constants.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/thread/main_thread_queue.h"
#include "engine/thread/work_item_pool.h"
#include "foundation/services/notices.h"
#include "resources/update/zstd_frame.h"

void ResumingUpdateExecutor::ExecuteThreadedWork() {
  std::shared_ptr<ResumingUpdateExecutor> self = weak_from_this().lock();
  if (!self) throw std::logic_error("a ResumingUpdateExecutor must be owned by a std::shared_ptr");
  workDone_ = false;
  DownloadFileMD5.reset();
  std::weak_ptr<ResumingUpdateExecutor> weak = self;
  if (!HasSafeName()) {
    engine::MainThreadQueue::Enqueue([weak] {
      if (auto executor = weak.lock()) executor->OnFileDownloaded(nullptr);
    });
    return;
  }
  auto file = std::make_shared<Dravon::ResumingDownloadFile>(DownloadUrl, LocalPath);
  // A listed size of 500 caps the transfer at 500 bytes; 0 or less keeps the default cap, and a
  // size beyond MaxLength is cut to it.
  if (FileSize > 0) file->maxLength = std::min(FileSize, Dravon::ResumingDownloadFile::MaxLength);
  // The executor owns the download, which owns these handlers, so a strong capture would form a
  // cycle keeping both alive until the download is reset.
  file->onCompleted = [weak](const Dravon::CompletedFile* completed) {
    if (auto executor = weak.lock()) executor->OnFileDownloaded(completed);
  };
  auto cancelled = [weak](std::exception_ptr error) {
    if (auto executor = weak.lock()) executor->OnDownloadCancelled(std::move(error));
  };
  file->onCancelled = cancelled;
  file->onGetFileWriteException = cancelled;
  download = file;
  file->StartDownload();
}

std::int64_t ResumingUpdateExecutor::GetCurrentDownloadSize() const {
  return download ? download->GetCurrentDownloadSize() : 0;
}

void ResumingUpdateExecutor::OnFileDownloaded(const Dravon::CompletedFile* file) {
  if (file && file->length > 0) {
    std::filesystem::create_directories(std::filesystem::path(LocalPath).parent_path());
    if (!LocalPath.ends_with(".ab")) {
      StorePlainFile(file->path, file->md5);
      // Reached only when the store did not throw. After a throw the download stays set, so the
      // fileless callback that follows can still read its failure.
      download.reset();
      WorkDone();
      return;
    }
    // Unwrapping streams on the pool; the work is done when its answer is back on the main thread.
    std::weak_ptr<ResumingUpdateExecutor> weak = weak_from_this();
    // The job carries copies of its strings, so the unwrap can finish after the executor is gone.
    engine::WorkItemPool::QueueShared(
        [weak, source = file->path, target = LocalPath, listed = SrcMD5](const engine::CancelToken& cancel) {
          std::optional<std::string> md5;
          std::string error;
          std::error_code cause;
          bool keepSource = false;
          try {
            md5 = Brimwick::UnwrapFileToFile(source, target, listed, nullptr, cancel).md5;
          } catch (const engine::CancelledError&) {
            // The run ended: the download stays whole for the next run to unwrap.
            return;
          } catch (const std::exception& e) {
            error = e.what();
            cause = engine::ErrorCodeOf(e);
            // A full device is no fault of the download: the next run unwraps it again without fetching it.
            keepSource = Brimwick::IsDiskFull(cause);
          }
          // Only now, with the checked file in place (or the download proved unusable), does it go.
          if (!keepSource) {
            std::error_code ec;
            std::filesystem::remove(source, ec);
          }
          engine::MainThreadQueue::Enqueue([weak, md5 = std::move(md5), error = std::move(error), cause] {
            if (auto executor = weak.lock()) executor->OnUnwrapped(md5, error, cause);
          });
        });
    return;
  }
  // Null for a refused name, which made no download. Read before the reset below, which may
  // destroy the object holding it.
  const std::exception_ptr failure = download ? download->failure : nullptr;
  Raise(Brimwick::NotiConst::UPDATE_FAILED,
        WithDiskFull(Brimwick::Notices::Tip("UPDATE_FAILED") + FileName, failure),
        engine::ErrorCodeOf(failure));
  download.reset();
  WorkDone();
}

void ResumingUpdateExecutor::OnUnwrapped(std::optional<std::string> md5, const std::string& error,
                                         std::error_code cause) {
  download.reset();
  if (!md5) {
    DownloadFileMD5.reset();
    Raise(Brimwick::NotiConst::DOWNLOAD_EXTRACT_FAILED, error, cause);
  } else {
    if (*md5 != SrcMD5)
      engine::Log::Warning("{} unwraps to the digest {} instead of {}; the stored file stays", FileName, *md5,
                           SrcMD5);
    // A mismatching digest is kept too: the update controller compares it with SrcMD5 and records
    // the file as failed.
    DownloadFileMD5 = std::move(md5);
  }
  WorkDone();
}

void ResumingUpdateExecutor::OnDownloadCancelled(std::exception_ptr e) {
  Raise(Brimwick::NotiConst::UPDATE_CANCELLED, WithDiskFull(Brimwick::Notices::Tip("UPDATE_CANCELLED"), e),
        engine::ErrorCodeOf(e));
  download.reset();
  WorkDone();
}

void ResumingUpdateExecutor::WorkDone() {
  if (workDone_) return;
  // Set before the receiver runs, so a nested call returns at the check above.
  workDone_ = true;
  if (!OnWorkDone) return;
  try {
    // The receiver may drop its reference to this executor; the handlers leading here hold a
    // locked one, which keeps FileName valid for the catch.
    OnWorkDone(*this);
  } catch (const std::exception& e) {
    engine::Log::Exception("Work-done receiver of {}: {}", FileName, e.what());
  }
}
