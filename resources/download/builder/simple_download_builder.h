#pragma once
// Makes simple downloads with one request builder and one checker.

#include <memory>

#include "resources/download/contract/interfaces.h"

namespace Vellor::Downloader::Business::DownloadBuilder {

class SimpleDownloadBuilder : public Contract::IDownloadBuilder {
 public:
  // A missing request builder throws engine::ArgumentError "requestBuilder", a missing checker
  // "downloadChecker".
  SimpleDownloadBuilder(std::shared_ptr<Contract::IWebRequestBuilder> requestBuilder,
                        std::shared_ptr<Contract::IDownloadChecker> downloadChecker);

  std::shared_ptr<Contract::IDownload> Build(const std::string& url, std::int32_t bufferSize,
                                             std::optional<std::int64_t> offset,
                                             std::optional<std::int64_t> maxReadBytes) override;

 private:
  std::shared_ptr<Contract::IWebRequestBuilder> requestBuilder;
  std::shared_ptr<Contract::IDownloadChecker> downloadChecker;
};

}  // namespace Vellor::Downloader::Business::DownloadBuilder
