/*
 * Runs ResumingDownload against a local HTTP server that cuts, stalls, refuses or ignores
 * requests, and checks that subscribers still see one continuous download. Each attempt is an
 * inner simple download; when it fails or stays silent for the heartbeat period, a new one asks
 * from the first byte not yet passed on, until the retries are used up. Start returns before the
 * transfer is over, so the tests wait on an EventRecorder before they look at results. A progress
 * monitor and a file saver are attached as well, to show that offsets stay right for observers
 * across retries and restarts.
 */
#include "resources/download/transfer/resuming_download.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "engine/log/error.h"
#include "engine/net/http.h"
#include "resources/download/builder/resuming_download_builder.h"
#include "resources/download/builder/simple_download_builder.h"
#include "resources/download/contract/exceptions.h"
#include "resources/download/observer/download_progress_monitor.h"
#include "resources/download/observer/download_to_file_saver.h"
#include "resources/download/utils/download_checker.h"
#include "resources/download/utils/simple_web_request_builder.h"
#include "support/files.h"
#include "support/http_test_server.h"
#include "support/temp_package.h"
#include "tests/resources/download/download_test_support.h"

namespace Vellor::Downloader::Business::Download {
namespace {

using namespace std::chrono_literals;
using Contract::Enums::DownloadState;
using Observer::DownloadProgressMonitor;
using Observer::DownloadToFileSaver;
using test::EventRecorder;
using test::Pattern;
using zr5::test::ContentOptions;
using zr5::test::HttpExchange;
using zr5::test::HttpTestServer;
using zr5::test::ServeContent;

using zr5::test::ReadFile;

// Resuming downloads over simple ones, with periods short enough for tests.
class ResumingDownloadTest : public ::testing::Test {
 protected:
  // Work may still be running in the background when a test body ends. Waiting here lets it finish
  // before the fixture members are destroyed, among them writeErrors_, which the saver's handler
  // reaches through this.
  void TearDown() override { test::WaitForPool(); }

  // A maxRetries of nullopt means no limit, while 0 means that the first failure is final.
  std::shared_ptr<ResumingDownload> Make(const std::string& url, std::optional<std::int64_t> offset,
                                         std::optional<std::int32_t> maxRetries = 8,
                                         std::int32_t heartbeat = 150, std::int32_t retry = 20) {
    auto inner = std::make_shared<DownloadBuilder::SimpleDownloadBuilder>(
        std::make_shared<Utils::SimpleWebRequestBuilder>(), std::make_shared<Utils::DownloadChecker>());
    return std::make_shared<ResumingDownload>(url, 2048, offset, std::nullopt, heartbeat, retry, maxRetries,
                                              inner);
  }

  // Attaches a progress monitor and a file saver on `file`, as the update does.
  void Observe(const std::shared_ptr<ResumingDownload>& download, const std::filesystem::path& file) {
    // Kept in members because an attached monitor is not kept alive by the download: as a local it
    // would be disconnected when this method returns. Call this before Start, so that the started
    // event with its offset is seen.
    progress_ = std::make_shared<DownloadProgressMonitor>();
    saver_ =
        std::make_shared<DownloadToFileSaver>(file.string(), [this](std::exception_ptr) { ++writeErrors_; });
    progress_->Attach(download);
    saver_->Attach(download);
  }

  // Declared first and so destroyed last: the saver writes to a file in this folder and has to be
  // gone before it.
  zr5::test::TempFolder folder_;
  std::shared_ptr<DownloadProgressMonitor> progress_;
  std::shared_ptr<DownloadToFileSaver> saver_;
  // Atomic because the saver's handler can run on a different thread from the test.
  std::atomic<int> writeErrors_{0};
};

// The server cuts the body twice; each new request asks from the first byte not yet passed on.
TEST_F(ResumingDownloadTest, DropsMidBodyResumeWhereTheBytesEnded) {
  const std::string content = Pattern(200000);
  HttpTestServer server([&](HttpExchange& x) {
    auto range = x.Request().Range();
    std::int64_t from = range ? range->first : 0;
    // Absolute positions at which the body ends. The first request gets bytes 0 to 29999, the
    // second 30000 to 79999 and the third everything from 80000 on.
    std::int64_t cut = x.Index() == 0 ? 30000 : x.Index() == 1 ? 80000 : 200000;
    // The length announced is all that remains, not what will be sent. On the second request that
    // is 170000 against 50000 bytes sent, which is how the client can tell a cut body from a
    // complete one.
    zr5::test::HttpTestHeaders headers{{"Accept-Ranges", "bytes"},
                                       {"Content-Length", std::to_string(content.size() - from)}};
    if (range) {
      headers.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                std::to_string(content.size() - 1) + "/" +
                                                std::to_string(content.size()));
    }
    x.SendHead(range ? 206 : 200, headers);
    x.SendBody(std::string_view(content).substr(from, cut - from));
    // On the third request the whole announced length has been sent, so this drop no longer counts
    // as a failure.
    x.Drop();
  });
  auto file = folder_.Path() / "file.bin.tmp";
  auto download = Make(server.Url("/file.bin"), 0);
  EventRecorder events(*download);
  Observe(download, file);
  download->Start();
  ASSERT_TRUE(events.WaitForEnd());

