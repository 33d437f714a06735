#include "resources/update/resuming_download_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "engine/thread/main_thread_queue.h"
#include "engine/thread/work_item_pool.h"
#include "foundation/crypto/md5.h"
#include "foundation/crypto/md5_context.h"
#include "foundation/paths/util.h"
#include "resources/download/builder/simple_download_builder.h"
#include "resources/download/contract/events.h"
#include "resources/download/observer/download_observer_group.h"
#include "resources/download/observer/download_progress_monitor.h"
#include "resources/download/observer/download_speed_monitor.h"
#include "resources/download/observer/download_to_file_saver.h"
#include "resources/download/transfer/resuming_download.h"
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

// The length of the file, 0 when there is none.
std::int64_t LengthOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return 0;
    ThrowIo("read the length of", path, errno);
  }
  return static_cast<std::int64_t>(info.st_size);
}

// Feeds the first `length` bytes of the file to `context`, in pieces.
void HashPrefix(const std::string& path, std::int64_t length, foundation::Md5Context& context,
                const engine::CancelToken& cancel) {
  if (length <= 0) return;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowIo("open", path, errno);
  constexpr std::size_t kPiece = 256 << 10;
  auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kPiece);
  std::int64_t left = length;
  try {
    while (left > 0) {
      cancel.ThrowIfCancelled();
      const ssize_t n =
          ::read(fd, buffer.get(), static_cast<std::size_t>(std::min<std::int64_t>(left, kPiece)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ThrowIo("read", path, errno);
      if (n == 0) throw engine::IoError(fmt::format("{} ended before its {} bytes", path, length));
      context.Update({buffer.get(), static_cast<std::size_t>(n)});
      left -= n;
    }
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

void RemoveFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) engine::Log::Warning("Cannot delete {}: {}", path, ec.message());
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

// The MD5 of the temporary file as it grows: the bytes up to `hashed`, fed in order. MD5 is slower than a
// local transfer, so the reading thread gathers the bytes in blocks that a worker of the digest's own
// hashes while the next ones arrive; at most kInFlight blocks wait, so memory stays a few blocks whatever
// the file's size. Not the shared pool: a running transfer holds both its workers (its watchdog and its
// reading pass), so a block queued there would run only after the transfer, and a reader waiting for it
// never. The digest's worker waits for nothing, and ends with Close.
struct ResumingDownloadFile::Digest : std::enable_shared_from_this<ResumingDownloadFile::Digest> {
  static constexpr std::size_t kBlock = 256 << 10;
  static constexpr int kInFlight = 4;

  // Touched by the worker while blocks are in flight, else by the caller.
  foundation::Md5Context context;
  // The caller's (the length query's job, then the transfer's reading thread, then the completion).
  std::int64_t hashed = 0;
  // False once a piece came out of order; the completion then hashes the file itself.
  bool inOrder = true;
  std::vector<std::uint8_t> block;

  ~Digest() {
    // The last owner may be a block's job on the worker itself: the pool goes without waiting.
    if (pool_) pool_->Dispose();
  }

  void Add(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    if (!inOrder) return;
    if (offset != hashed) {
      if (offset != 0) {
        inOrder = false;
        return;
      }
      // The server sent the file anew from its first byte: so is the file written.
      Drain();
      block.clear();
      context.Begin();
      hashed = 0;
    }
    hashed += static_cast<std::int64_t>(bytes.size());
    while (!bytes.empty()) {
      if (block.capacity() < kBlock) block.reserve(kBlock);
      const std::size_t take = std::min(bytes.size(), kBlock - block.size());
      block.insert(block.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
      bytes = bytes.subspan(take);
      if (block.size() == kBlock) Send();
    }
  }
  // The digest of the first `length` bytes, or empty when they did not all come in order. Ends the worker.
  std::string Finish(std::int64_t length) {
    if (!inOrder || hashed != length) {
      Close();
      return {};
    }
    inOrder = false;  // finished once
    if (!block.empty()) Send();
    Drain();
    Close();
    return Quillmore::MD5::ToString(context.Finish());
  }
  // Any thread but the worker: waits for the blocks in flight and ends the worker; later blocks are
  // hashed by the caller of Add.
  void Close() {
    std::shared_ptr<engine::WorkItemPool> pool;
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
      pool = std::move(pool_);
    }
    if (!pool) return;
    pool->Dispose();
    pool->WaitForIdle(std::chrono::seconds(60));
  }

 private:
  // Hands the block to the worker, once fewer than kInFlight wait there.
  void Send() {
    std::shared_ptr<engine::WorkItemPool> pool;
    std::vector<std::uint8_t> next;
    {
      std::unique_lock lock(mutex_);
      done_.wait(lock, [&] { return inFlight_ < (closed_ ? 1 : kInFlight); });
      if (!closed_) {
        if (!pool_) {
          pool_ = std::make_shared<engine::WorkItemPool>(
              engine::WorkItemPool::Options{.maxWorkers = 1, .idleTimeout = std::chrono::seconds(10)});
        }
        pool = pool_;
        ++inFlight_;
        if (!spare_.empty()) {
          next = std::move(spare_.back());
          spare_.pop_back();
        }
      }
    }
    if (!pool) {
      // Closed: the blocks before this one are hashed, so this one follows them here.
      context.Update(block);
      block.clear();
      return;
    }
    auto job = [self = shared_from_this(), bytes = std::make_shared<std::vector<std::uint8_t>>(
                                               std::move(block))] { self->Hash(*bytes); };
    block = std::move(next);
    if (!pool->Queue(job)) {
      // Closed meanwhile: this block follows the ones before it here.
      {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return inFlight_ == 1; });
      }
      job();
    }
  }
  // On the worker: hashes one block and gives its storage back.
  void Hash(std::vector<std::uint8_t>& bytes) {
    context.Update(bytes);
    bytes.clear();
    std::lock_guard lock(mutex_);
    --inFlight_;
    spare_.push_back(std::move(bytes));
    done_.notify_all();
  }
  // Waits until every block sent is hashed.
  void Drain() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return inFlight_ == 0; });
  }

  std::mutex mutex_;
  std::condition_variable done_;
  // Guarded by mutex_.
  std::shared_ptr<engine::WorkItemPool> pool_;
  bool closed_ = false;
  int inFlight_ = 0;
  std::vector<std::vector<std::uint8_t>> spare_;  // emptied blocks
};

