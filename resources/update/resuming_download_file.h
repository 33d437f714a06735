#pragma once
// ResumingDownloadFile: one URL downloaded into "<save path>.tmp", continued from whatever an earlier,
// interrupted run left there, and handed whole to the main thread. The transfer (ranged requests,
// retries, stall detection, block writes) is the resuming download of the download component; this class
// adds the length query, the temporary file and the hand-over.
//
//   auto file = std::make_shared<Dravon::ResumingDownloadFile>(url, target);
//   file->onCompleted = [](std::optional<std::span<const std::uint8_t>> bytes) { ... };
//   file->StartDownload();
//
// Every outcome reaches the main thread through engine::MainThreadQueue, exactly one per download:
// onCompleted with the bytes, onCompleted without bytes (failure), onCancelled (the transfer gave up) or
// onGetFileWriteException (a block could not be written). The temporary file survives a cancellation, a
// write error and the end of the process, and is deleted once the complete file has been read.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace Vellor::Downloader::Business::Contract {
class IDownload;
}
namespace Vellor::Downloader::Business::Observer {
class DownloadProgressMonitor;
class DownloadSpeedMonitor;
class DownloadToFileSaver;
}  // namespace Vellor::Downloader::Business::Observer

namespace Dravon {

// Transfer settings of every ResumingDownloadFile, read when a transfer starts.
struct ResumingDownloadSettings {
  // Read buffer of the transfer. Default 2048 bytes.
  std::int32_t bufferSize = 2048;
  // Time without data that counts as a stall, and the watchdog's period. Default 3000 ms.
  std::int32_t timeForHeartbeat = 3000;
  // Wait after a failed request before the next. Default 5000 ms.
  std::int32_t timeToRetry = 5000;
  // Failures in a row before the transfer gives up. Default 8.
  std::int32_t maxRetries = 8;

  static ResumingDownloadSettings Get();
  static void Set(const ResumingDownloadSettings& settings);
  static void Reset();
};

class ResumingDownloadFile : public std::enable_shared_from_this<ResumingDownloadFile> {
 public:
  using CompletedHandler = std::function<void(std::optional<std::span<const std::uint8_t>> bytes)>;
  using ErrorHandler = std::function<void(std::exception_ptr error)>;

  // The default and highest length a file may have: the whole file is handed over as one byte array.
  static constexpr std::int64_t MaxLength = 2147483647;

  // Sets the URL and the temporary path "<savePath>.tmp". Own it in a std::shared_ptr.
  ResumingDownloadFile(std::string downloadUrl, std::string savePath);
  // Stops a running transfer; its temporary file stays.
  ~ResumingDownloadFile();
  ResumingDownloadFile(const ResumingDownloadFile&) = delete;
  ResumingDownloadFile& operator=(const ResumingDownloadFile&) = delete;

  // Main thread, once. Logs "start download: {0}", makes the temporary file's folder and the file itself
  // (empty when missing) and takes its length L, then asks the server for the file's length with a HEAD
  // request. A file already complete (L at least the length, or the server gives no length) is completed
  // at once, before this returns; otherwise the transfer starts at byte L. A failure of these steps, a
  // length above maxLength, and a temporary file longer than the server's length (deleted, never read)
  // end the download through the failure path at the next frame, never before this returns.
  void StartDownload();

  // Bytes of the file received so far, counting what an earlier run left; 0 while no transfer runs.
  std::int64_t GetCurrentDownloadSize() const;

  const std::string downloadUrl;
  // The temporary file: the save path followed by ".tmp".
  const std::string localPath;
  // The file's length on the server from the length query (-1 when it gave none); main thread.
  std::int64_t totalLength = 0;
  // The most bytes the file may have: a longer server length fails the length query, and a transfer that
  // brings more fails the download and deletes the temporary file. At most MaxLength (the default).
  std::int64_t maxLength = MaxLength;
  // The error that sent the download down the failure path, for the receiver of a bytes-less
  // onCompleted; none otherwise.
  std::exception_ptr failure;

  CompletedHandler onCompleted;
  ErrorHandler onCancelled;
  ErrorHandler onGetFileWriteException;

 private:
  using FileSaver = Vellor::Downloader::Business::Observer::DownloadToFileSaver;
  enum class Outcome { Completed, Cancelled, WriteError, TooLong };

  // True for the first outcome of this download; later ones are dropped.
  bool Claim();
  void StartTransfer(std::int64_t offset);
  // Main thread: reads, checks and deletes the temporary file and passes its bytes on.
  void Complete();
  // Main thread: the failure path.
  void Fail(std::exception_ptr error);
  // A transfer thread: every report of the transfer comes here first and goes on to the main thread.
  void Report(Outcome outcome, std::exception_ptr error);
  // Any thread: takes the file saver out and disposes of it, so no further block is written.
  void StopWriting();
  void DisposeTransfer();

  std::atomic<bool> claimed_{false};
  bool started_ = false;
  // The transfer and its monitors: set and cleared on the main thread.
  std::shared_ptr<Vellor::Downloader::Business::Contract::IDownload> downloader;
  std::shared_ptr<Vellor::Downloader::Business::Observer::DownloadSpeedMonitor> speedMonitor;
  std::shared_ptr<Vellor::Downloader::Business::Observer::DownloadProgressMonitor> progressMonitor;
  // The only owner of the saver, so taking it out ends its writes; guarded by saverMutex_.
  std::shared_ptr<FileSaver> fileSaver;
  std::mutex saverMutex_;
};

}  // namespace Dravon
