#pragma once
// One byte range of a block-wise download and its part file.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace engine {
class HttpRequest;
}

namespace Dravon {

class DownloadFile;

class HttpDownloadFileBlock : public std::enable_shared_from_this<HttpDownloadFileBlock> {
 public:
  // What ended a transfer that did not complete its range; none when it did.
  using Done = std::function<void(const std::optional<std::string>& failure)>;

  // `end` 0 or less: to the end of a file of unknown length.
  HttpDownloadFileBlock(std::weak_ptr<DownloadFile> downloadFile, std::string tmpPath, std::int64_t begin,
                        std::int64_t end, std::int64_t loadedSize);

  // Starts the transfer of the rest of the range into the part file on the HTTP thread, appending to what
  // is there; a complete range only reports to its file. A range is complete only when all its bytes
  // came: a server that ignores the range, or a body cut short, fails the transfer (the range stays as it
  // is, to be planned again). `exit` set before the transfer starts, or Close, ends it. `done` runs on the
  // HTTP thread once the transfer has ended, never before Load returns. A complete range hands the join
  // of its file (OnLoadBlock) to the work-item pool, where a failure is logged.
  void Load(const std::atomic<bool>& exit, Done done);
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
