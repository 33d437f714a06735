#include "resources/update/resuming_update_executor.h"

#include <filesystem>

#include "core/constants.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/thread/main_thread_queue.h"
#include "foundation/notices.h"

void ResumingUpdateExecutor::ExecuteThreadedWork() {
  std::shared_ptr<ResumingUpdateExecutor> self = weak_from_this().lock();
  if (!self) throw std::logic_error("a ResumingUpdateExecutor must be owned by a std::shared_ptr");
  workDone_ = false;
  DownloadFileMD5.reset();
  std::weak_ptr<ResumingUpdateExecutor> weak = self;
  if (!HasSafeName()) {
    engine::MainThreadQueue::Enqueue([weak] {
      if (auto executor = weak.lock()) executor->OnFileDownloaded(std::nullopt);
    });
    return;
  }
  auto file = std::make_shared<Dravon::ResumingDownloadFile>(DownloadUrl, LocalPath);
  if (FileSize > 0) file->maxLength = std::min(FileSize, Dravon::ResumingDownloadFile::MaxLength);
  file->onCompleted = [weak](std::optional<std::span<const std::uint8_t>> bytes) {
    if (auto executor = weak.lock()) executor->OnFileDownloaded(bytes);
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

void ResumingUpdateExecutor::OnFileDownloaded(std::optional<std::span<const std::uint8_t>> fileBytes) {
  if (fileBytes && !fileBytes->empty()) {
    std::filesystem::create_directories(std::filesystem::path(LocalPath).parent_path());
    if (LocalPath.ends_with(".ab")) {
      BeginDecompressExtract(LocalPath, *fileBytes);
    } else {
      StorePlainFile(*fileBytes);
    }
    download.reset();
    WorkDone();
    return;
  }
  const std::exception_ptr failure = download ? download->failure : nullptr;
  Raise(Brimwick::NotiConst::UPDATE_FAILED,
        WithDiskFull(Brimwick::Notices::Tip("UPDATE_FAILED") + FileName, failure),
        engine::ErrorCodeOf(failure));
  download.reset();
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
  workDone_ = true;
  if (!OnWorkDone) return;
  try {
    OnWorkDone(*this);
  } catch (const std::exception& e) {
    engine::Log::Exception("Work-done receiver of {}: {}", FileName, e.what());
  }
}