void ResumingDownloadFile::StartDownload() {
  std::shared_ptr<ResumingDownloadFile> self = weak_from_this().lock();
  if (!self) throw std::logic_error("a ResumingDownloadFile must be owned by a std::shared_ptr");
  if (started_) {
    engine::Log::Warning("The download of {} was started already", downloadUrl);
    return;
  }
  started_ = true;
  engine::Log::Info("start download: {0}", downloadUrl);

  std::int64_t length = 0;
  try {
    length = LengthOf(localPath);
  } catch (...) {
    std::exception_ptr error = std::current_exception();
    Claim();
    engine::MainThreadQueue::Enqueue([self, error] { self->Fail(error); });
    return;
  }
  auto digest = std::make_shared<Digest>();
  digest_ = digest;
  auto query = Business::Utils::SimpleWebRequestBuilder().CreateRequest(downloadUrl, std::nullopt);
  query->SetMethod("HEAD");
  {
    std::lock_guard lock(saverMutex_);
    lengthQuery_ = query;
  }
  std::weak_ptr<ResumingDownloadFile> weak = self;
  // The query and the prefix's digest run on the pool; their answer comes back to the main thread.
  engine::WorkItemPool::QueueShared(
      [weak, query, digest, path = localPath, length](const engine::CancelToken& cancel) {
        std::int64_t total = -1;
        std::exception_ptr error;
        try {
          total = query->GetResponse()->ContentLength();
          digest->context.Begin();
          if (length <= total || total < 0) {
            HashPrefix(path, length, digest->context, cancel);
            digest->hashed = length;
          }
        } catch (...) {
          error = std::current_exception();
        }
        engine::MainThreadQueue::Enqueue([weak, length, total, error] {
          if (auto file = weak.lock()) file->OnLength(length, total, error);
        });
      });
}

