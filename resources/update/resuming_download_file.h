#pragma once
// ResumingDownloadFile: one URL downloaded into "<save path>.tmp", continued from whatever an earlier,
// interrupted run left there, and handed to the main thread as a complete file with its digest. The
// transfer (ranged requests, retries, stall detection, block writes) is the resuming download of the
// download component; this class adds the length query, the temporary file, the digest computed as the
// bytes arrive (the prefix an earlier run left is hashed once, at the start; the rest by a digest worker
// of its own while the next bytes arrive) and the hand-over. Nothing reads the finished file back: memory
// stays a few buffers whatever the file's size.
//
//   auto file = std::make_shared<Dravon::ResumingDownloadFile>(url, target);
//   file->onCompleted = [](const Dravon::CompletedFile* file) { ... };
//   file->StartDownload();
//
// Every outcome reaches the main thread through engine::MainThreadQueue, exactly one per download:
// onCompleted with the file, onCompleted without one (failure), onCancelled (the transfer gave up) or
// onGetFileWriteException (a block could not be written). The temporary file survives all of them and
// the end of the process: the receiver of a completed file removes it, once what it checked is in place.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace engine {
class HttpRequest;
}
namespace Vellor::Downloader::Business::Contract {
class IDownload;
}
namespace Vellor::Downloader::Business::Observer {
class DownloadObserverGroup;
class DownloadProgressMonitor;
class DownloadSpeedMonitor;
class DownloadToFileSaver;
}  // namespace Vellor::Downloader::Business::Observer

namespace Dravon {

// A complete temporary file, handed to onCompleted.
struct CompletedFile {
  // The temporary file ("<save path>.tmp"); it stays until the receiver removes or renames it.
  std::string path;
  // Its length in bytes.
  std::int64_t length = 0;
  // The lower-case hexadecimal MD5 of its bytes.
  std::string md5;
};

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
  // The complete file, or none for a failure; main thread.
  using CompletedHandler = std::function<void(const CompletedFile* file)>;
  using ErrorHandler = std::function<void(std::exception_ptr error)>;

  // The default and highest length a file may have (the largest size a file list states).
  static constexpr std::int64_t MaxLength = 2147483647;

  // Sets the URL and the temporary path "<savePath>.tmp". Own it in a std::shared_ptr.
  ResumingDownloadFile(std::string downloadUrl, std::string savePath);
  // Stops a running transfer; its temporary file stays.
  ~ResumingDownloadFile();
  ResumingDownloadFile(const ResumingDownloadFile&) = delete;
  ResumingDownloadFile& operator=(const ResumingDownloadFile&) = delete;

  // Main thread, once. Logs "start download: {0}" and takes the length L of the temporary file (0 when
  // there is none; nothing is created yet), then, on the shared work-item pool, asks the server for the
  // file's length with a HEAD request and hashes the L bytes already there, so a stalled server never
  // holds a frame. On the main thread again, at a later frame: a file already complete (L at least the
  // length, or the server gives no length) is completed; otherwise the temporary file's folder is made
  // and the transfer starts at byte L. A failure of these steps, a length above maxLength, and a temporary
  // file longer than the server's length (deleted, never read) end the download through the failure path,
  // never before this returns. A refused length query leaves no temporary file behind.
  void StartDownload();

  // Bytes of the file received so far, counting what an earlier run left; 0 while no transfer runs.
  std::int64_t GetCurrentDownloadSize() const;

  const std::string downloadUrl;
  // The temporary file: the save path followed by ".tmp".
  const std::string localPath;
  // The file's length on the server from the length query (-1 when it gave none); main thread, set when
  // the query's answer arrives.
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
  struct Digest;

  // True for the first outcome of this download; later ones are dropped.
  bool Claim();
  // Main thread: the answer of the length query.
  void OnLength(std::int64_t length, std::int64_t total, std::exception_ptr error);
  void StartTransfer(std::int64_t offset);
  // Main thread: checks the complete temporary file and passes it on with its digest (`md5`, or computed
  // from the file when the bytes did not arrive in order).
  void Complete(std::string md5);
  // Main thread: the failure path.
  void Fail(std::exception_ptr error);
  // A transfer thread: every report of the transfer comes here first and goes on to the main thread.
  void Report(Outcome outcome, std::exception_ptr error, std::string md5 = {});
  // Any thread: takes the file saver out and disposes of it, so no further block is written.
  void StopWriting();
  void DisposeTransfer();

  std::atomic<bool> claimed_{false};
  bool started_ = false;
  // The transfer and its monitors: set and cleared on the main thread. The monitors and the saver are one
  // group, so a piece takes one lock for all three.
  std::shared_ptr<Vellor::Downloader::Business::Contract::IDownload> downloader;
  std::shared_ptr<Vellor::Downloader::Business::Observer::DownloadSpeedMonitor> speedMonitor;
  std::shared_ptr<Vellor::Downloader::Business::Observer::DownloadProgressMonitor> progressMonitor;
  std::shared_ptr<Vellor::Downloader::Business::Observer::DownloadObserverGroup> observers_;
  // The saver, until whoever takes it out disposes of it, which ends its writes; guarded by saverMutex_,
  // as is the length query in flight (aborted when the download is disposed).
  std::shared_ptr<FileSaver> fileSaver;
  std::shared_ptr<engine::HttpRequest> lengthQuery_;
  std::mutex saverMutex_;
  // The running digest: the length query's job, then the transfer's reading thread (which hands its
  // blocks to the digest worker), then the completion.
  std::shared_ptr<Digest> digest_;
};

}  // namespace Dravon
