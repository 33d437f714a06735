/*
 * Checks that DownloadChecker turns a server's answer into a result with range support, size and
 * status, and that it reports failures in that same result rather than by throwing. Both tests
 * send real requests to a local server through a SimpleWebRequestBuilder.
 */
#include "resources/download/utils/download_checker.h"

#include <gtest/gtest.h>

#include "engine/net/http.h"
#include "resources/download/utils/simple_web_request_builder.h"
#include "support/http_test_server.h"

namespace Vellor::Downloader::Business::Utils {
namespace {

using Contract::DownloadCheckResult;
using zr5::test::HttpExchange;
using zr5::test::HttpTestServer;

TEST(DownloadChecker, ReadsRangeSupportSizeAndStatus) {
  struct Case {
    std::optional<std::string> acceptRanges;
    bool supports;
  };
  // "bytes" counts in any letter case and anywhere in a comma-separated list. An empty header and
  // no header at all both mean no support.
  const std::vector<Case> cases = {{"bytes", true}, {"BYTES", true}, {"none, Bytes", true},
                                   {"none", false}, {"", false},     {std::nullopt, false}};
  HttpTestServer server([&](HttpExchange& x) {
    // The request's index selects the case, so the loop below must send exactly one request per
    // case and in the same order.
    const Case& c = cases.at(static_cast<std::size_t>(x.Index()));
    zr5::test::HttpTestHeaders headers;
    if (c.acceptRanges) headers.emplace_back("Accept-Ranges", *c.acceptRanges);
    x.Respond(200, "0123456789", headers);
  });
  DownloadChecker checker;
  SimpleWebRequestBuilder builder;
  for (const Case& c : cases) {
    DownloadCheckResult result = checker.CheckDownload(server.Url(), builder);
    EXPECT_TRUE(result.Success);
    EXPECT_EQ(result.SupportsResume, c.supports) << c.acceptRanges.value_or("<none>");
    EXPECT_EQ(result.Size, 10);
    EXPECT_EQ(result.StatusCode, 200);
    EXPECT_FALSE(result.Exception);
  }
  // The check asks for the whole resource.
  EXPECT_FALSE(server.Requests().at(0).Header("Range"));
}

TEST(DownloadChecker, FailuresGiveAResultInsteadOfAnError) {
  HttpTestServer server([](HttpExchange& x) { x.Respond(503, "busy"); });
  DownloadChecker checker;
  SimpleWebRequestBuilder builder;
  DownloadCheckResult refused = checker.CheckDownload(server.Url(), builder);
  EXPECT_FALSE(refused.Success);
  EXPECT_EQ(refused.Size, 0);
  EXPECT_EQ(refused.StatusCode, 503);
  EXPECT_TRUE(refused.Exception);

  // Nothing listens on the port of a stopped server.
  std::string unreachable = server.Url();
  // The address is taken before the stop, while the server still has its port.
  server.Stop();
  DownloadCheckResult failed = checker.CheckDownload(unreachable, builder);
  EXPECT_FALSE(failed.Success);
  EXPECT_EQ(failed.Size, 0);
  // Without a response there is no status at all, unlike the refusal above, which keeps its 503.
  EXPECT_FALSE(failed.StatusCode);
  EXPECT_TRUE(failed.Exception);
  // The request builder throws ArgumentError for an address of this kind; the checker has to turn
  // that into a failed result as well.
  DownloadCheckResult notHttp = checker.CheckDownload("file:///etc/hostname", builder);
  EXPECT_FALSE(notHttp.Success);
  EXPECT_TRUE(notHttp.Exception);
}

}  // namespace
}  // namespace Vellor::Downloader::Business::Utils