  // Three requests but a single started event: the retries stay hidden from subscribers. The
  // recorder lists a run of data events as one entry.
  EXPECT_EQ(events.Events(), (std::vector<std::string>{"started", "data", "completed"}));
  events.ExpectContiguousFrom(0);
  EXPECT_EQ(events.Joined(), content);
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_FALSE(requests[0].Header("Range"));
  EXPECT_EQ(requests[1].Header("Range"), "bytes=30000-");
  EXPECT_EQ(requests[2].Header("Range"), "bytes=80000-");
  EXPECT_EQ(progress_->GetCurrentProgressPercentage(download.get()), 1.0f);
  EXPECT_EQ(progress_->GetCurrentProgressInBytes(download.get()), 200000);
  // The saver gathers small pieces in memory, so it has to be disposed before the file is read
  // back.
  saver_->Dispose();
  EXPECT_EQ(ReadFile(file), content);
  EXPECT_EQ(writeErrors_, 0);
}

// After one cut the server accepts every request and then says nothing: the download gives up on its ninth
// failure in a row, having written every byte it got once, at its place.
TEST_F(ResumingDownloadTest, AStallingServerUsesUpTheRetries) {
  const std::string content = Pattern(100000);
  HttpTestServer server([&](HttpExchange& x) {
    if (x.Index() == 0) {
      x.SendHead(200, {{"Accept-Ranges", "bytes"}, {"Content-Length", "100000"}});
      x.SendBody(std::string_view(content).substr(0, 30000));
      x.Drop();
      return;
    }
    // A valid head for the remaining 100000 - 30000 = 70000 bytes, followed by silence. No
    // connection error occurs, so only the heartbeat period can end such an attempt.
    x.SendHead(206, {{"Content-Length", "70000"}, {"Content-Range", "bytes 30000-99999/100000"}});
    x.Stall();
  });
  auto file = folder_.Path() / "file.bin.tmp";
  // Short heartbeat and retry periods, because this test has to sit through every failed attempt.
  auto download = Make(server.Url("/file.bin"), 0, 8, 60, 10);
  // What a subscriber sees of the download when it learns that it gave up: its final state. Subscribed
  // before the recorder, whose handler wakes this thread.
  std::atomic<DownloadState> stateAtCancel{DownloadState::Initialized};
  download->DownloadCancelled().Subscribe(
      [&](const Contract::Events::DownloadCancelledEventArgs&) { stateAtCancel = download->State(); });
  EventRecorder events(*download);
  Observe(download, file);
  download->Start();
  ASSERT_TRUE(events.WaitForEnd());

  // The state must already be final when the event is raised. The variable starts as Initialized,
  // so a handler that was never called would fail here too.
  EXPECT_EQ(stateAtCancel, DownloadState::Stopped);
  EXPECT_EQ(events.Events(), (std::vector<std::string>{"started", "data", "cancelled"}));
  EXPECT_EQ(events.CancelMessage(), "Too many retries, please check your network status");
  try {
    // The type of a stored exception can only be examined by throwing it again.
    std::rethrow_exception(events.CancelError());
  } catch (const Contract::Exceptions::TooManyRetriesException&) {
  } catch (...) {
    ADD_FAILURE() << "not a TooManyRetriesException";
  }
  events.ExpectContiguousFrom(0);
  EXPECT_EQ(events.Joined(), content.substr(0, 30000));
  // No attempt after the first brings a byte, so the resume position must not move.
  for (const auto& request : server.Requests()) {
    if (request.Header("Range")) {
      EXPECT_EQ(request.Header("Range"), "bytes=30000-");
    }
  }
  EXPECT_GE(server.RequestCount(), 2u);
  // At most the request that delivered bytes plus nine failures, as a limit of 8 retries is
  // exceeded by the ninth.
  EXPECT_LE(server.RequestCount(), 10u);
  EXPECT_EQ(download->State(), DownloadState::Stopped);
  EXPECT_LT(progress_->GetCurrentProgressPercentage(download.get()), 1.0f);
  saver_->Dispose();
  EXPECT_EQ(ReadFile(file), content.substr(0, 30000));
}

TEST_F(ResumingDownloadTest, ResumesAtTheOffsetAndLeavesTheBytesBeforeIt) {
  const std::string content = Pattern(50000);
  HttpTestServer server([&](HttpExchange& x) { ServeContent(x, content); });
  auto file = folder_.Path() / "file.tmp";
  // The file already holds the true first 12000 bytes. The saver must write behind them without
  // cutting the file, or the comparison at the end fails.
  folder_.Write("file.tmp", content.substr(0, 12000));
  auto download = Make(server.Url(), 12000);
  EventRecorder events(*download);
  Observe(download, file);
  download->Start();
  ASSERT_TRUE(events.WaitForEnd());
  EXPECT_EQ(events.Started().at(0).AlreadyDownloadedSize, 12000);
  // The size is that of the whole file and not of the 38000 bytes still to come, so progress can
  // reach 1 only by counting from 12000.
  EXPECT_EQ(events.Started().at(0).CheckResult.Size, 50000);
  events.ExpectContiguousFrom(12000);
  EXPECT_EQ(server.Requests().at(0).Header("Range"), "bytes=12000-");
  EXPECT_EQ(progress_->GetCurrentProgressPercentage(download.get()), 1.0f);
  saver_->Dispose();
  EXPECT_EQ(ReadFile(file), content);
}

// A server that ignores the range sends the whole file: writing starts again at byte 0 instead of
// appending the file at the running offset.
TEST_F(ResumingDownloadTest, AWholeBodyForAResumeIsWrittenFromTheStart) {
  const std::string content = Pattern(30000);
  HttpTestServer server(
      [&](HttpExchange& x) { ServeContent(x, content, ContentOptions{.honourRange = false}); });
  auto file = folder_.Path() / "file.tmp";
  // These 42000 wrong bytes are longer than the 30000 of the real file. Overwriting from byte 0
  // would still leave 12000 of them at the end, so the final comparison also proves that the file
  // is cut.
  folder_.Write("file.tmp", std::string(12000, 'j') + std::string(30000, 'k'));
  auto download = Make(server.Url(), 12000);
  EventRecorder events(*download);
  Observe(download, file);
  download->Start();
  ASSERT_TRUE(events.WaitForEnd());
  EXPECT_EQ(events.Events().back(), "completed");
  // The offset asked for was 12000, but the event reports where the data really begins. Saver and
  // progress monitor both rely on that value.
  EXPECT_EQ(events.Started().at(0).AlreadyDownloadedSize, 0);
  events.ExpectContiguousFrom(0);
  EXPECT_EQ(progress_->GetCurrentProgressPercentage(download.get()), 1.0f);
  saver_->Dispose();
  EXPECT_EQ(ReadFile(file), content);
}

// A partial file longer than the file on the server: 416, the partial file is dropped and the download
// starts over.
TEST_F(ResumingDownloadTest, ARefusedRangeStartsTheFileOver) {
  const std::string content = Pattern(3000);
  HttpTestServer server([&](HttpExchange& x) { ServeContent(x, content); });
  auto file = folder_.Path() / "file.tmp";
  folder_.Write("file.tmp", std::string(5000, 'j'));
  auto download = Make(server.Url(), 5000);
  EventRecorder events(*download);
  Observe(download, file);
  download->Start();
  ASSERT_TRUE(events.WaitForEnd());
  // The refused attempt raises no event of its own: subscribers see one download that starts at
  // byte 0.
  EXPECT_EQ(events.Events(), (std::vector<std::string>{"started", "data", "completed"}));
  EXPECT_EQ(events.Started().at(0).AlreadyDownloadedSize, 0);
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Header("Range"), "bytes=5000-");
  EXPECT_FALSE(requests[1].Header("Range"));
  EXPECT_EQ(progress_->GetCurrentProgressPercentage(download.get()), 1.0f);
  saver_->Dispose();
  EXPECT_EQ(ReadFile(file), content);
}

