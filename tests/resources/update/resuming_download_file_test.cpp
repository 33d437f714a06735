#include "resources/update/resuming_download_file.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/thread/main_thread_queue.h"
#include "foundation/crypto/md5.h"
#include "support/files.h"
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

// Without a length from the server, whatever the temporary file holds is the file. It is handed over with
// its digest and stays for the receiver.
TEST_F(ResumingDownloadFileTest, AnUnknownLengthCompletesWithTheTemporaryFile) {
  server_.SetScript([](HttpExchange& x, const std::string&) {
    ServeContent(x, "served", ContentOptions{.sendLength = false});
    return true;
  });
  WriteFile(Target("data/kept.bin.tmp"), "left by an earlier run");
  auto file = std::make_shared<ResumingDownloadFile>(server_.Url("/data/kept.bin"), Target("data/kept.bin"));
  EXPECT_EQ(file->localPath, Target("data/kept.bin") + ".tmp");
  std::optional<CompletedFile> received;
  int calls = 0;
  file->onCompleted = [&](const CompletedFile* completed) {
    ++calls;
    if (completed) received = *completed;
  };
  file->StartDownload();
  EXPECT_EQ(calls, 0) << "the length query runs on the pool";
  ASSERT_TRUE(StepUntil([&] { return calls > 0; }, 0.01f));
  ASSERT_TRUE(received);
  EXPECT_EQ(received->path, file->localPath);
  EXPECT_EQ(received->length, 22);
  EXPECT_EQ(received->md5, Quillmore::MD5::ComputeString("left by an earlier run"));
  EXPECT_EQ(ReadFile(file->localPath), "left by an earlier run");
  EXPECT_EQ(file->totalLength, -1);
  EXPECT_TRUE(server_.Ranges("/data/kept.bin").empty());
  for (int i = 0; i < 5; ++i) engine::Engine::Get().Step(0.01f);
  EXPECT_EQ(calls, 1);
}

// The digest follows the bytes: the part an earlier run left is hashed once at the start, the rest as it
// arrives, and the finished file is never read back.
TEST_F(ResumingDownloadFileTest, TheDigestOfAResumedFileCoversThePrefixAndTheRest) {
  struct Case {
    std::size_t size;
    std::size_t kept;
  };
  // Less than one hashed piece; and many pieces, more than may wait to be hashed at once.
  for (const Case& c : {Case{300000, 123457}, Case{(5 << 20) + 7, (1 << 20) + 3}}) {
    SCOPED_TRACE(c.size);
    const std::string content = Noise(c.size, 3);
    const std::string name = "data/big" + std::to_string(c.size) + ".bin";
    server_.Put("/" + name, content);
    WriteFile(Target(name + ".tmp"), content.substr(0, c.kept));
    auto file = std::make_shared<ResumingDownloadFile>(server_.Url("/" + name), Target(name));
    std::optional<CompletedFile> received;
    file->onCompleted = [&](const CompletedFile* completed) {
      received = completed ? *completed : CompletedFile{};
    };
    file->StartDownload();
    ASSERT_TRUE(StepUntil([&] { return received.has_value(); }, 0.01f));
    EXPECT_EQ(received->length, static_cast<std::int64_t>(c.size));
    EXPECT_EQ(received->md5, Quillmore::MD5::ComputeString(content));
    EXPECT_EQ(ReadFile(file->localPath), content);
    EXPECT_EQ(server_.Ranges("/" + name), std::vector<std::string>{"bytes=" + std::to_string(c.kept) + "-"});
  }
}

