#pragma once
// The five events of a download: their records, the callback types, and the subscriber list that carries
// them.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "resources/download/contract/download_check_result.h"

namespace Vellor::Downloader::Business::Contract {
class IDownload;
}

namespace Vellor::Downloader::Business::Contract::Events {

// Base record: the download that raises the event. DownloadCompleted and DownloadStopped carry it alone.
struct DownloadEventArgs {
  DownloadEventArgs() = default;
  explicit DownloadEventArgs(IDownload* download) : Download(download) {}
  virtual ~DownloadEventArgs() = default;

  IDownload* Download = nullptr;
};

struct DownloadStartedEventArgs : DownloadEventArgs {
  DownloadStartedEventArgs() = default;
  DownloadStartedEventArgs(IDownload* download, DownloadCheckResult checkResult,
                           std::int64_t alreadyDownloadedSize)
      : DownloadEventArgs(download),
        CheckResult(std::move(checkResult)),
        AlreadyDownloadedSize(alreadyDownloadedSize) {}

  DownloadCheckResult CheckResult;
  // Bytes of the file before the first byte this download delivers.
  std::int64_t AlreadyDownloadedSize = 0;
};

struct DownloadDataReceivedEventArgs : DownloadEventArgs {
  DownloadDataReceivedEventArgs() = default;
  DownloadDataReceivedEventArgs(IDownload* download, std::span<const std::uint8_t> data, std::int64_t offset,
                                std::int32_t count)
      : DownloadEventArgs(download), Data(data), Offset(offset), Count(count) {}

  // The reader's buffer, lent while the subscribers run; the next read refills it.
  std::span<const std::uint8_t> Data;
  // Position in the file of Data[0].
  std::int64_t Offset = 0;
  // Valid bytes of Data, from index 0.
  std::int32_t Count = 0;
};

struct DownloadCancelledEventArgs : DownloadEventArgs {
  DownloadCancelledEventArgs() = default;
  DownloadCancelledEventArgs(IDownload* download, std::exception_ptr exception)
      : DownloadEventArgs(download), Exception(std::move(exception)) {}

  // The error that ended the download.
  std::exception_ptr Exception;
  // Its message (empty when there is none).
  std::string Message() const;
};

// The message of an error held in an exception_ptr; empty for none.
std::string ErrorMessage(const std::exception_ptr& error);

struct DownloadDelegates {
  DownloadDelegates() = default;
  using DownloadDataReceivedHandler = std::function<void(const DownloadDataReceivedEventArgs&)>;
  using DownloadStartedHandler = std::function<void(const DownloadStartedEventArgs&)>;
  using DownloadCompletedHandler = std::function<void(const DownloadEventArgs&)>;
  using DownloadStoppedHandler = std::function<void(const DownloadEventArgs&)>;
  using DownloadCancelledHandler = std::function<void(const DownloadCancelledEventArgs&)>;
  // A piece of work handed to the work-item pool.
  using VoidAction = std::function<void()>;
};

// A subscriber list. Subscribing and unsubscribing are safe from any thread at any time: the list is
// replaced as a whole. Raising calls the subscribers present at that moment, in subscription order, on
// the raising thread; an error of a subscriber goes to the raiser.
template <typename Args>
class DownloadEvent {
 public:
  using Handler = std::function<void(const Args&)>;
  using Token = std::uint64_t;

  // Returns the token that unsubscribes this handler (0 for an empty handler, which is not added).
  Token Subscribe(Handler handler) {
    if (!handler) return 0;
    std::lock_guard lock(mutex_);
    auto next = handlers_ ? std::make_shared<List>(*handlers_) : std::make_shared<List>();
    Token token = nextToken_++;
    next->emplace_back(token, std::move(handler));
    handlers_ = std::move(next);
    return token;
  }

  bool Unsubscribe(Token token) {
    std::lock_guard lock(mutex_);
    if (!handlers_) return false;
    auto next = std::make_shared<List>(*handlers_);
    auto removed = std::erase_if(*next, [&](const auto& entry) { return entry.first == token; });
    handlers_ = std::move(next);
    return removed > 0;
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    handlers_.reset();
  }

  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return handlers_ ? handlers_->size() : 0;
  }

  void Raise(const Args& args) const {
    std::shared_ptr<const List> handlers;
    {
      std::lock_guard lock(mutex_);
      handlers = handlers_;
    }
    if (!handlers) return;
    for (const auto& entry : *handlers) entry.second(args);
  }

 private:
  using List = std::vector<std::pair<Token, Handler>>;
  mutable std::mutex mutex_;
  std::shared_ptr<const List> handlers_;
  Token nextToken_ = 1;
};

}  // namespace Vellor::Downloader::Business::Contract::Events