TEST_F(ResumingDownloadTest, RetryLimits) {
  HttpTestServer server([](HttpExchange& x) { x.Respond(500, "down"); });
  // No retries: the first failure ends it.
  auto strict = Make(server.Url(), 0, 0, 5000, 20);
  EventRecorder strictEvents(*strict);
  strict->Start();
  ASSERT_TRUE(strictEvents.WaitForEnd());
  EXPECT_EQ(strictEvents.CancelMessage(), "Too many retries, please check your network status");
  EXPECT_EQ(server.RequestCount(), 1u);
  // Lets the first download finish its background work before the second one uses the same server.
  test::WaitForPool();

  // No limit: still trying after many failures, until stopped.
  auto patient = Make(server.Url(), 0, std::nullopt, 20, 5);
  EventRecorder patientEvents(*patient);
  patient->Start();
  while (server.RequestCount() < 12) std::this_thread::sleep_for(5ms);
  // A wait of 0 ms only asks whether the download has ended by now.
  EXPECT_FALSE(patientEvents.WaitForEnd(0ms));
  patient->Stop();
  // Read without waiting: Stop raises the stopped event before it returns.
  EXPECT_EQ(patientEvents.Events().back(), "stopped");
}

TEST_F(ResumingDownloadTest, StopBeforeAnyByteAndStartAfterAStop) {
  HttpTestServer server([](HttpExchange& x) { x.Stall(); });
  auto download = Make(server.Url(), 0);
  EventRecorder events(*download);
  // Waiting for the request to arrive makes sure that Stop meets an attempt in progress and not
  // one that has yet to begin.
  download->Start();
  while (server.RequestCount() < 1) std::this_thread::sleep_for(1ms);
  download->Stop();
  // Gives the interrupted attempt time to finish, so that a late event from it would show up in
  // the list below. No started event is expected, as the server never answered.
  test::WaitForPool();
  EXPECT_EQ(events.Events(), std::vector<std::string>{"stopped"});
  EXPECT_EQ(download->State(), DownloadState::Stopped);

  auto stopped = Make(server.Url(), 0);
  // Stopping is final even for a download that never ran: a later Start throws, and continuing
  // takes a new object.
  stopped->Stop();
  try {
    stopped->Start();
    FAIL() << "no error";
  } catch (const Contract::Exceptions::InvalidOperationException& e) {
    EXPECT_STREQ(e.what(), "Invalid state: Stopped");
  }
}