// A connection cut after blocks went to be hashed, then a server that sends the whole file again instead of
// the rest: the digest starts over with the file, dropping what it had gathered and hashed.
TEST_F(ResumingDownloadFileTest, TheDigestStartsOverWhenTheServerSendsTheFileAnewMidway) {
  const std::string content = Noise((3 << 20) + 11, 5);
  const std::size_t cut = (3 << 19) + 5;  // six blocks and a part
  server_.SetScript([&](HttpExchange& x, const std::string& path) {
    if (path != "/data/again.bin") return false;
    if (x.Request().method == "GET" && !x.Request().Range()) {
      x.SendHead(200, {{"Content-Length", std::to_string(content.size())}});
      x.SendBody(std::string_view(content).substr(0, cut));
      x.Drop();
      return true;
    }
    ServeContent(x, content, ContentOptions{.honourRange = false});
    return true;
  });
  auto file =
      std::make_shared<ResumingDownloadFile>(server_.Url("/data/again.bin"), Target("data/again.bin"));
  std::optional<CompletedFile> received;
  file->onCompleted = [&](const CompletedFile* completed) {
    received = completed ? *completed : CompletedFile{};
  };
  file->StartDownload();
  ASSERT_TRUE(StepUntil([&] { return received.has_value(); }, 0.01f));
  EXPECT_EQ(received->length, static_cast<std::int64_t>(content.size()));
  EXPECT_EQ(received->md5, Quillmore::MD5::ComputeString(content));
  EXPECT_EQ(ReadFile(file->localPath), content);
  EXPECT_EQ(server_.Ranges("/data/again.bin"),
            (std::vector<std::string>{"", "bytes=" + std::to_string(cut) + "-"}));
}

// A length query that never answers holds no frame: the main thread steps on, and dropping the download
// ends the query. A refused query leaves no empty temporary file behind.
TEST_F(ResumingDownloadFileTest, TheLengthQueryRunsOffTheMainThreadAndARefusalLeavesNoFile) {
  Gate gate;
  server_.SetScript([&](HttpExchange& x, const std::string& path) {
    if (path == "/data/stalled.bin") {
      gate.Wait();
      x.Drop();
      return true;
    }
    if (path == "/data/large.bin") return ServeContent(x, Noise(5000, 2)), true;
    x.Respond(404);
    return true;
  });
  {
    auto stalled =
        std::make_shared<ResumingDownloadFile>(server_.Url("/data/stalled.bin"), Target("data/stalled.bin"));
    int outcomes = 0;
    stalled->onCompleted = [&](const CompletedFile*) { ++outcomes; };
    stalled->StartDownload();
    const auto before = engine::Time::FrameCount();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i) engine::Engine::Get().Step(0.01f);
    EXPECT_EQ(engine::Time::FrameCount() - before, 50);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(outcomes, 0);
    EXPECT_FALSE(std::filesystem::exists(stalled->localPath));
  }
  gate.Open();

  // Refused at the length query: missing on the server, and longer than the list allows.
  for (const char* name : {"missing", "large"}) {
    SCOPED_TRACE(name);
    const std::string file = std::string("data/") + name + "/" + name + ".bin";
    auto refused = std::make_shared<ResumingDownloadFile>(server_.Url(std::string("/data/") + name + ".bin"),
                                                          Target(file));
    refused->maxLength = 100;
    bool failed = false;
    refused->onCompleted = [&](const CompletedFile* completed) { failed = completed == nullptr; };
    refused->StartDownload();
    ASSERT_TRUE(StepUntil([&] { return failed; }, 0.01f));
    EXPECT_FALSE(std::filesystem::exists(refused->localPath));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(refused->localPath).parent_path()))
        << "not even its folder";
  }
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
  ASSERT_TRUE(StepUntil([&] { return cancelled > 0; }, 0.01f));
  EXPECT_EQ(file->totalLength, 5000);
  for (int i = 0; i < 5; ++i) engine::Engine::Get().Step(0.01f);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(completed, 0);
  EXPECT_TRUE(inFrame);
  EXPECT_EQ(file->GetCurrentDownloadSize(), 0);
  EXPECT_FALSE(std::filesystem::exists(file->localPath)) << "no byte came, so no file was made";
}

}  // namespace
}  // namespace Dravon
