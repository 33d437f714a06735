/*
 * Checks the requests that SimpleWebRequestBuilder creates, their range header, proxy and accepted
 * addresses, and the file length it reads through a HEAD request. The first test inspects the
 * request objects without sending them; the second needs a local server.
 */
#include "resources/download/utils/simple_web_request_builder.h"

#include <gtest/gtest.h>

#include "engine/log/error.h"
#include "engine/net/http.h"
#include "support/http_test_server.h"

namespace Vellor::Downloader::Business::Utils {
namespace {

using zr5::test::HttpExchange;
using zr5::test::HttpTestServer;

// Offset 0 and no offset both give a request without a Range header, since the whole file is
// wanted either way.
TEST(SimpleWebRequestBuilder, AsksForTheBytesFromAnOffsetAboveZeroOnly) {
  SimpleWebRequestBuilder builder;
  struct Case {
    std::optional<std::int64_t> offset;
    std::optional<std::string> range;
  };
  for (const Case& c :
       {Case{std::nullopt, std::nullopt}, Case{0, std::nullopt}, Case{1048576, "bytes=1048576-"}}) {
    auto request = builder.CreateRequest("http://127.0.0.1/a.ab", c.offset);
    EXPECT_EQ(request->Method(), "GET");
    EXPECT_EQ(request->Header("Range"), c.range);
  }
  EXPECT_EQ(builder.CreateRequest("http://127.0.0.1/a", std::nullopt)->Proxy(), "");
  SimpleWebRequestBuilder proxied(std::string("http://proxy:3128"));
  EXPECT_EQ(proxied.CreateRequest("http://127.0.0.1/a", std::nullopt)->Proxy(), "http://proxy:3128");
  EXPECT_THROW(builder.CreateRequest("file:///etc/hostname", std::nullopt), engine::ArgumentError);

  auto raw = builder.CreateRequest("http://127.0.0.1/a", std::nullopt);
  // 5000000000 does not fit in 32 bits, so the header comes out right only if the offset stays 64
  // bits wide all the way.
  SimpleWebRequestBuilder::AddLongRangeRaw(*raw, 5000000000LL);
  EXPECT_EQ(raw->Header("Range"), "bytes=5000000000-");
}

TEST(SimpleWebRequestBuilder, FileLengthFromHead) {
  HttpTestServer server([](HttpExchange& x) {
    if (x.Request().target == "/sized") {
      x.Respond(200, std::string(4321, 'x'));
    } else if (x.Request().target == "/unsized") {
      // A head without Content-Length: the length is then reported as -1, whereas an error status
      // throws.
      x.SendHead(200, {});
    } else {
      x.Respond(404);
    }
  });
  SimpleWebRequestBuilder builder;
  EXPECT_EQ(builder.GetFileLength(server.Url("/sized")), 4321);
  EXPECT_EQ(builder.GetFileLength(server.Url("/unsized")), -1);
  EXPECT_THROW(builder.GetFileLength(server.Url("/missing")), engine::HttpError);
  for (const auto& request : server.Requests()) EXPECT_EQ(request.method, "HEAD");
}

}  // namespace
}  // namespace Vellor::Downloader::Business::Utils
