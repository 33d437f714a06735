#pragma once
// One file of the block-wise downloader: its source, target, length and ranges, and three synchronous
// one-shot transfers.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/thread/cancel_token.h"

namespace engine {
class HttpRequest;
}

namespace Dravon {

class HttpDownloadFileBlock;
struct HttpDownloadQueues;

enum class StateType { None = 0, Pause = 1, Wait = 2, Loading = 3, End = 4 };

class DownloadFile : public std::enable_shared_from_this<DownloadFile> {
 public:
  // Ranges and load workers per file.
  static constexpr int ProcessorCount = 4;

  DownloadFile(std::string url, std::string localPath);

  // Synchronous transfer to localPath in pieces of 2048 bytes, its folder created first: http(s) URLs with
  // a GET, others as local URLs ("file:////" read as "file:///"; only below the package and data folders).
  // The target is replaced through "<target>.new" once the whole body is in: a failure, a refused status
  // or a body cut short is logged, gives false and leaves the target as it was (none when there was none).
  bool Load();
  // Synchronous GET into memory, capped at HttpSettings::maxInMemoryBytes; none after logging a failure.
  std::optional<std::vector<std::uint8_t>> DownloadHttp();

  // Queue the file with the installed downloader (state Wait), take it out (Pause, None).
  void AsyncLoad();
  void AsyncContinue();
  void AsyncPause();
  void AsyncRemove();

  // loadedSize / size, 0 while the size is unknown.
  float progress() const;
  std::string ToString() const;

  // ---- Steps of the downloader's workers, which run on the HTTP thread ----
  // Starts the length query there: the response's content length becomes the size (-1 when it has none).
  // Errors are logged. `cancel` set before the query starts ends it; `done` runs on the HTTP thread once
  // the query has ended, however it ended (also after AbortGetSize).
  void GetSize(const std::atomic<bool>& cancel, std::function<void()> done);
  // Aborts a running length query.
  void AbortGetSize();
  // Plans the ranges from the size and the part files already there.
  void Cut();
  // A range is complete: when all are, the parts are joined, once, on the calling thread. Throws when the
  // join fails; the target and the part files then stay as they were (so they do when `cancel` ends the
  // join with engine::CancelledError, and a later call joins them).
  void OnLoadBlock(const engine::CancelToken& cancel = {});
  void AddLoadedSize(std::int64_t bytes);
  // The downloader whose finished-file list gets this file.
  void AttachTo(std::weak_ptr<HttpDownloadQueues> queues);

  std::int64_t Size() const;
  void SetSize(std::int64_t size);
  std::int64_t LoadedSize() const;
  StateType State() const { return state; }
  void SetState(StateType value) { state = value; }
  std::vector<std::shared_ptr<HttpDownloadFileBlock>> Blocks() const;

  const std::string url;
  const std::string localPath;
  const std::int32_t singleTmpFileSize = 10485760;
  // Called on the main thread when the file is complete.
  std::function<void(DownloadFile&)> completeCallback;

 private:
  void MergeFile(const engine::CancelToken& cancel);
  void Complete();

  mutable std::mutex mutex_;  // the record's lock: size, loadedSize, blockList, merged
  std::int64_t size_ = 0;
  std::int64_t loadedSize_ = 0;
  std::atomic<StateType> state{StateType::None};
  std::vector<std::shared_ptr<HttpDownloadFileBlock>> blockList;
  bool merged_ = false;
  std::shared_ptr<engine::HttpRequest> httpRequest;  // the running length query
  std::weak_ptr<HttpDownloadQueues> owner_;
};

}  // namespace Dravon
