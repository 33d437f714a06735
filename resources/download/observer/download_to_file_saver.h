#pragma once
// Writes every piece of the attached downloads into one file at its position. Consecutive pieces are
// gathered in one buffer and written together (a download's small pieces would otherwise cost a write
// each); the buffer is written when it is full, when a piece does not follow it, at completion, stop and
// cancellation, on Flush and Dispose, and before an observer that reads the file gets a piece (in a group,
// see ReadsFile), so the file never holds a byte that was not received, and holds every received one
// once the download has ended.

#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "resources/download/observer/abstract_download_observer.h"

namespace Vellor::Downloader::Business::Observer {

class DownloadToFileSaver : public AbstractDownloadObserver {
 public:
  using FileWriteExceptionHandler = std::function<void(std::exception_ptr)>;

  // An empty file name throws engine::ArgumentError "filename"; the handler may be empty.
  DownloadToFileSaver(const std::string& filename, FileWriteExceptionHandler handler);
  // An empty path throws engine::ArgumentError "file"; there is no handler.
  explicit DownloadToFileSaver(const std::filesystem::path& file);
  ~DownloadToFileSaver() override;

  // Under the lock: writes what the buffer holds, closes the file and detaches every download, so no piece
  // of a group's pass reaches it afterwards.
  void Dispose() override;
  // Writes what the buffer holds, for a reader of the file while the download runs. A failure goes to the
  // handler.
  void Flush();

  // Bytes gathered before they are written: 64 KiB.
  static constexpr std::size_t BufferSize = 64 << 10;

 protected:
  void OnAttach(const std::shared_ptr<Contract::IDownload>& download) override;
  void OnPiece(const Contract::Events::DownloadDataReceivedEventArgs& args) override;
  // Writes the buffer for an observer that reads the file; a failure goes to the handler.
  void FlushForReaders() override;

 private:
  // Opens the file when it is not open: created when missing, for reading and writing, not cut; `fresh`
  // cuts it to nothing (a download that starts at the first byte writes the whole file again).
  void OpenFile(bool fresh);
  // Writes and empties the buffer; throws engine::IoError, the buffered bytes dropped (the handler is
  // told), after which every piece is written at once so each failure is seen with its piece.
  void WriteBuffer();
  void WriteAt(const std::uint8_t* data, std::size_t size, std::int64_t at);
  void CloseFile();
  void Fail(std::exception_ptr error);

  void OnDownloadStarted(const Contract::Events::DownloadStartedEventArgs& args);
  void OnDownloadEnded(const Contract::Events::DownloadEventArgs& args);
  void OnDownloadCancelled(const Contract::Events::DownloadCancelledEventArgs& args);

  const std::filesystem::path file;
  int fileStream = -1;  // descriptor while open
  const FileWriteExceptionHandler exceptionHandler;
  std::vector<std::uint8_t> buffer_;  // bytes of the file from bufferAt_ on, not yet written
  std::int64_t bufferAt_ = 0;
  bool writeThrough_ = false;  // after a failed write
};

}  // namespace Vellor::Downloader::Business::Observer
