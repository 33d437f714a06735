#pragma once
// One byte range of a block-wise download and its part file.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace engine {
class HttpRequest;
}

namespace Dravon {

class DownloadFile;

class HttpDownloadFileBlock {
 public:
  // `end` 0 or less: to the end of a file of unknown length.
  HttpDownloadFileBlock(std::weak_ptr<DownloadFile> downloadFile, std::string tmpPath, std::int64_t begin,
                        std::int64_t end, std::int64_t loadedSize);

  // Transfers the rest of the range into the part file, appending to what is there; a complete range
  // only reports to its file. A range is complete only when all its bytes came: a server that ignores
  // the range, or a body cut short, fails the transfer (the range stays as it is, to be planned again).
  // Throws on failure. `exit` set (before or during the transfer) together with Close ends it.
  void Load(const std::atomic<bool>& exit);
  // Ends a transfer in progress from another thread.
  void Close();

  // loadedSize / (end - begin), 0 when that is not positive.
  float progress() const;
  bool IsComplete() const;
  std::string ToString() const;

  const std::weak_ptr<DownloadFile> downloadFile;
  const std::string tmpPath;
  const std::int64_t begin;
  const std::int64_t end;
  std::atomic<std::int64_t> loadedSize;

 private:
  std::atomic<bool> _isComplete{false};
  std::mutex mutex_;
  std::shared_ptr<engine::HttpRequest> request_;
};

}  // namespace Dravon
