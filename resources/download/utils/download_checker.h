#pragma once
// Reads from a response what a download needs: size, byte-range support and status.

#include "resources/download/contract/interfaces.h"

namespace Vellor::Downloader::Business::Utils {

class DownloadChecker : public Contract::IDownloadChecker {
 public:
  // Success; Size = the content length (-1 when none); StatusCode; SupportsResume when "Accept-Ranges"
  // is present, not empty and contains "bytes" in any letter case.
  Contract::DownloadCheckResult CheckDownload(const engine::HttpResponse& response) override;

  // A GET of the whole resource whose response is read at once and released, so only its head is used.
  // Never throws: a failure gives Success false, Size 0, the error and, when an HTTP response came with
  // it, its status.
  Contract::DownloadCheckResult CheckDownload(const std::string& url,
                                              Contract::IWebRequestBuilder& requestBuilder) override;
};

}  // namespace Vellor::Downloader::Business::Utils
