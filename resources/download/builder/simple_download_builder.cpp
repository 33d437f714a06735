/*
 * Two collaborators are checked at construction and then passed to every simple download that
 * Build makes. The builder holds no state about single downloads, so calls to Build do not depend
 * on each other.
 */
#include "resources/download/builder/simple_download_builder.h"

#include "engine/log/error.h"
#include "resources/download/transfer/simple_download.h"

namespace Vellor::Downloader::Business::DownloadBuilder {

SimpleDownloadBuilder::SimpleDownloadBuilder(std::shared_ptr<Contract::IWebRequestBuilder> requestBuilder_,
                                             std::shared_ptr<Contract::IDownloadChecker> downloadChecker_)
    : requestBuilder(std::move(requestBuilder_)), downloadChecker(std::move(downloadChecker_)) {
  // The members are tested because the parameters were moved from above. When both are missing,
  // the error names requestBuilder, as it is tested first.
  if (!requestBuilder) throw engine::ArgumentError("requestBuilder");
  if (!downloadChecker) throw engine::ArgumentError("downloadChecker");
}

std::shared_ptr<Contract::IDownload> SimpleDownloadBuilder::Build(const std::string& url,
                                                                  std::int32_t bufferSize,
                                                                  std::optional<std::int64_t> offset,
                                                                  std::optional<std::int64_t> maxReadBytes) {
  // An empty offset or maxReadBytes is passed on as it is, with no default filled in here.
  return std::make_shared<Download::SimpleDownload>(url, bufferSize, offset, maxReadBytes, requestBuilder,
                                                    downloadChecker);
}

}  // namespace Vellor::Downloader::Business::DownloadBuilder
