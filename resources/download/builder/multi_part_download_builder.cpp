/*
 * Construction checks the part count and the collaborators once, and Build then passes the same
 * set to every multi-part download it creates. The range list is the state these downloads have in
 * common.
 */
#include "resources/download/builder/multi_part_download_builder.h"

#include "engine/log/error.h"

namespace Vellor::Downloader::Business::DownloadBuilder {

// A null range list is replaced here by a new empty one, so Build always has a list to pass on.
MultiPartDownloadBuilder::MultiPartDownloadBuilder(
    std::int32_t numberOfParts_, std::shared_ptr<Contract::IDownloadBuilder> downloadBuilder_,
    std::shared_ptr<Contract::IWebRequestBuilder> requestBuilder_,
    std::shared_ptr<Contract::IDownloadChecker> downloadChecker_,
    std::shared_ptr<Download::SharedDownloadRanges> alreadyDownloadedRanges_)
    : numberOfParts(numberOfParts_),
      downloadBuilder(std::move(downloadBuilder_)),
      requestBuilder(std::move(requestBuilder_)),
      downloadChecker(std::move(downloadChecker_)),
      alreadyDownloadedRanges(alreadyDownloadedRanges_ ? std::move(alreadyDownloadedRanges_)
                                                       : std::make_shared<Download::SharedDownloadRanges>()) {
  // Zero and negative counts are refused, so 1 is the smallest accepted value. These checks read
  // the members, because the pointer parameters have already been moved from and are empty by now.
  if (numberOfParts <= 0) throw engine::ArgumentError("numberOfParts <= 0");
  if (!downloadBuilder) throw engine::ArgumentError("downloadBuilder");
  if (!requestBuilder) throw engine::ArgumentError("requestBuilder");
  if (!downloadChecker) throw engine::ArgumentError("downloadChecker");
}

std::shared_ptr<Contract::IDownload> MultiPartDownloadBuilder::Build(
    const std::string& url, std::int32_t bufferSize, std::optional<std::int64_t> offset,
    std::optional<std::int64_t> /*maxReadBytes*/) {
  // The pointers are passed without a move, so the builder keeps its own references and Build can
  // be called again.
  return std::make_shared<Download::MultiPartDownload>(url, bufferSize, numberOfParts, offset,
                                                       downloadBuilder, requestBuilder, downloadChecker,
                                                       alreadyDownloadedRanges);
}

}  // namespace Vellor::Downloader::Business::DownloadBuilder
