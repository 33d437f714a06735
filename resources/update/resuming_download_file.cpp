#include "resources/update/resuming_download_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/thread/main_thread_queue.h"
#include "resources/download/contract/events.h"
#include "resources/download/download/resuming_download.h"
#include "resources/download/download_builder/simple_download_builder.h"
#include "resources/download/observer/download_progress_monitor.h"
#include "resources/download/observer/download_speed_monitor.h"
#include "resources/download/observer/download_to_file_saver.h"
#include "resources/download/utils/download_checker.h"
#include "resources/download/utils/simple_web_request_builder.h"

namespace Dravon {
namespace {

namespace Business = Vellor::Downloader::Business;
namespace Events = Business::Contract::Events;

std::mutex& SettingsMutex() {
  static std::mutex mutex;
  return mutex;
}

ResumingDownloadSettings& CurrentSettings() {
  static ResumingDownloadSettings settings;
  // Settings a run changed go with the run.
  static const bool resetRegistered =
      (engine::Engine::AddResetListener(&ResumingDownloadSettings::Reset), true);
  (void)resetRegistered;
  return settings;
}

[[noreturn]] void ThrowIo(const std::string& what, const std::string& path, int error) {
  throw engine::IoError(fmt::format("Cannot {} {}: {}", what, path, std::strerror(error)),
                        std::error_code(error, std::generic_category()));
}

// Opens the file for writing, creating it empty when missing, and gives its length.
std::int64_t TouchLength(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) ThrowIo("open", path, errno);
  struct stat info {};
  const int result = ::fstat(fd, &info);
  const int error = errno;
  ::close(fd);
  if (result != 0) ThrowIo("read the length of", path, error);
  return static_cast<std::int64_t>(info.st_size);
}

void RemoveFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) engine::Log::Warning("Cannot delete {}: {}", path, ec.message());
}

