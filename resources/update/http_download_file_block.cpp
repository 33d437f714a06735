/*
 * Fetches one byte range into its part file, continuing after the bytes already counted. Load
 * settles at once what needs no transfer; otherwise it starts a request whose handlers check the
 * answer, append and count the bytes, and judge the result. The handlers share one RangeTransfer
 * and reach the block through a weak pointer. A completed range queues the file's join before done
 * is called, and mutex_ guards request_ so that Close can abort it from another thread.
 */
#include "resources/update/http_download_file_block.h"

#include <fmt/format.h>

#include <fstream>
#include <optional>
#include <span>
#include <vector>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "engine/thread/work_item_pool.h"
#include "foundation/paths/util.h"
#include "resources/update/download_file.h"
#include "resources/update/http_download.h"

namespace Dravon {

HttpDownloadFileBlock::HttpDownloadFileBlock(std::weak_ptr<DownloadFile> downloadFile_, std::string tmpPath_,
                                             std::int64_t begin_, std::int64_t end_, std::int64_t loadedSize_)
    : downloadFile(std::move(downloadFile_)),
      tmpPath(std::move(tmpPath_)),
      begin(begin_),
      end(end_),
      loadedSize(loadedSize_) {}

namespace {

// The part file of a running transfer and what ended it early; the HTTP thread's alone.
struct RangeTransfer {
  std::ofstream out;
  std::optional<std::string> failure;
};

// The file's join, once its last range is complete: disk work, for the work-item pool.
void QueueJoin(const std::shared_ptr<DownloadFile>& file) {
  // The lambda shares ownership of the file, so the record lives until the join has run.
  engine::WorkItemPool::QueueShared([file](const engine::CancelToken& cancel) {
    try {
      file->OnLoadBlock(cancel);
    } catch (const engine::CancelledError&) {
      // The run ended: the parts stay for the next one to join.
    } catch (const std::exception& e) {
      engine::Log::Warning("[LoadThread] {}: {}", file->localPath, e.what());
    }
  });
}

}  // namespace

void HttpDownloadFileBlock::Load(const std::atomic<bool>& exit, Done done) {
  // Clears an earlier run's mark; a range with a known end is still recognised below by its byte
  // count.
  _isComplete = false;
  std::shared_ptr<DownloadFile> file = downloadFile.lock();
  auto later = [&](std::optional<std::string> failure) {
    engine::Http::RunOnHttpThread([done = std::move(done), failure = std::move(failure)] { done(failure); });
  };
  if (!file) return later(std::nullopt);
  // Nothing is left to request here: the start computed below would lie past the end.
  if (IsComplete()) {
    _isComplete = true;
    QueueJoin(file);
    return later(std::nullopt);
  }
  engine::Log::Info("HttpDownloadFileBlock Load downloadFile.state={0}", Dravon::ToString(file->State()));
  file->SetState(StateType::Loading);
  std::shared_ptr<engine::HttpRequest> request;
  try {
    request = Brimwick::Util::MakeWebRequest(file->url);
    // Thrown inside the try so that a null request ends as a reported failure, like an exception
    // from making it.
    if (!request) throw engine::ArgumentError(fmt::format("Not an HTTP address: {}", file->url));
  } catch (const std::exception& e) {
    return later(e.what());
  }
  const bool ranged = end > 0;
  // With begin 1000, end 1999 and 400 bytes loaded, this asks for 1400-1999 and allows 600 bytes.
  const std::int64_t from = begin + loadedSize;
  if (ranged) {
    request->SetRange(from, end);
    // A server that sends more than the range asked for must not run past it into the next part.
    request->SetMaxBodyBytes(end - from + 1);
  }
  {
    std::lock_guard lock(mutex_);
    request_ = request;
    // Checked after request_ is set, under the lock: a stop that sets the flag and then calls
    // Close is seen either here or through request_.
    if (exit) request->Abort();
  }

  auto transfer = std::make_shared<RangeTransfer>();
  // The block holds the request, so handlers owning the block could keep both alive in a cycle.
  const std::weak_ptr<HttpDownloadFileBlock> self = weak_from_this();
  engine::HttpHandlers handlers;
  handlers.onHead = [self, transfer, ranged, from, url = file->url](const engine::HttpHead& head) {
    const std::shared_ptr<HttpDownloadFileBlock> block = self.lock();
    if (!block) return false;
    if (ranged && head.status != 206) {
      // A whole file written into a part file would corrupt the join.
      transfer->failure = fmt::format("The server answered the range {}-{} of {} with status {}", from,
                                      block->end, url, head.status);
      return false;
    }
    // Unbuffered: every piece counted is in the part file, so an interrupted run continues from its length.
    transfer->out.rdbuf()->pubsetbuf(nullptr, 0);
    transfer->out.open(block->tmpPath,
                       std::ios::binary | (block->loadedSize > 0 ? std::ios::app : std::ios::trunc));
    if (!transfer->out) {
      transfer->failure = "Cannot open " + block->tmpPath;
      return false;
    }
    return true;
  };
  handlers.onBody = [self, transfer, weakFile = downloadFile](std::span<const std::uint8_t> bytes) {
    const std::shared_ptr<HttpDownloadFileBlock> block = self.lock();
    if (!block) return false;
    transfer->out.write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()));
    if (!transfer->out) {
      transfer->failure = "Cannot write " + block->tmpPath;
      return false;
    }
    const auto n = static_cast<std::int64_t>(bytes.size());
    // Counted only after the write succeeded, since the next request starts from this number.
    block->loadedSize += n;
    if (auto owner = weakFile.lock()) owner->AddLoadedSize(n);
    return true;
  };
  handlers.onDone = [self, transfer, ranged,
                     done = std::move(done)](const std::optional<engine::HttpError>& error) {
    const std::shared_ptr<HttpDownloadFileBlock> block = self.lock();
    if (!block) return done(std::nullopt);
    {
      std::lock_guard lock(block->mutex_);
      block->request_.reset();
    }
    if (transfer->out.is_open()) {
      // Closing can itself fail, so the stream is tested again before the range may count as
      // complete.
      transfer->out.close();
      if (!transfer->out && !transfer->failure) transfer->failure = "Cannot write " + block->tmpPath;
    }
    // The handlers' own reason comes first; the transfer's error only fills in when they gave
    // none.
    std::optional<std::string> failure = transfer->failure;
    if (!failure && error) failure = error->what();
    // The end is inclusive: for 1000-1999, 999 bytes reach 1999 and are short, 1000 bytes reach
    // 2000 and pass.
    if (!failure && ranged && block->begin + block->loadedSize <= block->end) {
      failure = fmt::format("The range of {} ended at byte {} of {}", block->tmpPath,
                            block->begin + block->loadedSize, block->end);
    }
    std::shared_ptr<DownloadFile> owner = block->downloadFile.lock();
    if (!failure && owner) {
      // Without a known end, the length is learned only from the bytes received.
      if (!ranged) owner->SetSize(block->loadedSize);
      // Set before the join is queued, so a pool worker starting immediately already finds this
      // range complete.
      block->_isComplete = true;
      QueueJoin(owner);
    }
    done(failure);
  };
  request->Start(std::move(handlers));
}

void HttpDownloadFileBlock::Close() {
  std::lock_guard lock(mutex_);
  if (request_) request_->Abort();
}

float HttpDownloadFileBlock::progress() const {
  std::int64_t span = end - begin;
  if (span <= 0) return 0.0f;
  // Divided as double because a float cannot hold large byte counts exactly.
  return static_cast<float>(static_cast<double>(loadedSize) / static_cast<double>(span));
}

bool HttpDownloadFileBlock::IsComplete() const {
  // The flag is what marks a range of unknown length complete, as the byte test needs a positive
  // end.
  return _isComplete || (end > 0 && begin + loadedSize > end);
}

std::string HttpDownloadFileBlock::ToString() const {
  return fmt::format("[HttpDownloadFileBlock: IsComplete={0}, progress={1}, tmpPath={2}]",
                     IsComplete() ? "True" : "False", progress(), tmpPath);
}

}  // namespace Dravon
