#pragma once
// What a download learns from the head of a response.

#include <cstdint>
#include <exception>
#include <optional>

namespace Vellor::Downloader::Business::Contract {

struct DownloadCheckResult {
  DownloadCheckResult() = default;
  DownloadCheckResult(bool success, std::int64_t size, std::optional<std::int32_t> statusCode,
                      bool supportsResume, std::exception_ptr exception)
      : Success(success),
        Size(size),
        StatusCode(statusCode),
        SupportsResume(supportsResume),
        Exception(std::move(exception)) {}

  // The check got a response.
  bool Success = false;
  // Content length of the response, -1 when it gives none; a simple download adds its effective offset.
  std::int64_t Size = 0;
  // HTTP status of the response or of the error's response.
  std::optional<std::int32_t> StatusCode;
  // The response announces byte ranges.
  bool SupportsResume = false;
  // The error of a failed check.
  std::exception_ptr Exception;
};

}  // namespace Vellor::Downloader::Business::Contract
