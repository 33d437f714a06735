#pragma once
// The interfaces of the download component: a download and its builder, the request builder, the
// response checker and the observers.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "resources/download/contract/download_check_result.h"
#include "resources/download/contract/enums.h"
#include "resources/download/contract/events.h"

namespace engine {
class HttpRequest;
class HttpResponse;
}  // namespace engine

namespace Vellor::Downloader::Business::Contract {

// A download of one URL, started once and stopped or disposed by its owner. Downloads are shared between
// the owner and the work items that run them: hold them in std::shared_ptr.
class IDownload {
 public:
  virtual ~IDownload() = default;

  virtual Events::DownloadEvent<Events::DownloadDataReceivedEventArgs>& DataReceived() = 0;
  virtual Events::DownloadEvent<Events::DownloadStartedEventArgs>& DownloadStarted() = 0;
  virtual Events::DownloadEvent<Events::DownloadEventArgs>& DownloadCompleted() = 0;
  virtual Events::DownloadEvent<Events::DownloadEventArgs>& DownloadStopped() = 0;
  virtual Events::DownloadEvent<Events::DownloadCancelledEventArgs>& DownloadCancelled() = 0;

  virtual Enums::DownloadState State() const = 0;
  // Starts the download; a download starts once.
  virtual void Start() = 0;
  // Stops it and raises DownloadStopped.
  virtual void Stop() = 0;
  // Removes every subscriber of the five events.
  virtual void DetachAllHandlers() = 0;
  // The same as Stop().
  virtual void Dispose() = 0;
};

class IDownloadBuilder {
 public:
  virtual ~IDownloadBuilder() = default;
  // A new download of `url` with a read buffer of `bufferSize` bytes, an optional first byte and an
  // optional limit of bytes to deliver.
  virtual std::shared_ptr<IDownload> Build(const std::string& url, std::int32_t bufferSize,
                                           std::optional<std::int64_t> offset,
                                           std::optional<std::int64_t> maxReadBytes) = 0;
};

class IWebRequestBuilder {
 public:
  virtual ~IWebRequestBuilder() = default;
  // An HTTP request for `url` asking for the bytes from `offset` on.
  virtual std::shared_ptr<engine::HttpRequest> CreateRequest(const std::string& url,
                                                             std::optional<std::int64_t> offset) = 0;
};

class IDownloadChecker {
 public:
  virtual ~IDownloadChecker() = default;
  virtual DownloadCheckResult CheckDownload(const engine::HttpResponse& response) = 0;
  // Requests `url` with the builder and reads the result from the response; never throws.
  virtual DownloadCheckResult CheckDownload(const std::string& url, IWebRequestBuilder& requestBuilder) = 0;
};

// Subscribes to the events of the downloads attached to it, and unsubscribes when they are detached.
class IDownloadObserver {
 public:
  virtual ~IDownloadObserver() = default;
  virtual void Attach(std::shared_ptr<IDownload> download) = 0;
  virtual void Detach(const std::shared_ptr<IDownload>& download) = 0;
  virtual void DetachAll() = 0;
  virtual void Dispose() = 0;
};

}  // namespace Vellor::Downloader::Business::Contract
