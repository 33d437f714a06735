#pragma once
// Makes multi-part downloads that share one list of already-downloaded ranges.

#include <memory>

#include "resources/download/contract/interfaces.h"
#include "resources/download/transfer/multi_part_download.h"

namespace Vellor::Downloader::Business::DownloadBuilder {

class MultiPartDownloadBuilder : public Contract::IDownloadBuilder {
 public:
  // Checks in order: numberOfParts <= 0 "numberOfParts <= 0"; missing downloadBuilder, requestBuilder or
  // downloadChecker by name. A missing range list becomes an empty one.
  MultiPartDownloadBuilder(std::int32_t numberOfParts,
                           std::shared_ptr<Contract::IDownloadBuilder> downloadBuilder,
                           std::shared_ptr<Contract::IWebRequestBuilder> requestBuilder,
                           std::shared_ptr<Contract::IDownloadChecker> downloadChecker,
                           std::shared_ptr<Download::SharedDownloadRanges> alreadyDownloadedRanges);

  // `maxReadBytes` is ignored; every download shares the builder's range list.
  std::shared_ptr<Contract::IDownload> Build(const std::string& url, std::int32_t bufferSize,
                                             std::optional<std::int64_t> offset,
                                             std::optional<std::int64_t> maxReadBytes) override;

 private:
  std::int32_t numberOfParts;
  std::shared_ptr<Contract::IDownloadBuilder> downloadBuilder;
  std::shared_ptr<Contract::IWebRequestBuilder> requestBuilder;
  std::shared_ptr<Contract::IDownloadChecker> downloadChecker;
  std::shared_ptr<Download::SharedDownloadRanges> alreadyDownloadedRanges;
};

}  // namespace Vellor::Downloader::Business::DownloadBuilder
