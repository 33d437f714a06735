#pragma once
// Makes resuming downloads with one set of retry settings over one inner builder.

#include <memory>

#include "resources/download/contract/interfaces.h"

namespace Vellor::Downloader::Business::DownloadBuilder {

class ResumingDownloadBuilder : public Contract::IDownloadBuilder {
 public:
  // Checks in order: timeForHeartbeat <= 0 "timeForHeartbeat <= 0"; timeToRetry <= 0 "timeToRetry <= 0";
  // downloadBuilder missing "downloadBuilder" (engine::ArgumentError).
  ResumingDownloadBuilder(std::int32_t timeForHeartbeat, std::int32_t timeToRetry,
                          std::optional<std::int32_t> maxRetries,
                          std::shared_ptr<Contract::IDownloadBuilder> downloadBuilder);

  std::shared_ptr<Contract::IDownload> Build(const std::string& url, std::int32_t bufferSize,
                                             std::optional<std::int64_t> offset,
                                             std::optional<std::int64_t> maxReadBytes) override;

 private:
  std::int32_t timeForHeartbeat;
  std::int32_t timeToRetry;
  std::optional<std::int32_t> maxRetries;
  std::shared_ptr<Contract::IDownloadBuilder> downloadBuilder;
};

}  // namespace Vellor::Downloader::Business::DownloadBuilder
