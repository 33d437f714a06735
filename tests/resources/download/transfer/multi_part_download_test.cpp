/*
 * Runs MultiPartDownload against a local HTTP server and checks how it divides the missing bytes
 * among several part requests. Start first sends one check request, which must succeed and
 * announce range support; then it works out the gaps left by the ranges already done, splits them
 * until there is one per part and fetches them through the part builder. Finished pieces are
 * merged into the list of done ranges, which is also what a later download continues from. The
 * tests look at results directly after Start, which returns only when the download has ended.
 */
#include "resources/download/transfer/multi_part_download.h"

#include <gtest/gtest.h>

#include "engine/log/error.h"
#include "engine/net/http.h"
#include "resources/download/builder/multi_part_download_builder.h"
#include "resources/download/builder/simple_download_builder.h"
#include "resources/download/contract/exceptions.h"
#include "resources/download/utils/download_checker.h"
#include "resources/download/utils/simple_web_request_builder.h"
#include "support/http_test_server.h"
#include "tests/resources/download/download_test_support.h"

namespace Vellor::Downloader::Business::Download {
namespace {

using Contract::DownloadRange;
using Contract::Enums::DownloadState;
using test::EventRecorder;
using zr5::test::ContentOptions;
using zr5::test::HttpExchange;
using zr5::test::HttpTestServer;
using zr5::test::ServeContent;
using Ranges = std::vector<DownloadRange>;

// Builds downloads whose parts are simple downloads, with one request builder and one checker
// shared by the whole download and its parts.
class MultiPartDownloadTest : public ::testing::Test {
 protected:
  // The HTTP settings are shared by the whole process and a multi-part builder changes the
  // connection limit. Without the reset that change would reach the tests that run afterwards.
  void TearDown() override { engine::Http::ResetSettings(); }

  std::shared_ptr<MultiPartDownload> Make(const std::string& url, int parts, Ranges done = {}) {
    // The done ranges live in a list object that the download shares rather than owns, so it is
    // filled before the download is made.
    auto list = std::make_shared<SharedDownloadRanges>();
    list->ranges = std::move(done);
    auto partBuilder = std::make_shared<DownloadBuilder::SimpleDownloadBuilder>(requests_, checker_);
    return std::make_shared<MultiPartDownload>(url, 1000, parts, std::nullopt, partBuilder, requests_,
                                               checker_, list);
  }

  // The Range headers of the part requests, after the initial check.
  static std::vector<std::string> PartRanges(const HttpTestServer& server) {
    std::vector<std::string> ranges;
    auto requests = server.Requests();
    // Starts at 1 because request 0 is the check. A request without a Range header is shown as
    // "-", which is what a part beginning at byte 0 sends.
    for (std::size_t i = 1; i < requests.size(); ++i)
      ranges.push_back(requests[i].Header("Range").value_or("-"));
    return ranges;
  }

