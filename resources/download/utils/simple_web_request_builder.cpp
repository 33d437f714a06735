#include "resources/download/utils/simple_web_request_builder.h"

#include <fmt/format.h>

#include "engine/log/error.h"
#include "engine/net/http.h"
#include "foundation/paths/util.h"

namespace Vellor::Downloader::Business::Utils {
namespace {

std::shared_ptr<engine::HttpRequest> MakeRequest(const std::string& url) {
  auto request = Brimwick::Util::MakeWebRequest(url);
  if (!request) throw engine::ArgumentError(fmt::format("Not an HTTP address: {}", url));
  return request;
}

}  // namespace

std::shared_ptr<engine::HttpRequest> SimpleWebRequestBuilder::CreateRequest(
    const std::string& url, std::optional<std::int64_t> offset) {
  auto request = MakeRequest(url);
  if (proxy) request->SetProxy(*proxy);
  if (offset && *offset > 0) request->SetRangeFrom(*offset);
  return request;
}

std::int64_t SimpleWebRequestBuilder::GetFileLength(const std::string& url) {
  auto request = MakeRequest(url);
  if (proxy) request->SetProxy(*proxy);
  request->SetMethod("HEAD");
  return request->GetResponse()->ContentLength();
}

void SimpleWebRequestBuilder::AddLongRangeRaw(engine::HttpRequest& request, std::int64_t offset) {
  request.SetHeader("Range", fmt::format("bytes={0}-", offset));
}

}  // namespace Vellor::Downloader::Business::Utils
