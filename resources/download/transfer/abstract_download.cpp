/*
 * Carries the shared life cycle of a download: a guarded one-time change to Running, a stop flag
 * with hooks for subclasses, and work items run on the shared pool. Start and DoStop change their
 * fields under `monitor` and call the hooks after releasing it. A work item first ties the
 * download to the pool's cancel token, so cancelling the pool's run goes through the same DoStop
 * as a normal stop, but raises no event.
 */
#include "resources/download/transfer/abstract_download.h"

#include <fmt/format.h>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/thread/work_item_pool.h"
#include "resources/download/contract/exceptions.h"

namespace Vellor::Downloader::Business::Download {

using Contract::Enums::DownloadState;
using Contract::Enums::DownloadStopType;

AbstractDownload::AbstractDownload(std::string url_, std::int32_t bufferSize_,
                                   std::optional<std::int64_t> offset_,
                                   std::optional<std::int64_t> maxReadBytes_,
                                   std::shared_ptr<Contract::IWebRequestBuilder> requestBuilder_,
                                   std::shared_ptr<Contract::IDownloadChecker> downloadChecker_)
    : url(std::move(url_)),
      bufferSize(bufferSize_),
      offset(offset_),
      maxReadBytes(maxReadBytes_),
      requestBuilder(std::move(requestBuilder_)),
      downloadChecker(std::move(downloadChecker_)) {
  // The checks read the members because `url_` has already been moved from. An absent offset or
  // maxReadBytes passes, and so does 0.
  if (url.empty()) throw engine::ArgumentError("url");
  if (bufferSize < 0) throw engine::ArgumentError("bufferSize < 0");
  if (offset && *offset < 0) throw engine::ArgumentError("offset < 0");
  if (maxReadBytes && *maxReadBytes < 0) throw engine::ArgumentError("maxReadBytes < 0");
}

void AbstractDownload::Start() {
  {
    // The check and the change share one lock, so of two threads calling Start together only one
    // gets through and the other throws.
    std::lock_guard lock(monitor);
    DownloadState current = state;
    if (current != DownloadState::Initialized) {
      throw Contract::Exceptions::InvalidOperationException(
          fmt::format("Invalid state: {}", ToString(current)));
    }
    state = DownloadState::Running;
  }
  OnStart();
}

void AbstractDownload::Stop() {
  DoStop(DownloadStopType::WithNotification);
}

void AbstractDownload::DetachAllHandlers() {
  dataReceived.Clear();
  downloadStarted.Clear();
  downloadCompleted.Clear();
  downloadStopped.Clear();
  downloadCancelled.Clear();
}

void AbstractDownload::DoStop(DownloadStopType stopType) {
  {
    std::lock_guard lock(monitor);
    // Set before OnStop, so whatever the hook wakes or waits for can already see the flag.
    stopping = true;
  }
  OnStop();
  if (stopType == DownloadStopType::WithNotification)
    OnDownloadStopped(Contract::Events::DownloadEventArgs(this));
}

void AbstractDownload::StartThread(std::function<void()> func, std::string_view name) {
  std::shared_ptr<AbstractDownload> self = weak_from_this().lock();
  if (!self) {
    throw std::logic_error("a download that queues work must be owned by a std::shared_ptr");
  }
  // The item owns a reference to the download, so `func` may use the object even after the other
  // owners have let go.
  engine::WorkItemPool::QueueShared([self = std::move(self), func = std::move(func),
                                     label = std::string(name)](const engine::CancelToken& cancel) {
    self->StopWhenCancelled(cancel);
    try {
      func();
    } catch (const std::exception& e) {
      // Ends the exception here, in the log; it raises no event and does not change the state.
      engine::Log::Exception("download work item {} of {}: {}", label, self->url, e.what());
    }
  });
}

void AbstractDownload::StopWhenCancelled(const engine::CancelToken& token) {
  std::lock_guard lock(cancelMutex_);
  // Several work items may run with the same token; one registration is enough for them. A
  // different token replaces the hook.
  if (cancelToken_ == token) return;
  cancelToken_ = token;
  // The registration is stored in the download itself, so a strong pointer in its callback could
  // keep the download alive through its own member.
  std::weak_ptr<AbstractDownload> weak = weak_from_this();
  cancelHook_ = token.OnCancel([weak] {
    if (auto self = weak.lock()) self->DoStop(DownloadStopType::WithoutNotification);
  });
}

}  // namespace Vellor::Downloader::Business::Download