// The whole file, which must not be longer than `limit` bytes.
std::vector<std::uint8_t> ReadAll(const std::string& path, std::int64_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowIo("open", path, errno);
  std::vector<std::uint8_t> bytes;
  try {
    struct stat info {};
    if (::fstat(fd, &info) != 0) ThrowIo("read the length of", path, errno);
    if (info.st_size > limit) {
      throw engine::IoError(fmt::format("{} holds {} bytes, more than the {} expected", path,
                                        static_cast<std::int64_t>(info.st_size), limit));
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ThrowIo("read", path, errno);
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return bytes;
}

}  // namespace

ResumingDownloadSettings ResumingDownloadSettings::Get() {
  std::lock_guard lock(SettingsMutex());
  return CurrentSettings();
}

void ResumingDownloadSettings::Set(const ResumingDownloadSettings& settings) {
  std::lock_guard lock(SettingsMutex());
  CurrentSettings() = settings;
}

void ResumingDownloadSettings::Reset() {
  Set(ResumingDownloadSettings{});
}

ResumingDownloadFile::ResumingDownloadFile(std::string downloadUrl_, std::string savePath)
    : downloadUrl(std::move(downloadUrl_)), localPath(fmt::format("{0}.tmp", savePath)) {}

ResumingDownloadFile::~ResumingDownloadFile() {
  try {
    DisposeTransfer();
  } catch (const std::exception& e) {
    engine::Log::Exception("Stopping the download of {}: {}", downloadUrl, e.what());
  }
}

bool ResumingDownloadFile::Claim() {
  return !claimed_.exchange(true);
}

void ResumingDownloadFile::StartDownload() {
  std::shared_ptr<ResumingDownloadFile> self = weak_from_this().lock();
  if (!self) throw std::logic_error("a ResumingDownloadFile must be owned by a std::shared_ptr");
  if (started_) {
    engine::Log::Warning("The download of {} was started already", downloadUrl);
    return;
  }
  started_ = true;
  engine::Log::Info("start download: {0}", downloadUrl);

  const std::int64_t limit = std::min(maxLength, MaxLength);
  std::int64_t length = 0;
  try {
    std::filesystem::create_directories(std::filesystem::path(localPath).parent_path());
    length = TouchLength(localPath);
    totalLength = Business::Utils::SimpleWebRequestBuilder().GetFileLength(downloadUrl);
    if (totalLength > limit) {
      throw engine::IoError(
          fmt::format("{} has {} bytes, more than the {} allowed for it", downloadUrl, totalLength, limit));
    }
    const std::int64_t expected = totalLength >= 0 ? totalLength : limit;
    if (length > expected) {
      // Not a part of this file: an older version or a server that sent too much.
      RemoveFile(localPath);
      throw engine::IoError(fmt::format("{} held {} bytes, more than the {} of the file; deleted", localPath,
                                        length, expected));
    }
    if (length >= totalLength) {
      Claim();
      Complete();
      return;
    }
    StartTransfer(length);
  } catch (...) {
    std::exception_ptr error = std::current_exception();
    Claim();
    DisposeTransfer();
    engine::MainThreadQueue::Enqueue([self, error] { self->Fail(error); });
  }
}

void ResumingDownloadFile::StartTransfer(std::int64_t offset) {
  using namespace Business;
  const ResumingDownloadSettings settings = ResumingDownloadSettings::Get();
  auto builder = std::make_shared<DownloadBuilder::SimpleDownloadBuilder>(
      std::make_shared<Utils::SimpleWebRequestBuilder>(), std::make_shared<Utils::DownloadChecker>());
  downloader = std::make_shared<Download::ResumingDownload>(
      downloadUrl, settings.bufferSize, offset, std::nullopt, settings.timeForHeartbeat, settings.timeToRetry,
      settings.maxRetries, builder);
  std::weak_ptr<ResumingDownloadFile> weak = weak_from_this();

  // Ahead of the file saver, so a block past the file's length is caught before it could be written.
  const std::int64_t bound = totalLength;
  downloader->DataReceived().Subscribe([weak, bound](const Events::DownloadDataReceivedEventArgs& a) {
    if (a.Offset + a.Count <= bound) return;
    if (auto self = weak.lock()) {
      self->Report(
          Outcome::TooLong,
          std::make_exception_ptr(engine::IoError(fmt::format(
              "{} sends more than its {} bytes; the download is given up", self->downloadUrl, bound))));
    }
  });

  speedMonitor = std::make_shared<Observer::DownloadSpeedMonitor>(128);
  speedMonitor->Attach(downloader);
  progressMonitor = std::make_shared<Observer::DownloadProgressMonitor>();
  progressMonitor->Attach(downloader);
  auto saver = std::make_shared<FileSaver>(localPath, [weak](std::exception_ptr error) {
    if (auto self = weak.lock()) self->Report(Outcome::WriteError, std::move(error));
  });
  {
    std::lock_guard lock(saverMutex_);
    fileSaver = saver;
  }
  saver->Attach(downloader);
  saver.reset();

  downloader->DownloadCompleted().Subscribe([weak](const Events::DownloadEventArgs& a) {
    if (auto self = weak.lock()) {
      if (a.Download) a.Download->DetachAllHandlers();
      self->Report(Outcome::Completed, nullptr);
    }
  });
  downloader->DownloadCancelled().Subscribe([weak](const Events::DownloadCancelledEventArgs& a) {
    if (auto self = weak.lock()) self->Report(Outcome::Cancelled, a.Exception);
  });
  downloader->Start();
}

void ResumingDownloadFile::Report(Outcome outcome, std::exception_ptr error) {
  if (!Claim()) return;
  if (outcome != Outcome::Completed) StopWriting();
  std::shared_ptr<ResumingDownloadFile> self = shared_from_this();
  engine::MainThreadQueue::Run([self = std::move(self), outcome, error] {
    switch (outcome) {
      case Outcome::Completed:
        self->Complete();
        return;
      case Outcome::TooLong:
        RemoveFile(self->localPath);
        self->Fail(error);
        return;
      case Outcome::Cancelled:
      case Outcome::WriteError: {
        const ErrorHandler& handler =
            outcome == Outcome::Cancelled ? self->onCancelled : self->onGetFileWriteException;
        try {
          if (handler) handler(error);
        } catch (const std::exception& e) {
          engine::Log::Exception("{}: handler of the download's end: {}", self->downloadUrl, e.what());
        }
        engine::Log::Error("{} {}: {}", outcome == Outcome::Cancelled ? "download cancelled" : "write error",
                           self->downloadUrl, Events::ErrorMessage(error));
        self->DisposeTransfer();
        return;
      }
    }
  });
}

void ResumingDownloadFile::Complete() {
  try {
    engine::Log::Info("download success");
    const std::int64_t expected = totalLength >= 0 ? totalLength : std::min(maxLength, MaxLength);
    std::vector<std::uint8_t> bytes;
    try {
      bytes = ReadAll(localPath, expected);
    } catch (...) {
      RemoveFile(localPath);
      throw;
    }
    RemoveFile(localPath);
    if (onCompleted) onCompleted(std::span<const std::uint8_t>(bytes));
    DisposeTransfer();
  } catch (...) {
    Fail(std::current_exception());
  }
}

void ResumingDownloadFile::Fail(std::exception_ptr error) {
  failure = error;
  engine::Log::Error("download failed {}: {}", downloadUrl, Events::ErrorMessage(error));
  try {
    if (onCompleted) onCompleted(std::nullopt);
  } catch (const std::exception& e) {
    engine::Log::Exception("{}: receiver of the failed download: {}", downloadUrl, e.what());
  }
  DisposeTransfer();
}

void ResumingDownloadFile::StopWriting() {
  std::shared_ptr<FileSaver> saver;
  {
    std::lock_guard lock(saverMutex_);
    saver = std::move(fileSaver);
  }
  if (saver) saver->Dispose();
}

void ResumingDownloadFile::DisposeTransfer() {
  if (downloader) {
    downloader->DetachAllHandlers();
    downloader->Dispose();
  }
  StopWriting();
  if (speedMonitor) speedMonitor->Dispose();
  if (progressMonitor) progressMonitor->Dispose();
  downloader.reset();
  speedMonitor.reset();
  progressMonitor.reset();
}

std::int64_t ResumingDownloadFile::GetCurrentDownloadSize() const {
  if (!downloader || !progressMonitor) return 0;
  const std::int64_t done = progressMonitor->GetCurrentProgressInBytes(downloader.get());
  return std::clamp<std::int64_t>(done, 0, std::max<std::int64_t>(totalLength, 0));
}

}  // namespace Dravon
