/*
 * Runs SimpleDownload passes against a local HTTP test server and checks the events they raise,
 * the bytes they hand over and the state they end in. A test scripts the server's answer, builds a
 * download through the fixture and attaches an EventRecorder before calling Start, so that the
 * first event is caught too. Start runs the whole pass on the calling thread, which lets the
 * checks follow it directly; stopping a pass in mid-read therefore takes a second thread. Trouble
 * during a pass arrives as a cancelled event, while bad arguments and a Start in the wrong state
 * throw.
 */
#include "resources/download/transfer/simple_download.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/log/error.h"
#include "engine/net/http.h"
#include "resources/download/builder/simple_download_builder.h"
#include "resources/download/contract/exceptions.h"
#include "resources/download/utils/download_checker.h"
#include "resources/download/utils/simple_web_request_builder.h"
#include "support/http_test_server.h"
#include "tests/resources/download/download_test_support.h"

namespace Vellor::Downloader::Business::Download {
namespace {

using namespace std::chrono_literals;
using Contract::Enums::DownloadState;
using test::EventRecorder;
using test::Pattern;
using zr5::test::ContentOptions;
using zr5::test::HttpExchange;
using zr5::test::HttpTestServer;
using zr5::test::ServeContent;

class SimpleDownloadTest : public ::testing::Test {
 protected:
  // The buffer size comes last here so that it can default, although the constructor takes it
  // second. Piece sizes in the tests follow from the default of 1000.
  std::shared_ptr<SimpleDownload> Make(const std::string& url, std::optional<std::int64_t> offset,
                                       std::optional<std::int64_t> maxReadBytes = std::nullopt,
                                       std::int32_t bufferSize = 1000) {
    return std::make_shared<SimpleDownload>(url, bufferSize, offset, maxReadBytes, requests_, checker_);
  }

