#include "resources/download/utils/download_checker.h"

#include <algorithm>
#include <cctype>

#include "engine/core/text.h"
#include "engine/net/http.h"

namespace Vellor::Downloader::Business::Utils {

Contract::DownloadCheckResult DownloadChecker::CheckDownload(const engine::HttpResponse& response) {
  Contract::DownloadCheckResult result;
  auto ranges = response.Header("Accept-Ranges");
  if (ranges && !ranges->empty()) {
    result.SupportsResume = engine::AsciiLower(*ranges).find("bytes") != std::string::npos;
  }
  result.Size = response.ContentLength();
  result.StatusCode = response.StatusCode();
  result.Success = true;
  return result;
}

Contract::DownloadCheckResult DownloadChecker::CheckDownload(const std::string& url,
                                                             Contract::IWebRequestBuilder& requestBuilder) {
  Contract::DownloadCheckResult result;
  try {
    auto request = requestBuilder.CreateRequest(url, std::nullopt);
    auto response = request->GetResponse();
    result = CheckDownload(*response);
    response->Close();
  } catch (const engine::HttpError& e) {
    result.Exception = std::current_exception();
    result.StatusCode = e.StatusCode();
  } catch (...) {
    result.Exception = std::current_exception();
  }
  return result;
}

}  // namespace Vellor::Downloader::Business::Utils
