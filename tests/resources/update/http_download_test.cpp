#include "resources/update/http_download.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <latch>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/net/http.h"
#include "engine/thread/main_thread_queue.h"
#include "engine/thread/work_item_pool.h"
#include "resources/update/download_util.h"
#include "support/files.h"
#include "support/http_test_server.h"
#include "support/step_until.h"
#include "support/temp_package.h"
#include "tests/resources/download/download_test_support.h"

namespace Dravon {
namespace {

using namespace std::chrono_literals;
using Vellor::Downloader::Business::test::Pattern;
using zr5::test::ContentOptions;
using zr5::test::HttpExchange;
using zr5::test::HttpTestServer;
using zr5::test::ServeContent;
using zr5::test::StepUntil;

using zr5::test::ReadFile;

std::int64_t Length(const std::string& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  return ec ? -1 : static_cast<std::int64_t>(size);
}

class HttpDownloadTest : public ::testing::Test {
 protected:
  void TearDown() override {
    engine::Engine::Reset();
    engine::Http::ResetSettings();
  }

  std::string Target(const std::string& name) const {
    return (package_.PersistentPath() / "zr5" / name).string();
  }

  zr5::test::TempPackage package_;
};

// The first run gets part of each range, then the server goes silent and the download is taken out; a
// new record for the same file, as after a restart, continues every range from the length of its part file.
TEST_F(HttpDownloadTest, AFileOfTenMebibytesContinuesFromItsPartFilesAndIsJoinedByteExact) {
  const std::string content = Pattern(10485760);
  const std::int64_t quarter = 10485760 / 4;
  std::atomic<bool> silentAfterAPart{true};
  HttpTestServer server([&](HttpExchange& x) {
    auto range = x.Request().Range();
    if (!range || !silentAfterAPart) {
      ServeContent(x, content);
      return;
    }
    auto [first, last] = *range;
    x.SendHead(206, {{"Content-Length", std::to_string(last - first + 1)},
                     {"Content-Range",
                      "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/10485760"}});
    x.SendBody(std::string_view(content).substr(first, 100000));
    x.Stall();
  });
  const std::string target = Target("bundles/big.ab");
  auto parts = [&] {
    std::vector<std::int64_t> lengths;
    for (int i = 0; i < 4; ++i) lengths.push_back(Length(DownloadUtil::GetTmpPath(target, i)));
    return lengths;
  };

  // Four ranges at once; the connection limit would hold two of them back behind the stalled ones.
  engine::Http::RaiseConnectionLimit(4);
  int callbacks = 0;
  auto first = HttpDownload::Add(server.Url("/big.ab"), target, 0, [&](DownloadFile&) { ++callbacks; });
  EXPECT_NE(engine::SceneObject::Find("GameManager"), nullptr);
  ASSERT_TRUE(StepUntil([&] { return parts() == std::vector<std::int64_t>(4, 100000); }, 0.01f));
  HttpDownload::Remove(first);
  // Removing waited until the four stalled transfers had ended: nothing is left running.
  EXPECT_FALSE(HttpDownload::Install()->IsWorking());
  EXPECT_EQ(parts(), std::vector<std::int64_t>(4, 100000));
  EXPECT_EQ(first->Size(), 10485760);
  ASSERT_EQ(first->Blocks().size(), 4u);
  EXPECT_FALSE(std::filesystem::exists(target));

  silentAfterAPart = false;
  std::size_t before = server.RequestCount();
  bool onMainThread = false;
  auto second = HttpDownload::Add(server.Url("/big.ab"), target, 0, [&](DownloadFile& file) {
    ++callbacks;
    onMainThread = engine::MainThreadQueue::IsMainThread() && engine::Engine::Get().InFrame();
    EXPECT_EQ(file.State(), StateType::End);
  });
  ASSERT_TRUE(StepUntil([&] { return callbacks == 1; }, 0.01f));
  EXPECT_TRUE(onMainThread);
  EXPECT_EQ(ReadFile(target), content);
  EXPECT_EQ(parts(), std::vector<std::int64_t>(4, -1));
  EXPECT_EQ(second->progress(), 1.0f);

  std::vector<std::string> ranges;
  auto requests = server.Requests();
  for (std::size_t i = before; i < requests.size(); ++i) {
    if (auto range = requests[i].Header("Range")) ranges.push_back(*range);
  }
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::string> expected;
  for (int j = 0; j < 4; ++j) {
    expected.push_back("bytes=" + std::to_string(quarter * j + 100000) + "-" +
                       std::to_string(quarter * (j + 1) - 1));
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ranges, expected);
  engine::Engine::Get().Step(0.01f);
  EXPECT_EQ(callbacks, 1);
}

TEST_F(HttpDownloadTest, AnUnknownLengthIsOneRangeWithoutARangeRequest) {
  const std::string content = Pattern(50000);
  HttpTestServer server(
      [&](HttpExchange& x) { ServeContent(x, content, ContentOptions{.sendLength = false}); });
  const std::string target = Target("list.txt");
  bool done = false;
  auto file = HttpDownload::Add(server.Url("/list.txt"), target, 0, [&](DownloadFile&) { done = true; });
  EXPECT_EQ(file->progress(), 0.0f);
  ASSERT_TRUE(StepUntil([&] { return done; }, 0.01f));
  EXPECT_EQ(file->Size(), 50000);
  EXPECT_EQ(ReadFile(target), content);
  for (const auto& request : server.Requests()) EXPECT_FALSE(request.Header("Range"));
  EXPECT_FALSE(std::filesystem::exists(DownloadUtil::GetTmpPath(target, 0)));
}

// The transfers run on the HTTP thread and only the join is work for the pool: with both workers of the pool
// taken (as by a resumable download), the range still comes in, and the file is joined once a worker is free.
TEST_F(HttpDownloadTest, TheRangesComeInWhileThePoolIsBusyAndTheJoinWaitsForIt) {
  const std::string content = Pattern(30000);
  HttpTestServer server([&](HttpExchange& x) { ServeContent(x, content); });
  auto pool = engine::WorkItemPool::Shared();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto started = std::make_shared<std::latch>(2);
  for (int i = 0; i < 2; ++i) {
    pool->Queue([released, started] {
      started->count_down();
      released.wait_for(30s);
    });
  }
  started->wait();

  const std::string target = Target("busy.bin");
  bool done = false;
  auto file = HttpDownload::Add(server.Url("/busy.bin"), target, 30000, [&](DownloadFile&) { done = true; });
  ASSERT_TRUE(StepUntil([&] { return Length(DownloadUtil::GetTmpPath(target, 0)) == 30000; }, 0.01f));
  ASSERT_TRUE(
      StepUntil([&] { return !file->Blocks().empty() && file->Blocks().front()->IsComplete(); }, 0.01f));
  engine::Engine::Get().Step(0.01f);
  EXPECT_FALSE(done);
  EXPECT_FALSE(std::filesystem::exists(target));
  release.set_value();
  ASSERT_TRUE(StepUntil([&] { return done; }, 0.01f));
  EXPECT_EQ(ReadFile(target), content);
}

// A server that answers a range with the whole file: the range fails and nothing is joined.
TEST_F(HttpDownloadTest, ARangeAnsweredWithTheWholeFileFailsAndIsNotJoined) {
  const std::string content = Pattern(20000);
  HttpTestServer server(
      [&](HttpExchange& x) { ServeContent(x, content, ContentOptions{.honourRange = false}); });
  const std::string target = Target("small.bin");
  bool done = false;
  auto file = HttpDownload::Add(server.Url(), target, 20000, [&](DownloadFile&) { done = true; });
  ASSERT_TRUE(StepUntil([&] { return server.RequestCount() >= 1 && !file->Blocks().empty(); }, 0.01f));
  auto block = file->Blocks().front();
  ASSERT_TRUE(
      StepUntil([&] { return server.RequestCount() >= 1 && !HttpDownload::Install()->IsWorking(); }, 0.01f));
  EXPECT_FALSE(block->IsComplete());
  EXPECT_FALSE(done);
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(server.Requests().at(0).Header("Range"), "bytes=0-19999");
}

}  // namespace
}  // namespace Dravon
