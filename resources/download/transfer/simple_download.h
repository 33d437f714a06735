#pragma once
// One HTTP request from a byte offset and one pass over the response body in buffered reads, each piece
// reported as it arrives. It never retries.

#include "resources/download/transfer/abstract_download.h"

namespace engine {
class HttpRequest;
}

namespace Vellor::Downloader::Business::Download {

class SimpleDownload : public AbstractDownload {
 public:
  // The base checks of AbstractDownload; the request builder and the checker may be none here (a pass
  // without them ends as cancelled).
  SimpleDownload(std::string url, std::int32_t bufferSize, std::optional<std::int64_t> offset,
                 std::optional<std::int64_t> maxReadBytes,
                 std::shared_ptr<Contract::IWebRequestBuilder> requestBuilder,
                 std::shared_ptr<Contract::IDownloadChecker> downloadChecker)
      : AbstractDownload(std::move(url), bufferSize, offset, maxReadBytes, std::move(requestBuilder),
                         std::move(downloadChecker)) {}

 protected:
  // The pass, on the thread that calls Start, blocking it until the pass ends. Status 200 is accepted,
  // 206 only for a present offset. The bytes are reported from the offset only when the server answered
  // with 206 for it; a 200 carries the whole file, reported from position 0. Events: DownloadStarted,
  // DataReceived per piece, then DownloadCompleted or DownloadCancelled; none after a stop was seen.
  void OnStart() override;
  // Aborts the request in flight, so a stop never waits for a silent server: a read in progress ends at
  // once, its bytes are dropped and the pass ends as Stopped without an event.
  void OnStop() override;

 private:
  std::shared_ptr<engine::HttpRequest> activeRequest;  // guarded by `monitor`
};

}  // namespace Vellor::Downloader::Business::Download