void ResumingDownloadFile::OnLength(std::int64_t length, std::int64_t total, std::exception_ptr error) {
  {
    std::lock_guard lock(saverMutex_);
    lengthQuery_.reset();
  }
  if (claimed_) return;  // disposed meanwhile
  const std::int64_t limit = std::min(maxLength, MaxLength);
  try {
    if (error) std::rethrow_exception(error);
    totalLength = total;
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
      Complete(digest_->Finish(length));
      return;
    }
    std::filesystem::create_directories(std::filesystem::path(localPath).parent_path());
    StartTransfer(length);
  } catch (...) {
    Claim();
    DisposeTransfer();
    Fail(std::current_exception());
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

  // Ahead of the file saver, so a block past the file's length is caught before it could be written; the
  // digest follows the bytes as they arrive.
  const std::int64_t bound = totalLength;
  std::shared_ptr<Digest> digest = digest_;
  downloader->DataReceived().Subscribe([weak, bound, digest](const Events::DownloadDataReceivedEventArgs& a) {
    if (a.Offset + a.Count <= bound) {
      digest->Add(a.Offset, a.Data.first(static_cast<std::size_t>(std::max(0, a.Count))));
      return;
    }
    if (auto self = weak.lock()) {
      self->Report(
          Outcome::TooLong,
          std::make_exception_ptr(engine::IoError(fmt::format(
              "{} sends more than its {} bytes; the download is given up", self->downloadUrl, bound))));
    }
  });

  speedMonitor = std::make_shared<Observer::DownloadSpeedMonitor>(128);
  progressMonitor = std::make_shared<Observer::DownloadProgressMonitor>();
  auto saver = std::make_shared<FileSaver>(localPath, [weak](std::exception_ptr error) {
    if (auto self = weak.lock()) self->Report(Outcome::WriteError, std::move(error));
  });
  {
    std::lock_guard lock(saverMutex_);
    fileSaver = saver;
  }
  observers_ = std::make_shared<Observer::DownloadObserverGroup>(
      std::vector<std::shared_ptr<Observer::AbstractDownloadObserver>>{speedMonitor, progressMonitor, saver});
  saver.reset();
  observers_->Attach(downloader);

  // After the saver: it has written its last bytes and closed the file when this runs.
  downloader->DownloadCompleted().Subscribe([weak, digest, bound](const Events::DownloadEventArgs& a) {
    if (auto self = weak.lock()) {
      if (a.Download) a.Download->DetachAllHandlers();
      self->Report(Outcome::Completed, nullptr, digest->Finish(bound));
    }
  });
  downloader->DownloadCancelled().Subscribe([weak](const Events::DownloadCancelledEventArgs& a) {
    if (auto self = weak.lock()) self->Report(Outcome::Cancelled, a.Exception);
  });
  downloader->Start();
}

void ResumingDownloadFile::Report(Outcome outcome, std::exception_ptr error, std::string md5) {
  if (!Claim()) return;
  if (outcome != Outcome::Completed) StopWriting();
  std::shared_ptr<ResumingDownloadFile> self = shared_from_this();
  engine::MainThreadQueue::Run([self = std::move(self), outcome, error, md5 = std::move(md5)]() mutable {
    switch (outcome) {
      case Outcome::Completed:
        self->Complete(std::move(md5));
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

void ResumingDownloadFile::Complete(std::string md5) {
  try {
    engine::Log::Info("download success");
    // The saver's last bytes are in the file before it is judged.
    StopWriting();
    CompletedFile file;
    file.path = localPath;
    file.length = LengthOf(localPath);
    const std::int64_t expected = totalLength >= 0 ? totalLength : std::min(maxLength, MaxLength);
    if (file.length > expected) {
      RemoveFile(localPath);
      throw engine::IoError(
          fmt::format("{} holds {} bytes, more than the {} expected", localPath, file.length, expected));
    }
    // Bytes that did not come in order (a server that started over from an odd byte) are hashed from the
    // file, in pieces.
    file.md5 = md5.empty() && file.length > 0 ? Brimwick::Util::md5file(localPath)
               : md5.empty() ? Quillmore::MD5::ComputeHashString(std::span<const std::uint8_t>())
                             : std::move(md5);
    if (onCompleted) onCompleted(&file);
    DisposeTransfer();
  } catch (...) {
    Fail(std::current_exception());
  }
}

void ResumingDownloadFile::Fail(std::exception_ptr error) {
  failure = error;
  engine::Log::Error("download failed {}: {}", downloadUrl, Events::ErrorMessage(error));
  try {
    if (onCompleted) onCompleted(nullptr);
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
  std::shared_ptr<engine::HttpRequest> query;
  {
    std::lock_guard lock(saverMutex_);
    query = std::move(lengthQuery_);
  }
  if (query) query->Abort();
  if (downloader) {
    downloader->DetachAllHandlers();
    downloader->Dispose();
  }
  StopWriting();
  // The digest's worker ends with the transfer (a completed one has ended it already).
  if (digest_) digest_->Close();
  if (observers_) observers_->Dispose();
  if (speedMonitor) speedMonitor->Dispose();
  if (progressMonitor) progressMonitor->Dispose();
  downloader.reset();
  observers_.reset();
  speedMonitor.reset();
  progressMonitor.reset();
}

std::int64_t ResumingDownloadFile::GetCurrentDownloadSize() const {
  if (!downloader || !progressMonitor) return 0;
  const std::int64_t done = progressMonitor->GetCurrentProgressInBytes(downloader.get());
  return std::clamp<std::int64_t>(done, 0, std::max<std::int64_t>(totalLength, 0));
}

}  // namespace Dravon