TEST_F(ResumingDownloadTest, ConstructorsCheckTheirArguments) {
  auto inner = std::make_shared<DownloadBuilder::SimpleDownloadBuilder>(
      std::make_shared<Utils::SimpleWebRequestBuilder>(), std::make_shared<Utils::DownloadChecker>());
  auto message = [](auto make) {
    try {
      make();
    } catch (const engine::ArgumentError& e) {
      return std::string(e.what());
    }
    return std::string("<none>");
  };
  EXPECT_EQ(message([&] { ResumingDownload("", 1, 0, std::nullopt, 1, 1, 1, inner); }), "url");
  EXPECT_EQ(message([&] { ResumingDownload("http://a/", 1, 0, std::nullopt, 0, 1, 1, inner); }),
            "timeForHeartbeat <= 0");
  EXPECT_EQ(message([&] { ResumingDownload("http://a/", 1, 0, std::nullopt, 1, 0, 1, inner); }),
            "timeToRetry <= 0");
  EXPECT_EQ(message([&] { ResumingDownload("http://a/", 1, 0, std::nullopt, 1, 1, 1, nullptr); }),
            "downloadBuilder");
  // The builder makes the same checks in its own constructor, so wrong settings are reported there
  // and not at the first Build.
  EXPECT_EQ(message([&] { DownloadBuilder::ResumingDownloadBuilder(0, 1, 1, inner); }),
            "timeForHeartbeat <= 0");
  EXPECT_EQ(message([&] { DownloadBuilder::ResumingDownloadBuilder(1, -5, 1, inner); }), "timeToRetry <= 0");
  EXPECT_EQ(message([&] { DownloadBuilder::ResumingDownloadBuilder(1, 1, 1, nullptr); }), "downloadBuilder");
  auto built = DownloadBuilder::ResumingDownloadBuilder(3000, 5000, 8, inner).Build("http://a/", 2048, 0, {});
  EXPECT_NE(std::dynamic_pointer_cast<ResumingDownload>(built), nullptr);
}

}  // namespace
}  // namespace Vellor::Downloader::Business::Download
