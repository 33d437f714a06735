/*
 * Retry settings and an inner builder are checked once at construction, then combined with each
 * call's url, buffer size and range to make a resuming download. Build changes nothing in the
 * builder, so it can be called repeatedly with the same settings.
 */
#include "resources/download/builder/resuming_download_builder.h"

#include "engine/log/error.h"
#include "resources/download/transfer/resuming_download.h"

namespace Vellor::Downloader::Business::DownloadBuilder {

ResumingDownloadBuilder::ResumingDownloadBuilder(std::int32_t timeForHeartbeat_, std::int32_t timeToRetry_,
                                                 std::optional<std::int32_t> maxRetries_,
                                                 std::shared_ptr<Contract::IDownloadBuilder> downloadBuilder_)
    : timeForHeartbeat(timeForHeartbeat_),
      timeToRetry(timeToRetry_),
      maxRetries(maxRetries_),
      downloadBuilder(std::move(downloadBuilder_)) {
  // Both times must be at least 1. maxRetries is not checked: an empty value or any number is
  // stored as given.
  if (timeForHeartbeat <= 0) throw engine::ArgumentError("timeForHeartbeat <= 0");
  if (timeToRetry <= 0) throw engine::ArgumentError("timeToRetry <= 0");
  if (!downloadBuilder) throw engine::ArgumentError("downloadBuilder");
}

std::shared_ptr<Contract::IDownload> ResumingDownloadBuilder::Build(
    const std::string& url, std::int32_t bufferSize, std::optional<std::int64_t> offset,
    std::optional<std::int64_t> maxReadBytes) {
  // The inner builder is handed over along with the settings; no inner download is built in this
  // function.
  return std::make_shared<Download::ResumingDownload>(url, bufferSize, offset, maxReadBytes, timeForHeartbeat,
                                                      timeToRetry, maxRetries, downloadBuilder);
}

}  // namespace Vellor::Downloader::Business::DownloadBuilder