  std::shared_ptr<Utils::SimpleWebRequestBuilder> requests_ =
      std::make_shared<Utils::SimpleWebRequestBuilder>();
  std::shared_ptr<Utils::DownloadChecker> checker_ = std::make_shared<Utils::DownloadChecker>();
  const std::string content_ = "0123456789";
};

TEST_F(MultiPartDownloadTest, SplitsTheLargestRangeUntilThereIsOnePerPart) {
  struct Case {
    int parts;
    std::vector<std::string> requests;
  };
  // With three parts, (0, 10) splits into (0, 5) and (5, 5). The first of these equal halves is
  // split again into (0, 2) and (2, 3), and the new halves go behind (5, 5), which gives the order
  // 5, 0, 2. The requested ranges have no end, so a part has to stop by itself where its range
  // ends.
  for (const Case& c : {Case{1, {"-"}}, Case{2, {"-", "bytes=5-"}}, Case{3, {"bytes=5-", "-", "bytes=2-"}}}) {
    HttpTestServer server([&](HttpExchange& x) { ServeContent(x, content_); });
    auto download = Make(server.Url(), c.parts);
    EventRecorder events(*download);
    download->Start();
    EXPECT_EQ(PartRanges(server), c.requests) << c.parts;
    EXPECT_EQ(events.Events().back(), "completed");
    EXPECT_EQ(download->State(), DownloadState::Finished);
    // The pieces of all parts must have joined into a single range; adjacent ranges left apart
    // would fail here.
    EXPECT_EQ(download->AlreadyDownloadedRanges(), (Ranges{{0, 10}}));
    EXPECT_TRUE(download->ToDoRanges().empty());
    std::string file(10, '?');
    // Places each piece by its offset, because pieces of different parts need not arrive in file
    // order. The text keeps its ten characters only if no piece runs past the end.
    for (const auto& piece : events.Pieces()) file.replace(piece.offset, piece.bytes.size(), piece.bytes);
    EXPECT_EQ(file, content_);
  }
}

TEST_F(MultiPartDownloadTest, ContinuesAroundTheRangesAlreadyDone) {
  HttpTestServer server([&](HttpExchange& x) { ServeContent(x, content_); });
  // Done are bytes 0 to 3 and 6 to 7, six in all. That leaves the gaps (4, 2) and (8, 2), already
  // one per part, so nothing is split.
  auto download = Make(server.Url(), 2, {{0, 4}, {6, 2}});
  EventRecorder events(*download);
  download->Start();
  EXPECT_EQ(events.Started().at(0).AlreadyDownloadedSize, 6);
  EXPECT_EQ(PartRanges(server), (std::vector<std::string>{"bytes=4-", "bytes=8-"}));
  EXPECT_EQ(download->AlreadyDownloadedRanges(), (Ranges{{0, 10}}));
  EXPECT_EQ(events.Events().back(), "completed");
}

// A part that keeps failing is asked for again a few times, then the download ends as cancelled, its
// ranges telling what is done: the piece (4, 2) joined (0, 4) and (6, 2) into (0, 8).
TEST_F(MultiPartDownloadTest, APartThatKeepsFailingEndsTheDownloadAfterItsRetries) {
  HttpTestServer server([&](HttpExchange& x) {
    // Only the part at byte 8 fails. The check request and the part at byte 4 are served normally,
    // so the download gets past its start and makes some progress first.
    if (x.Request().Header("Range") == "bytes=8-") {
      x.Respond(500, "broken");
    } else {
      ServeContent(x, content_);
    }
  });
  auto download = Make(server.Url(), 2, {{0, 4}, {6, 2}});
  EventRecorder events(*download);
  download->Start();
  EXPECT_EQ(events.Events().back(), "cancelled");
  EXPECT_NE(events.CancelMessage().find("500"), std::string::npos);
  EXPECT_EQ(download->AlreadyDownloadedRanges(), (Ranges{{0, 8}}));
  EXPECT_EQ(download->ToDoRanges(), (Ranges{{8, 2}}));
  auto ranges = PartRanges(server);
  // The first request for the part plus its retries.
  EXPECT_EQ(std::count(ranges.begin(), ranges.end(), "bytes=8-"), 1 + MultiPartDownload::kMaxPartRetries);
  EXPECT_EQ(download->State(), DownloadState::Cancelled);
}

TEST_F(MultiPartDownloadTest, NothingLeftToFetchCompletesAtOnce) {
  HttpTestServer server([&](HttpExchange& x) { ServeContent(x, content_); });
  auto download = Make(server.Url(), 4, {{0, 10}});
  EventRecorder events(*download);
  download->Start();
  EXPECT_EQ(events.Events(), (std::vector<std::string>{"started", "completed"}));
  // The check is the only request: with no gap left, no part is started, however many were asked
  // for, and no data event is raised.
  EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(MultiPartDownloadTest, TheInitialCheckMustSucceedAndAnnounceRanges) {
  HttpTestServer server([&](HttpExchange& x) {
    if (x.Request().target == "/missing") {
      x.Respond(404);
    } else {
      ServeContent(x, content_, ContentOptions{.acceptRanges = false});
    }
  });
  auto plain = Make(server.Url("/plain"), 2);
  EXPECT_THROW(plain->Start(), Contract::Exceptions::ResumingNotSupportedException);
  // The error leaves Start as an exception and not as a cancelled event, and the state stays at
  // Running. The state alone therefore does not tell a caller that data is flowing.
  EXPECT_EQ(plain->State(), DownloadState::Running);

  auto missing = Make(server.Url("/missing"), 2);
  try {
    missing->Start();
    FAIL() << "no error";
  } catch (const Contract::Exceptions::DownloadCheckNotSuccessfulException& e) {
    EXPECT_STREQ(e.what(), "Download check was not successful. HTTP status code: 404");
    EXPECT_EQ(e.DownloadCheckResult().StatusCode, 404);
    // The original error is kept inside, next to the status code of the check.
    EXPECT_TRUE(e.InnerException());
  }
}

TEST_F(MultiPartDownloadTest, ArgumentsAndTheConnectionLimit) {
  auto partBuilder = std::make_shared<DownloadBuilder::SimpleDownloadBuilder>(requests_, checker_);
  auto message = [](auto make) {
    try {
      make();
    } catch (const engine::ArgumentError& e) {
      return std::string(e.what());
    }
    return std::string("<none>");
  };
  EXPECT_EQ(
      message([&] { MultiPartDownload("http://a/", 1, 0, {}, partBuilder, requests_, checker_, nullptr); }),
      "numberOfParts <= 0");
  EXPECT_EQ(message([&] { MultiPartDownload("http://a/", 1, 2, {}, nullptr, requests_, checker_, nullptr); }),
            "downloadBuilder");
  using DownloadBuilder::MultiPartDownloadBuilder;
  EXPECT_EQ(message([&] { MultiPartDownloadBuilder(0, partBuilder, requests_, checker_, nullptr); }),
            "numberOfParts <= 0");
  EXPECT_EQ(message([&] { MultiPartDownloadBuilder(2, nullptr, requests_, checker_, nullptr); }),
            "downloadBuilder");
  EXPECT_EQ(message([&] { MultiPartDownloadBuilder(2, partBuilder, nullptr, checker_, nullptr); }),
            "requestBuilder");
  EXPECT_EQ(message([&] { MultiPartDownloadBuilder(2, partBuilder, requests_, nullptr, nullptr); }),
            "downloadChecker");

  EXPECT_EQ(engine::Http::Settings().maxConnectionsPerServer, 2);
  MultiPartDownloadBuilder builder(6, partBuilder, requests_, checker_, nullptr);
  auto a = std::dynamic_pointer_cast<MultiPartDownload>(builder.Build("http://a/", 10, {}, 99));
  auto b = std::dynamic_pointer_cast<MultiPartDownload>(builder.Build("http://b/", 10, {}, {}));
  // The limit has risen from 2 to the number of parts; with fewer connections allowed per server,
  // the six parts could not all run at the same time.
  EXPECT_EQ(engine::Http::Settings().maxConnectionsPerServer, 6);
  // Set on one download and read from the other: downloads made by the same builder share one list
  // of done ranges.
  a->SetAlreadyDownloadedRanges({{0, 3}});
  EXPECT_EQ(b->AlreadyDownloadedRanges(), (Ranges{{0, 3}}));
}

}  // namespace
}  // namespace Vellor::Downloader::Business::Download