  std::shared_ptr<Utils::SimpleWebRequestBuilder> requests_ =
      std::make_shared<Utils::SimpleWebRequestBuilder>();
  std::shared_ptr<Utils::DownloadChecker> checker_ = std::make_shared<Utils::DownloadChecker>();
  // The offsets and sizes expected below are worked out from these 10000 bytes. The server
  // handlers capture the member by reference, which works because the fixture outlives each test's
  // server.
  const std::string content_ = Pattern(10000);
};

TEST_F(SimpleDownloadTest, FromAnOffsetAsksForTheRestAndReportsItAtItsPosition) {
  HttpTestServer server([&](HttpExchange& x) { ServeContent(x, content_); });
  auto download = Make(server.Url("/f"), 4000);
  EventRecorder events(*download);
  download->Start();
  // The 6000 bytes need several reads through a 1000-byte buffer, yet one "data" entry is
  // expected: a run of pieces counts as one entry in this list, while Pieces() keeps them apart.
  EXPECT_EQ(events.Events(), (std::vector<std::string>{"started", "data", "completed"}));
  EXPECT_EQ(download->State(), DownloadState::Finished);
  EXPECT_EQ(server.Requests().at(0).Header("Range"), "bytes=4000-");
  ASSERT_EQ(events.Started().size(), 1u);
  EXPECT_EQ(events.Started()[0].AlreadyDownloadedSize, 4000);
  // Size is that of the whole file, not of the 6000 bytes still to come: 4000 already there plus
  // 6000 in this response.
  EXPECT_EQ(events.Started()[0].CheckResult.Size, 10000);
  EXPECT_TRUE(events.Started()[0].CheckResult.SupportsResume);
  events.ExpectContiguousFrom(4000);
  EXPECT_EQ(events.Joined(), content_.substr(4000));
}

TEST_F(SimpleDownloadTest, AWholeBodyIsReportedFromZeroWhateverTheServerAnnounces) {
  // 200 to a ranged request, with and without "Accept-Ranges": the bytes are the whole file.
  for (bool announces : {false, true}) {
    HttpTestServer server([&](HttpExchange& x) {
      ServeContent(x, content_, ContentOptions{.acceptRanges = announces, .honourRange = false});
    });
    auto download = Make(server.Url(), 4000);
    EventRecorder events(*download);
    download->Start();
    ASSERT_EQ(events.Started().size(), 1u);
    // The requested 4000 must be dropped once the server sends the whole file. Keeping it would
    // place every byte 4000 positions too far along.
    EXPECT_EQ(events.Started()[0].AlreadyDownloadedSize, 0) << announces;
    EXPECT_EQ(events.Started()[0].CheckResult.Size, 10000);
    events.ExpectContiguousFrom(0);
    EXPECT_EQ(events.Joined(), content_);
    EXPECT_EQ(download->State(), DownloadState::Finished);
  }
}

// An offset, even 0, makes both 200 and 206 acceptable. Without one a 206 is refused, just like
// 304 and 404, because no part was asked for.
TEST_F(SimpleDownloadTest, StatusRulesDependOnTheOffset) {
  HttpTestServer server([&](HttpExchange& x) {
    const std::string& target = x.Request().target;
    if (target == "/partial") {
      x.Respond(206, "abc", {{"Content-Range", "bytes 0-2/3"}});
    } else if (target == "/not-modified") {
      x.Respond(304);
    } else if (target == "/missing") {
      x.Respond(404, "no");
    } else {
      x.Respond(200, "abc");
    }
  });
  struct Case {
    const char* path;
    std::optional<std::int64_t> offset;
    // Either the word "completed" or a text that the cancel message has to contain.
    std::string outcome;
  };
  for (const Case& c : {Case{"/partial", 0, "completed"}, Case{"/plain", 0, "completed"},
                        Case{"/partial", std::nullopt, "Invalid HTTP status code: PartialContent"},
                        Case{"/not-modified", std::nullopt, "Invalid HTTP status code: NotModified"},
                        Case{"/missing", std::nullopt, "404"}}) {
    auto download = Make(server.Url(c.path), c.offset);
    EventRecorder events(*download);
    download->Start();
    if (c.outcome == "completed") {
      EXPECT_EQ(events.Events().back(), "completed") << c.path;
      EXPECT_EQ(events.Joined(), "abc");
    } else {
      // "cancelled" stands alone: the status is judged before the start is reported, so
      // subscribers never see a "started" for a refused response.
      EXPECT_EQ(events.Events(), std::vector<std::string>{"cancelled"}) << c.path;
      EXPECT_NE(events.CancelMessage().find(c.outcome), std::string::npos) << events.CancelMessage();
      EXPECT_EQ(download->State(), DownloadState::Cancelled);
    }
  }
  // An explicit offset of 0 sends no range.
  for (const auto& request : server.Requests()) EXPECT_FALSE(request.Header("Range"));
}

TEST_F(SimpleDownloadTest, AShortBodyCancelsAfterReportingWhatCame) {
  HttpTestServer server([&](HttpExchange& x) {
    // The head promises 10000 bytes and the body stops at 9999, so a single lacking byte must be
    // enough to turn the end of the stream into a cancel. The bytes that did arrive are still
    // handed over in order.
    x.SendHead(200, {{"Content-Length", "10000"}});
    x.SendBody(std::string_view(content_).substr(0, 9999));
    x.Drop();
  });
  auto download = Make(server.Url(), std::nullopt);
  EventRecorder events(*download);
  download->Start();
  EXPECT_EQ(events.Events().back(), "cancelled");
  EXPECT_EQ(events.CancelMessage(), "Downloading is interrupted by unknown operations");
  EXPECT_EQ(events.Joined(), content_.substr(0, 9999));
}

TEST_F(SimpleDownloadTest, AnUnknownLengthCompletesAtTheEndOfTheBody) {
  HttpTestServer server(
      [&](HttpExchange& x) { ServeContent(x, content_, ContentOptions{.sendLength = false}); });
  auto download = Make(server.Url(), 2000);
  EventRecorder events(*download);
  download->Start();
  // An unknown length counts as -1 and the offset is added to it, giving 2000 + -1 = 1999. Size is
  // no usable total in this case, and the pass has to take the end of the body as its normal end.
  EXPECT_EQ(events.Started().at(0).CheckResult.Size, 2000 - 1);
  EXPECT_EQ(events.Events().back(), "completed");
  EXPECT_EQ(events.Joined(), content_.substr(2000));
}

TEST_F(SimpleDownloadTest, TheReadLimitCutsTheLastPieceAndCompletes) {
  HttpTestServer server([&](HttpExchange& x) { ServeContent(x, content_); });
  // The limit counts from the offset, not from the start of the file: bytes 100 to 2599 are read,
  // in pieces of 1000, 1000 and 500.
  auto limited = Make(server.Url(), 100, 2500);
  EventRecorder events(*limited);
  limited->Start();
  EXPECT_EQ(events.Events().back(), "completed");
  EXPECT_EQ(events.Joined(), content_.substr(100, 2500));
  EXPECT_EQ(events.Pieces().back().bytes.size(), 500u);

  // A limit of 0 is a real limit, unlike nullopt. The pass still starts and completes but hands
  // over no data.
  auto zero = Make(server.Url(), std::nullopt, 0);
  EventRecorder none(*zero);
  zero->Start();
  EXPECT_EQ(none.Events(), (std::vector<std::string>{"started", "completed"}));
}

// A Stop on a download that has not run is remembered, yet it does not block the first Start. That
// Start still sends its request and reports "started", then ends before any data with the state
// left at Stopped. A second Start throws, so another pass needs a new object.
TEST_F(SimpleDownloadTest, StartsOnceAndAStopBeforeTheStartEndsItAtTheFirstCheck) {
  HttpTestServer server([&](HttpExchange& x) { ServeContent(x, content_); });
  auto download = Make(server.Url(), std::nullopt);
  EventRecorder events(*download);
  download->Stop();
  download->Start();
  EXPECT_EQ(events.Events(), (std::vector<std::string>{"stopped", "started"}));
  EXPECT_EQ(download->State(), DownloadState::Stopped);
  EXPECT_EQ(server.RequestCount(), 1u);
  try {
    download->Start();
    FAIL() << "no error";
  } catch (const Contract::Exceptions::InvalidOperationException& e) {
    EXPECT_STREQ(e.what(), "Invalid state: Stopped");
  }

  auto running = Make(server.Url(), std::nullopt);
  // Start is called again from inside the started event, the one moment when a single thread can
  // find the state at Running. The handler catches the exception itself, because an error that
  // leaves a subscriber cancels the pass.
  running->DownloadStarted().Subscribe([&](const auto&) {
    try {
      running->Start();
      ADD_FAILURE() << "no error";
    } catch (const Contract::Exceptions::InvalidOperationException& e) {
      EXPECT_STREQ(e.what(), "Invalid state: Running");
    }
  });
  running->Start();
}

TEST_F(SimpleDownloadTest, AStopEndsAStalledReadAtOnceWithoutAnEvent) {
  HttpTestServer server([&](HttpExchange& x) {
    x.SendHead(200, {{"Content-Length", "10000"}});
    x.SendBody("first");
    x.Stall();
  });
  auto download = Make(server.Url(), std::nullopt);
  EventRecorder events(*download);
  // Waiting for the first piece makes sure that Stop comes after data has flowed, when the server
  // sends nothing more and the reader has only the stalled connection to wait on.
  std::thread stopper([&] {
    while (events.Pieces().empty()) std::this_thread::sleep_for(1ms);
    download->Stop();
  });
  download->Start();
  // Start can return while Stop is still finishing on the other thread, so the join has to come
  // before the state and the events are checked.
  stopper.join();
  EXPECT_EQ(download->State(), DownloadState::Stopped);
  // The "stopped" entry is the only sign of the end. The interrupted read adds neither "cancelled"
  // nor "completed".
  EXPECT_EQ(events.Events(), (std::vector<std::string>{"started", "data", "stopped"}));
}

TEST_F(SimpleDownloadTest, ASubscriberErrorCancelsThePass) {
  HttpTestServer server([&](HttpExchange& x) { ServeContent(x, content_); });
  auto download = Make(server.Url(), std::nullopt);
  EventRecorder events(*download);
  // The exception does not come out of Start. The pass catches it, raises a cancel with the
  // exception's text and reads no further pieces.
  download->DataReceived().Subscribe([](const auto&) { throw engine::IoError("disk gone"); });
  download->Start();
  EXPECT_EQ(events.Events(), (std::vector<std::string>{"started", "data", "cancelled"}));
  EXPECT_EQ(events.CancelMessage(), "disk gone");
}

TEST_F(SimpleDownloadTest, ConstructorsCheckTheirArguments) {
  auto message = [](auto make) {
    try {
      make();
    } catch (const engine::ArgumentError& e) {
      return std::string(e.what());
    }
    return std::string("<none>");
  };
  EXPECT_EQ(message([&] { Make("", 0); }), "url");
  // The checks happen in the constructor, before any request, so the host in these addresses is
  // never contacted.
  EXPECT_EQ(message([&] { Make("http://a/", 0, std::nullopt, -1); }), "bufferSize < 0");
  EXPECT_EQ(message([&] { Make("http://a/", -1); }), "offset < 0");
  EXPECT_EQ(message([&] { Make("http://a/", 0, -1); }), "maxReadBytes < 0");
  EXPECT_EQ(message([&] { DownloadBuilder::SimpleDownloadBuilder(nullptr, checker_); }), "requestBuilder");
  EXPECT_EQ(message([&] { DownloadBuilder::SimpleDownloadBuilder(requests_, nullptr); }), "downloadChecker");
  EXPECT_EQ(Make("http://a/", std::nullopt)->State(), DownloadState::Initialized);
  auto built = DownloadBuilder::SimpleDownloadBuilder(requests_, checker_).Build("http://a/", 10, 5, 7);
  // The cast looks at the concrete class behind the pointer that Build returns.
  EXPECT_NE(std::dynamic_pointer_cast<SimpleDownload>(built), nullptr);
}

}  // namespace
}  // namespace Vellor::Downloader::Business::Download
