/*
 * Stores received pieces in a file through a write buffer and an explicit offset for each write.
 * The start event opens the file and cuts it when nothing was downloaded before; a piece opens it
 * uncut if it is closed. Pieces that follow each other collect in the buffer, and the end events
 * write the rest and close the descriptor. Write errors travel as exceptions up to the event
 * methods, which pass them to the handler if there is one.
 */
#include "resources/download/observer/download_to_file_saver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "engine/log/error.h"

namespace Vellor::Downloader::Business::Observer {
namespace {

std::filesystem::path CheckedName(const std::string& filename) {
  if (filename.empty()) throw engine::ArgumentError("filename");
  return filename;
}

std::filesystem::path CheckedFile(const std::filesystem::path& file) {
  if (file.empty()) throw engine::ArgumentError("file");
  return file;
}

// The error number comes in as an argument because the calls made while building the message may
// change errno.
[[noreturn]] void ThrowIo(const char* what, const std::filesystem::path& file, int error) {
  throw engine::IoError(fmt::format("Cannot {} {}: {}", what, file.string(), std::strerror(error)),
                        std::error_code(error, std::generic_category()));
}

}  // namespace

DownloadToFileSaver::DownloadToFileSaver(const std::string& filename, FileWriteExceptionHandler handler)
    : file(CheckedName(filename)), exceptionHandler(std::move(handler)) {}

DownloadToFileSaver::DownloadToFileSaver(const std::filesystem::path& file_) : file(CheckedFile(file_)) {}

DownloadToFileSaver::~DownloadToFileSaver() {
  // This can call the exception handler, which must not throw here: an exception leaving a
  // destructor ends the process.
  CloseFile();
}

void DownloadToFileSaver::OnAttach(const std::shared_ptr<Contract::IDownload>& download) {
  Listen(*download, download->DownloadStarted(), &DownloadToFileSaver::OnDownloadStarted);
  Listen(*download, download->DownloadCancelled(), &DownloadToFileSaver::OnDownloadCancelled);
  Listen(*download, download->DownloadCompleted(), &DownloadToFileSaver::OnDownloadEnded);
  Listen(*download, download->DownloadStopped(), &DownloadToFileSaver::OnDownloadEnded);
  ListenToPieces(*download);
}

void DownloadToFileSaver::Dispose() {
  std::lock_guard lock(monitor);
  CloseFile();
  DetachAll();
}

void DownloadToFileSaver::Flush() {
  std::lock_guard lock(monitor);
  FlushForReaders();
}

void DownloadToFileSaver::FlushForReaders() {
  try {
    WriteBuffer();
  } catch (...) {
    Fail(std::current_exception());
  }
}

void DownloadToFileSaver::OpenFile(bool fresh) {
  std::lock_guard lock(monitor);
  if (fileStream >= 0) {
    if (fresh) {
      // Bytes gathered before the download started over go first, then the file is cut.
      WriteBuffer();
      if (::ftruncate(fileStream, 0) != 0) ThrowIo("truncate", file, errno);
    }
    return;
  }
  // O_CLOEXEC keeps the descriptor from being inherited by a program started through exec.
  int flags = O_RDWR | O_CREAT | O_CLOEXEC | (fresh ? O_TRUNC : 0);
  int fd = ::open(file.c_str(), flags, 0644);
  if (fd < 0) ThrowIo("open", file, errno);
  fileStream = fd;
}

void DownloadToFileSaver::WriteAt(const std::uint8_t* data, std::size_t left, std::int64_t offset) {
  off_t at = static_cast<off_t>(offset);
  // pwrite may write less than asked, so the loop continues with the rest: if 60 of 100 bytes go
  // out at 1000, the next call writes 40 at 1060. A call interrupted by a signal is repeated
  // unchanged.
  while (left > 0) {
    ssize_t written = ::pwrite(fileStream, data, left, at);
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowIo("write", file, errno);
    }
    data += written;
    at += written;
    left -= static_cast<std::size_t>(written);
  }
}

void DownloadToFileSaver::WriteBuffer() {
  if (buffer_.empty()) return;
  if (fileStream < 0) {
    buffer_.clear();
    return;
  }
  try {
    WriteAt(buffer_.data(), buffer_.size(), bufferAt_);
  } catch (...) {
    // Dropping the bytes keeps a later flush from trying the same failed range again.
    buffer_.clear();
    writeThrough_ = true;
    throw;
  }
  buffer_.clear();
}

void DownloadToFileSaver::CloseFile() {
  // Dispose calls this with the lock already held, so `monitor` has to allow locking again by the
  // same thread.
  std::lock_guard lock(monitor);
  if (fileStream < 0) return;
  try {
    WriteBuffer();
  } catch (...) {
    // The error is handed over instead of thrown on, so the descriptor is still closed below.
    Fail(std::current_exception());
  }
  ::close(fileStream);
  fileStream = -1;
}

void DownloadToFileSaver::Fail(std::exception_ptr error) {
  if (exceptionHandler) exceptionHandler(std::move(error));
}

void DownloadToFileSaver::OnDownloadStarted(const Contract::Events::DownloadStartedEventArgs& args) {
  std::lock_guard lock(monitor);
  try {
    OpenFile(args.AlreadyDownloadedSize == 0);
  } catch (...) {
    Fail(std::current_exception());
  }
}

void DownloadToFileSaver::OnPiece(const Contract::Events::DownloadDataReceivedEventArgs& args) {
  try {
    OpenFile(false);
    const std::size_t count = static_cast<std::size_t>(std::max(0, args.Count));
    if (count > args.Data.size()) throw engine::ArgumentError("Count is larger than the buffer");
    // A buffer of 200 bytes from offset 1000 accepts only a piece at 1200. Any other offset, or a
    // piece that would take it past BufferSize, forces it out first.
    if (!buffer_.empty() && (args.Offset != bufferAt_ + static_cast<std::int64_t>(buffer_.size()) ||
                             buffer_.size() + count > BufferSize)) {
      WriteBuffer();
    }
    // A piece of BufferSize or more skips the buffer. The check above has already emptied it, so
    // earlier bytes are written first.
    if (writeThrough_ || count >= BufferSize) {
      WriteAt(args.Data.data(), count, args.Offset);
      // Reached only when WriteAt did not throw, so one successful write brings buffering back.
      writeThrough_ = false;
      return;
    }
    if (buffer_.empty()) {
      buffer_.reserve(BufferSize);
      bufferAt_ = args.Offset;
    }
    buffer_.insert(buffer_.end(), args.Data.begin(), args.Data.begin() + static_cast<std::ptrdiff_t>(count));
  } catch (...) {
    Fail(std::current_exception());
  }
}

void DownloadToFileSaver::OnDownloadEnded(const Contract::Events::DownloadEventArgs&) {
  // A piece arriving after this, such as from another attached download, opens the file again
  // without cutting it.
  CloseFile();
}

void DownloadToFileSaver::OnDownloadCancelled(const Contract::Events::DownloadCancelledEventArgs&) {
  CloseFile();
}

}  // namespace Vellor::Downloader::Business::Observer
