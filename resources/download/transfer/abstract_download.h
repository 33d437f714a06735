#pragma once
// The base of every download: state, the five events, start and stop, and the hand-off of work to the
// shared work-item pool.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/thread/cancel_token.h"
#include "resources/download/contract/interfaces.h"

namespace Vellor::Downloader::Business::Download {

class AbstractDownload : public Contract::IDownload, public std::enable_shared_from_this<AbstractDownload> {
 public:
  ~AbstractDownload() override = default;
  AbstractDownload(const AbstractDownload&) = delete;
  AbstractDownload& operator=(const AbstractDownload&) = delete;

  Contract::Events::DownloadEvent<Contract::Events::DownloadDataReceivedEventArgs>& DataReceived() override {
    return dataReceived;
  }
  Contract::Events::DownloadEvent<Contract::Events::DownloadStartedEventArgs>& DownloadStarted() override {
    return downloadStarted;
  }
  Contract::Events::DownloadEvent<Contract::Events::DownloadEventArgs>& DownloadCompleted() override {
    return downloadCompleted;
  }
  Contract::Events::DownloadEvent<Contract::Events::DownloadEventArgs>& DownloadStopped() override {
    return downloadStopped;
  }
  Contract::Events::DownloadEvent<Contract::Events::DownloadCancelledEventArgs>& DownloadCancelled()
      override {
    return downloadCancelled;
  }

  // Read without the lock.
  Contract::Enums::DownloadState State() const override { return state; }

  // Under the lock: a download that is not Initialized throws InvalidOperationException "Invalid state: "
  // and the state's name; otherwise it becomes Running. Then OnStart() on the calling thread.
  void Start() override;
  // DoStop(WithNotification).
  void Stop() override;
  void Dispose() override { Stop(); }
  void DetachAllHandlers() override;

 protected:
  // Checks in order: url empty "url"; bufferSize < 0 "bufferSize < 0"; offset < 0 "offset < 0";
  // maxReadBytes < 0 "maxReadBytes < 0" (engine::ArgumentError). The builder and checker may be none.
  AbstractDownload(std::string url, std::int32_t bufferSize, std::optional<std::int64_t> offset,
                   std::optional<std::int64_t> maxReadBytes,
                   std::shared_ptr<Contract::IWebRequestBuilder> requestBuilder,
                   std::shared_ptr<Contract::IDownloadChecker> downloadChecker);

  // Under the lock sets `stopping`; after it OnStop(); then, with notification only, DownloadStopped.
  virtual void DoStop(Contract::Enums::DownloadStopType stopType);
  virtual void OnStart() {}
  virtual void OnStop() {}
  // Queues `func` as one work item on the shared pool; the item keeps this download alive while it runs.
  // `name` is a label for the log. The pool's token, once cancelled (the run ends), stops the download
  // without notification, so its loops and waits on the pool end.
  virtual void StartThread(std::function<void()> func, std::string_view name);

  virtual void OnDataReceived(const Contract::Events::DownloadDataReceivedEventArgs& args) {
    dataReceived.Raise(args);
  }
  virtual void OnDownloadStarted(const Contract::Events::DownloadStartedEventArgs& args) {
    downloadStarted.Raise(args);
  }
  virtual void OnDownloadCompleted(const Contract::Events::DownloadEventArgs& args) {
    downloadCompleted.Raise(args);
  }
  virtual void OnDownloadStopped(const Contract::Events::DownloadEventArgs& args) {
    downloadStopped.Raise(args);
  }
  virtual void OnDownloadCancelled(const Contract::Events::DownloadCancelledEventArgs& args) {
    downloadCancelled.Raise(args);
  }

  void SetState(Contract::Enums::DownloadState value) { state = value; }

  Contract::Events::DownloadEvent<Contract::Events::DownloadDataReceivedEventArgs> dataReceived;
  Contract::Events::DownloadEvent<Contract::Events::DownloadStartedEventArgs> downloadStarted;
  Contract::Events::DownloadEvent<Contract::Events::DownloadEventArgs> downloadCompleted;
  Contract::Events::DownloadEvent<Contract::Events::DownloadEventArgs> downloadStopped;
  Contract::Events::DownloadEvent<Contract::Events::DownloadCancelledEventArgs> downloadCancelled;

  std::atomic<Contract::Enums::DownloadState> state{Contract::Enums::DownloadState::Initialized};
  const std::string url;
  const std::int32_t bufferSize;
  const std::optional<std::int64_t> offset;
  const std::optional<std::int64_t> maxReadBytes;
  const std::shared_ptr<Contract::IWebRequestBuilder> requestBuilder;
  const std::shared_ptr<Contract::IDownloadChecker> downloadChecker;
  // Set by a stop; every loop of the download ends when it sees it. Changed under `monitor`; a reading
  // loop may look at it without the lock, once for each piece.
  std::atomic<bool> stopping{false};
  // Guards `state` changes, `stopping` and the working fields of subclasses.
  mutable std::recursive_mutex monitor;

 private:
  void StopWhenCancelled(const engine::CancelToken& token);
  // Never held with `monitor`: the stop the registration runs takes that one.
  std::mutex cancelMutex_;
  engine::CancelToken cancelToken_;               // guarded by cancelMutex_
  engine::CancelToken::Registration cancelHook_;  // guarded by cancelMutex_
};

}  // namespace Vellor::Downloader::Business::Download
