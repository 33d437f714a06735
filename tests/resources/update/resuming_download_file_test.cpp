#include "resources/update/resuming_download_file.h"

#include <gtest/gtest.h>

#include "engine/thread/main_thread_queue.h"
#include "support/temp_package.h"
#include "tests/resources/update/update_test_support.h"

namespace Dravon {
namespace {

using namespace zr5::test;

class ResumingDownloadFileTest : public ::testing::Test {
 protected:
  void SetUp() override { UseShortTransferSettings(); }
  void TearDown() override {
    engine::Engine::Reset();
    ResumingDownloadSettings::Reset();
    engine::Http::ResetSettings();
  }
  std::string Target(const std::string& name) const {
    return (package_.PersistentPath() / "zr5" / name).string();
  }

  TempPackage package_;
  ContentServer server_;
};

// Without a length from the server, whatever the temporary file holds is the file.
TEST_F(ResumingDownloadFileTest, AnUnknownLengthCompletesAtOnceWithTheTemporaryFile) {
  server_.SetScript([](HttpExchange& x, const std::string&) {
    ServeContent(x, "served", ContentOptions{.sendLength = false});
    return true;
  });
  WriteFile(Target("data/kept.bin.tmp"), "left by an earlier run");
  auto file = std::make_shared<ResumingDownloadFile>(server_.Url("/data/kept.bin"), Target("data/kept.bin"));
  EXPECT_EQ(file->localPath, Target("data/kept.bin") + ".tmp");
  std::optional<std::string> received;
  int calls = 0;
  file->onCompleted = [&](std::optional<std::span<const std::uint8_t>> bytes) {
    ++calls;
    if (bytes) received = std::string(bytes->begin(), bytes->end());
  };
  file->StartDownload();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(received, "left by an earlier run");
  EXPECT_EQ(file->totalLength, -1);
  EXPECT_FALSE(std::filesystem::exists(file->localPath));
  EXPECT_TRUE(server_.Ranges("/data/kept.bin").empty());
  StepUntil([] { return true; });
  EXPECT_EQ(calls, 1);
}

// Cancellation reaches the main thread in a frame, once, and the progress reads 0 again afterwards.
TEST_F(ResumingDownloadFileTest, AGivenUpTransferReportsOnceOnTheMainThread) {
  const std::string content = Noise(5000, 1);
  server_.SetScript([&](HttpExchange& x, const std::string&) {
    if (x.Request().method == "HEAD") return ServeContent(x, content), true;
    x.Respond(503);
    return true;
  });
  auto file = std::make_shared<ResumingDownloadFile>(server_.Url("/data/down.bin"), Target("data/down.bin"));
  int cancelled = 0;
  int completed = 0;
  bool inFrame = false;
  file->onCancelled = [&](std::exception_ptr error) {
    ++cancelled;
    inFrame = engine::MainThreadQueue::IsMainThread() && engine::Engine::Get().InFrame();
    EXPECT_NE(error, nullptr);
  };
  file->onCompleted = [&](auto) { ++completed; };
  file->StartDownload();
  EXPECT_EQ(file->totalLength, 5000);
  ASSERT_TRUE(StepUntil([&] { return cancelled > 0; }));
  for (int i = 0; i < 5; ++i) engine::Engine::Get().Step(0.01f);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(completed, 0);
  EXPECT_TRUE(inFrame);
  EXPECT_EQ(file->GetCurrentDownloadSize(), 0);
  EXPECT_TRUE(std::filesystem::exists(file->localPath));
}

}  // namespace
}  // namespace Dravon
