#pragma once
// Makes the requests of the download component: a GET from a byte offset and the HEAD that tells a file's
// length.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "resources/download/contract/interfaces.h"

namespace Vellor::Downloader::Business::Utils {

class SimpleWebRequestBuilder : public Contract::IWebRequestBuilder {
 public:
  SimpleWebRequestBuilder() = default;
  explicit SimpleWebRequestBuilder(std::optional<std::string> proxy) : proxy(std::move(proxy)) {}

  // A GET of `url` made by Util::MakeWebRequest, through `proxy` when set; from `offset` on
  // ("Range: bytes=<offset>-") when it is above 0. Throws engine::ArgumentError for an address that is
  // not http or https.
  std::shared_ptr<engine::HttpRequest> CreateRequest(const std::string& url,
                                                     std::optional<std::int64_t> offset) override;

  // The content length of a HEAD response for `url`, -1 when it gives none. Blocks; errors of the request
  // (engine::HttpError) reach the caller.
  std::int64_t GetFileLength(const std::string& url);

  // Writes the header "Range: bytes=<offset>-" directly.
  static void AddLongRangeRaw(engine::HttpRequest& request, std::int64_t offset);

  // A web proxy for the requests ("http://host:port"), or none.
  std::optional<std::string> proxy;
};

}  // namespace Vellor::Downloader::Business::Utils
