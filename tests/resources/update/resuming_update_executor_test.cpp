#include "resources/update/resuming_update_executor.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/thread/main_thread_queue.h"
#include "engine/thread/work_item_pool.h"
#include "foundation/crypto/md5.h"
#include "foundation/paths/util.h"
#include "resources/download/observer/download_to_file_saver.h"
#include "resources/update/thread_manager.h"
#include "support/temp_package.h"
#include "tests/resources/update/held_writes.h"
#include "tests/resources/update/update_test_support.h"
#include "tests/resources/update/zstd_test_support.h"

namespace {

using namespace zr5::test;
using Brimwick::NotiData;

std::string Md5(std::string_view text) {
  return Quillmore::MD5::ComputeString(text);
}

// One executor with what it reported.
struct ExecutorRun {
  std::shared_ptr<ResumingUpdateExecutor> executor = std::make_shared<ResumingUpdateExecutor>();
  std::vector<NotiData> notices;
  int workDone = 0;
  bool doneOnMainThread = true;
};

class ResumingUpdateExecutorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadUpdateTips();
    UseShortTransferSettings();
  }
  void TearDown() override {
    engine::Engine::Reset();
    Dravon::ResumingDownloadSettings::Reset();
    engine::Http::ResetSettings();
  }

  std::filesystem::path Data(const std::string& name) const {
    return package_.PersistentPath() / "zr5" / name;
  }

  // An executor for `name` served by `server` at "/<name>".
  std::unique_ptr<ExecutorRun> Make(const std::string& name, const std::string& md5, std::int64_t size) {
    auto run = std::make_unique<ExecutorRun>();
    auto& e = *run->executor;
    e.DownloadUrl = server_.Url("/" + name);
    e.LocalPath = Data(name).string();
    e.FileName = name;
    e.SrcMD5 = md5;
    e.FileSize = size;
    ExecutorRun* raw = run.get();
    e.OnComplete = [raw](const NotiData& notice) { raw->notices.push_back(notice); };
    e.OnWorkDone = [raw](ResumingUpdateExecutor&) {
      ++raw->workDone;
      raw->doneOnMainThread = raw->doneOnMainThread && engine::MainThreadQueue::IsMainThread();
    };
    return run;
  }

  // Runs the executor to its end.
  void Finish(ExecutorRun& run) {
    run.executor->ExecuteThreadedWork();
    ASSERT_TRUE(StepUntil([&] { return run.workDone > 0; }, 0.01f));
    // Nothing else arrives later: one outcome per run.
    for (int i = 0; i < 5; ++i) engine::Engine::Get().Step(0.01f);
    EXPECT_EQ(run.workDone, 1);
    EXPECT_TRUE(run.doneOnMainThread);
  }

  TempPackage package_;
  ContentServer server_;
};

struct FileKind {
  const char* name;
  // What the server sends for `content`.
  std::function<std::string(const std::string&)> served;
};

const FileKind kPlain{"data/level.bytes", [](const std::string& c) { return c; }};
const FileKind kWrapped{"bundles/level.ab", [](const std::string& c) { return ZstdCompress(c); }};

// The shared pool was ended before (as the background pack download does when it finishes); the transfer
// makes it again.
TEST_F(ResumingUpdateExecutorTest, AListedFileIsDownloadedVerifiedAndStoredInPlaceOfTheOldOne) {
  Brimwick::ThreadManager::Dispose();
  for (const FileKind& kind : {kPlain, kWrapped}) {
    SCOPED_TRACE(kind.name);
    const std::string content = Prose(150000);
    const std::string served = kind.served(content);
    server_.Put(std::string("/") + kind.name, served);
    WriteFile(Data(kind.name), "old version");
    auto run = Make(kind.name, Md5(content), static_cast<std::int64_t>(served.size()));
    Finish(*run);
    EXPECT_TRUE(run->notices.empty());
    EXPECT_EQ(run->executor->DownloadFileMD5, Md5(content));
    EXPECT_EQ(ReadFile(Data(kind.name)), content);
    EXPECT_EQ(run->executor->download, nullptr);
    EXPECT_EQ(run->executor->GetCurrentDownloadSize(), 0);
    EXPECT_FALSE(std::filesystem::exists(Data(kind.name).string() + ".tmp"));
    EXPECT_FALSE(std::filesystem::exists(Data(kind.name).string() + ".new"));
  }
}

// A listed file whose place in the data folder is taken by a folder cannot be stored: the file is failed
// (no verified digest), its notice tells why, the folder stays as it was and no download is left beside it.
TEST_F(ResumingUpdateExecutorTest, AFileThatCannotBeStoredHasNoVerifiedDigest) {
  for (const FileKind& kind : {kPlain, kWrapped}) {
    SCOPED_TRACE(kind.name);
    const std::string content = Prose(5000);
    const std::string served = kind.served(content);
    server_.Put(std::string("/") + kind.name, served);
    WriteFile(Data(kind.name) / "inside.txt", "a folder's file");
    auto run = Make(kind.name, Md5(content), static_cast<std::int64_t>(served.size()));
    Finish(*run);
    EXPECT_EQ(run->executor->DownloadFileMD5, std::nullopt);
    ASSERT_EQ(run->notices.size(), 1u);
    EXPECT_EQ(run->notices[0].evName, kind.name == kPlain.name ? "UpdateFailed" : "DownloadExtractFailed");
    EXPECT_EQ(ReadFile(Data(kind.name) / "inside.txt"), "a folder's file");
    EXPECT_FALSE(std::filesystem::exists(Data(kind.name).string() + ".new"));
    EXPECT_FALSE(std::filesystem::exists(Data(kind.name).string() + ".tmp")) << "no checked copy kept";
  }
}

// The first run is cut at a random byte (the application ends); the next run asks for the rest only,
// counts what was there in its progress, and ends byte-exact. An ".ab" keeps its compressed bytes in the
// temporary file until it is unwrapped.
TEST_F(ResumingUpdateExecutorTest, AnInterruptedDownloadContinuesFromItsTemporaryFile) {
  std::mt19937 random(1234);
  for (const FileKind& kind : {kPlain, kWrapped}) {
    SCOPED_TRACE(kind.name);
    const std::string content = kind.name == kPlain.name ? Noise(200000, 7) : Prose(400000) + Noise(30000, 9);
    const std::string served = kind.served(content);
    const std::string path = std::string("/") + kind.name;
    server_.Put(path, served);
    const std::int64_t cut = std::uniform_int_distribution<std::int64_t>(1, served.size() - 2000)(random);
    const std::string tmp = Data(kind.name).string() + ".tmp";

    server_.SetScript([&](HttpExchange& x, const std::string&) {
      if (x.Request().method != "GET") return false;
      x.SendHead(200, {{"Content-Length", std::to_string(served.size())}});
      x.SendBody(std::string_view(served).substr(0, cut));
      x.Stall();
      return true;
    });
    auto first = Make(kind.name, Md5(content), static_cast<std::int64_t>(served.size()));
    first->executor->ExecuteThreadedWork();
    ASSERT_TRUE(StepUntil([&] { return first->executor->GetCurrentDownloadSize() == cut; }, 0.01f));
    EXPECT_LE(FileLength(tmp), cut) << "only received bytes are written";
    first.reset();  // the application ends; what was received is in the file
    EXPECT_EQ(ReadFile(tmp), served.substr(0, cut));
    EXPECT_FALSE(std::filesystem::exists(Data(kind.name)));

    Gate gate;
    server_.SetScript([&](HttpExchange& x, const std::string&) {
      auto range = x.Request().Range();
      if (x.Request().method != "GET" || !range) return false;
      const std::int64_t from = range->first;
      x.SendHead(
          206, {{"Content-Length", std::to_string(served.size() - from)},
                {"Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(served.size() - 1) +
                                      "/" + std::to_string(served.size())}});
      x.SendBody(std::string_view(served).substr(from, 1000));
      gate.Wait();
      x.SendBody(std::string_view(served).substr(from + 1000));
      return true;
    });
    auto second = Make(kind.name, Md5(content), static_cast<std::int64_t>(served.size()));
    second->executor->ExecuteThreadedWork();
    EXPECT_TRUE(StepUntil([&] { return second->executor->GetCurrentDownloadSize() == cut + 1000; }, 0.01f));
    gate.Open();
    ASSERT_TRUE(StepUntil([&] { return second->workDone > 0; }, 0.01f));
    EXPECT_TRUE(second->notices.empty());
    EXPECT_EQ(ReadFile(Data(kind.name)), content);
    EXPECT_EQ(server_.Ranges(path).back(), "bytes=" + std::to_string(cut) + "-");
    EXPECT_FALSE(std::filesystem::exists(tmp));
    server_.SetScript(nullptr);
  }
}

// A reset stops the file's work in flight on the pool, waits for it and goes on; the next run completes the
// file from what stayed: an unwrap cancelled at its first write leaves the old file and the whole download,
// and is done again without fetching; a stalled transfer leaves the bytes received, and resumes from them.
class ResumingUpdateResetTest : public ResumingUpdateExecutorTest {
 protected:
  // The services a new run installs.
  void NextRun() {
    package_.UseFolders();
    LoadUpdateTips();
    UseShortTransferSettings();
  }
  const std::string content_ = Prose(1500000);
  const std::string served_ = ZstdCompress(content_);
  const std::string path_ = std::string("/") + kWrapped.name;
  const std::string tmp_ = Data(kWrapped.name).string() + ".tmp";
};

TEST_F(ResumingUpdateResetTest, AnUnwrapInFlightEndsKeepingTheDownloadForTheNextRun) {
  server_.Put(path_, served_);
  WriteFile(Data(kWrapped.name), "old version");
  engine::LogCapture log;
  {
    HeldWrites held;
    auto run = Make(kWrapped.name, Md5(content_), static_cast<std::int64_t>(served_.size()));
    run->executor->ExecuteThreadedWork();
    ASSERT_TRUE(held.StepUntilHeld(0.01f));
    engine::Engine::Reset();
    EXPECT_TRUE(held.Released());
    EXPECT_EQ(held.Writes(), 1) << "the unwrap went on after its run ended";
    EXPECT_EQ(run->workDone, 0);
    EXPECT_TRUE(run->notices.empty());
  }
  EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "still run"));
  EXPECT_EQ(ReadFile(Data(kWrapped.name)), "old version");
  EXPECT_FALSE(std::filesystem::exists(Data(kWrapped.name).string() + ".new"));
  EXPECT_EQ(ReadFile(tmp_), served_);

  NextRun();
  const std::size_t fetched = server_.Ranges(path_).size();
  auto next = Make(kWrapped.name, Md5(content_), static_cast<std::int64_t>(served_.size()));
  Finish(*next);
  EXPECT_TRUE(next->notices.empty());
  EXPECT_EQ(next->executor->DownloadFileMD5, Md5(content_));
  EXPECT_EQ(ReadFile(Data(kWrapped.name)), content_);
  EXPECT_EQ(server_.Ranges(path_).size(), fetched) << "fetched again";
  EXPECT_FALSE(std::filesystem::exists(tmp_));
}

TEST_F(ResumingUpdateResetTest, AStalledTransferEndsKeepingWhatArrivedForTheNextRun) {
  server_.Put(path_, served_);
  const std::size_t cut = served_.size() / 3;
  server_.SetScript([&](HttpExchange& x, const std::string&) {
    if (x.Request().method != "GET" || x.Request().Range()) return false;
    x.SendHead(200, {{"Content-Length", std::to_string(served_.size())}});
    x.SendBody(std::string_view(served_).substr(0, cut));
    x.Stall();
    return true;
  });
  engine::LogCapture log;
  {
    auto run = Make(kWrapped.name, Md5(content_), static_cast<std::int64_t>(served_.size()));
    run->executor->ExecuteThreadedWork();
    ASSERT_TRUE(StepUntil(
        [&] { return run->executor->GetCurrentDownloadSize() == static_cast<std::int64_t>(cut); }, 0.01f));
    engine::Engine::Reset();
    EXPECT_EQ(run->workDone, 0);
  }
  EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "still run"));
  EXPECT_EQ(ReadFile(tmp_), served_.substr(0, cut));
  EXPECT_FALSE(std::filesystem::exists(Data(kWrapped.name)));

  NextRun();
  auto next = Make(kWrapped.name, Md5(content_), static_cast<std::int64_t>(served_.size()));
  Finish(*next);
  EXPECT_TRUE(next->notices.empty());
  EXPECT_EQ(ReadFile(Data(kWrapped.name)), content_);
  EXPECT_EQ(server_.Ranges(path_).back(), "bytes=" + std::to_string(cut) + "-");
  EXPECT_FALSE(std::filesystem::exists(tmp_));
}

// A file that does not match the list never takes the place of the one there.
TEST_F(ResumingUpdateExecutorTest, ADigestMismatchKeepsThePreviousFile) {
  for (const FileKind& kind : {kPlain, kWrapped}) {
    SCOPED_TRACE(kind.name);
    const std::string listed = Prose(5000);
    const std::string actual = Prose(5001);
    server_.Put(std::string("/") + kind.name, kind.served(actual));
    WriteFile(Data(kind.name), "previous good file");
    auto run = Make(kind.name, Md5(listed), 0);
    Finish(*run);
    EXPECT_EQ(ReadFile(Data(kind.name)), "previous good file");
    EXPECT_EQ(run->executor->DownloadFileMD5, Md5(actual)) << "the controller sees the differing digest";
    EXPECT_FALSE(std::filesystem::exists(Data(kind.name).string() + ".tmp"));
    EXPECT_FALSE(std::filesystem::exists(Data(kind.name).string() + ".new"));
    if (kind.name == kPlain.name) {
      ASSERT_EQ(run->notices.size(), 1u);
      EXPECT_EQ(run->notices[0].evName, "UpdateFailed");
      EXPECT_EQ(run->notices[0].extParam, std::string("failed:") + kind.name);
    } else {
      EXPECT_TRUE(run->notices.empty()) << "an unwrapped mismatch shows nothing at once";
    }
  }
}

TEST_F(ResumingUpdateExecutorTest, AnAbThatCannotBeUnwrappedFailsAndKeepsThePreviousFile) {
  server_.Put("/bundles/broken.ab", "these bytes are no zstd frame");
  WriteFile(Data("bundles/broken.ab"), "previous");
  auto run = Make("bundles/broken.ab", Md5("whatever"), 0);
  Finish(*run);
  ASSERT_EQ(run->notices.size(), 1u);
  EXPECT_EQ(run->notices[0].evName, "DownloadExtractFailed");
  EXPECT_EQ(run->notices[0].evParam, "bundles/broken.ab");
  EXPECT_EQ(run->notices[0].extParam, "Not a zstd frame");
  EXPECT_EQ(run->executor->DownloadFileMD5, std::nullopt);
  EXPECT_EQ(ReadFile(Data("bundles/broken.ab")), "previous");
}

// A served frame of 32 KiB that states (and would yield) 1 GiB is refused by its stated size before any
// work: one short notice and log line, the stored file and no temporary left.
TEST_F(ResumingUpdateExecutorTest, AServedFrameStatingMoreThanTheLimitIsRefusedBeforeAnyWork) {
  const std::string frame = RleFrame(1ull << 30, 8192, 131072);
  ASSERT_LT(frame.size(), 34000u);
  server_.Put("/bundles/huge.ab", frame);
  WriteFile(Data("bundles/huge.ab"), "previous");
  engine::LogCapture log;
  auto run = Make("bundles/huge.ab", Md5("whatever"), static_cast<std::int64_t>(frame.size()));
  Finish(*run);
  ASSERT_EQ(run->notices.size(), 1u);
  EXPECT_EQ(run->notices[0].evName, "DownloadExtractFailed");
  EXPECT_NE(run->notices[0].extParam.find("more than the limit"), std::string::npos)
      << run->notices[0].extParam;
  EXPECT_LT(log.Entries().size(), 10u);
  EXPECT_EQ(ReadFile(Data("bundles/huge.ab")), "previous");
  EXPECT_FALSE(std::filesystem::exists(Data("bundles/huge.ab.new")));
  EXPECT_FALSE(std::filesystem::exists(Data("bundles/huge.ab.tmp"))) << "a refused frame is not kept";
}

// Every way a file fails before or at its length query: "UpdateFailed" with the name, no file written.
TEST_F(ResumingUpdateExecutorTest, FailuresAtTheLengthQueryAreUpdateFailed) {
  struct Case {
    const char* what;
    std::string name;
    std::int64_t listedSize;
    std::function<bool(HttpExchange&)> script;  // none: serve the file
    std::string tmp;                            // what an earlier run left
    std::size_t requests;
  };
  const std::string content = Prose(3000);
  const std::vector<Case> cases = {
      {"HEAD refused", "a/missing.bin", 0, [](HttpExchange& x) { return x.Respond(404), true; }, "", 1},
      {"HEAD dropped", "a/dropped.bin", 0, [](HttpExchange& x) { return x.Drop(), true; }, "", 1},
      {"a zero-byte file", "a/empty.bin", 0, [](HttpExchange& x) { return ServeContent(x, ""), true; }, "",
       1},
      {"longer than listed", "a/long.bin", 2999, nullptr, "", 1},
      {"temporary file longer than the file", "a/stale.bin", 0, nullptr, std::string(3001, 's'), 1},
      {"a name leaving the folder", "../escape.bin", 0, nullptr, "", 0},
      {"an absolute name", "/etc/escape.bin", 0, nullptr, "", 0},
      {"a backslash", "a\\escape.bin", 0, nullptr, "", 0},
      {"a dot segment", "a/./b.bin", 0, nullptr, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.Put("/" + c.name, content);
    server_.SetScript([&](HttpExchange& x, const std::string&) { return c.script && c.script(x); });
    if (!c.tmp.empty()) WriteFile(Data(c.name + ".tmp"), c.tmp);
    const std::size_t before = server_.Server().RequestCount();
    auto run = Make(c.name, Md5(content), c.listedSize);
    run->executor->ExecuteThreadedWork();
    EXPECT_EQ(run->workDone, 0) << "the length query runs on the pool";
    ASSERT_TRUE(StepUntil([&] { return run->workDone > 0; }, 0.01f));
    for (int i = 0; i < 3; ++i) engine::Engine::Get().Step(0.01f);
    EXPECT_EQ(run->workDone, 1);
    ASSERT_EQ(run->notices.size(), 1u);
    EXPECT_EQ(run->notices[0].evName, "UpdateFailed");
    EXPECT_EQ(run->notices[0].evParam, c.name);
    EXPECT_EQ(run->notices[0].extParam, "failed:" + c.name);
    EXPECT_EQ(run->executor->DownloadFileMD5, std::nullopt);
    EXPECT_EQ(server_.Server().RequestCount() - before, c.requests) << "only the length query, if any";
    EXPECT_FALSE(std::filesystem::exists(Data(c.name)));
    if (c.tmp.empty()) {
      EXPECT_FALSE(std::filesystem::exists(Data(c.name + ".tmp"))) << "no empty temporary file is left";
    }
  }
  EXPECT_FALSE(std::filesystem::exists(Data("a/stale.bin.tmp"))) << "deleted, never read";
  EXPECT_FALSE(std::filesystem::exists(package_.PersistentPath() / "escape.bin.tmp"));
  EXPECT_FALSE(std::filesystem::exists("/etc/escape.bin.tmp"));
}

// A server that sends more than the file's length is cut off before the excess is written.
TEST_F(ResumingUpdateExecutorTest, AServerSendingMoreThanTheLengthFailsTheFile) {
  const std::string content = Noise(20000, 3);
  server_.SetScript([&](HttpExchange& x, const std::string&) {
    if (x.Request().method == "HEAD") return ServeContent(x, content), true;
    x.SendHead(200, {});  // no length: the body ends when the connection closes
    x.SendBody(content);
    x.SendBody(Noise(500000, 4));
    return true;
  });
  auto run = Make("data/flood.bin", Md5(content), static_cast<std::int64_t>(content.size()));
  run->executor->ExecuteThreadedWork();
  std::int64_t largest = 0;
  ASSERT_TRUE(StepUntil(
      [&] {
        largest = std::max(largest, FileLength(Data("data/flood.bin.tmp")));
        return run->workDone > 0;
      },
      0.01f));
  EXPECT_LE(largest, static_cast<std::int64_t>(content.size()));
  ASSERT_EQ(run->notices.size(), 1u);
  EXPECT_EQ(run->notices[0].evName, "UpdateFailed");
  EXPECT_FALSE(std::filesystem::exists(Data("data/flood.bin.tmp")));
  EXPECT_FALSE(std::filesystem::exists(Data("data/flood.bin")));
}

// The server keeps failing: the transfer gives up, and the next run can continue from what arrived.
TEST_F(ResumingUpdateExecutorTest, AGivenUpTransferIsCancelledAndKeepsItsTemporaryFile) {
  const std::string content = Noise(10000, 5);
  server_.Put("/data/flaky.bin", content);
  std::atomic<int> gets{0};
  server_.SetScript([&](HttpExchange& x, const std::string&) {
    if (x.Request().method != "GET") return false;
    if (gets++ == 0) {
      x.SendHead(200, {{"Content-Length", std::to_string(content.size())}});
      x.SendBody(std::string_view(content).substr(0, 3000));
      x.Drop();
    } else {
      x.Respond(500);
    }
    return true;
  });
  WriteFile(Data("data/flaky.bin"), "old");
  auto run = Make("data/flaky.bin", Md5(content), 0);
  Finish(*run);
  ASSERT_EQ(run->notices.size(), 1u);
  EXPECT_EQ(run->notices[0].evName, "UpdateCancelled");
  EXPECT_EQ(run->notices[0].evParam, "data/flaky.bin");
  EXPECT_EQ(run->notices[0].extParam, "cancelled");
  EXPECT_EQ(ReadFile(Data("data/flaky.bin.tmp")), content.substr(0, 3000));
  EXPECT_EQ(ReadFile(Data("data/flaky.bin")), "old");

  server_.SetScript(nullptr);
  auto next = Make("data/flaky.bin", Md5(content), 0);
  Finish(*next);
  EXPECT_TRUE(next->notices.empty());
  EXPECT_EQ(ReadFile(Data("data/flaky.bin")), content);
  EXPECT_EQ(server_.Ranges("/data/flaky.bin").back(), "bytes=3000-");
}

// A write that fails for want of space keeps the old file, says so in the notice, and a later run
// completes.
TEST_F(ResumingUpdateExecutorTest, AFullDiskAtTheFinalWriteKeepsTheOldFileAndIsReported) {
  for (const FileKind& kind : {kPlain, kWrapped}) {
    SCOPED_TRACE(kind.name);
    const std::string content = Prose(8000);
    Gate gate;
    server_.Put(std::string("/") + kind.name, kind.served(content));
    server_.SetScript([&](HttpExchange& x, const std::string&) {
      if (x.Request().method == "GET") gate.Wait();
      return false;
    });
    WriteFile(Data(kind.name), "old");
    auto run = Make(kind.name, Md5(content), 0);
    run->executor->ExecuteThreadedWork();
    engine::InjectWriteFailure(ENOSPC);
    gate.Open();
    ASSERT_TRUE(StepUntil([&] { return run->workDone > 0; }, 0.01f));
    engine::InjectWriteFailure(0);
    ASSERT_EQ(run->notices.size(), 1u);
    const NotiData& notice = run->notices[0];
    if (kind.name == kPlain.name) {
      EXPECT_EQ(notice.evName, "UpdateFailed");
      EXPECT_EQ(notice.extParam, std::string("failed:") + kind.name + "：storage is full");
      EXPECT_EQ(notice.cause, std::make_error_code(std::errc::no_space_on_device));
    } else {
      EXPECT_EQ(notice.evName, "DownloadExtractFailed");
      EXPECT_TRUE(Brimwick::IsDiskFull(notice.cause)) << notice.extParam;
      EXPECT_EQ(run->executor->DownloadFileMD5, std::nullopt);
    }
    EXPECT_EQ(ReadFile(Data(kind.name)), "old");
    EXPECT_FALSE(std::filesystem::exists(Data(kind.name).string() + ".new"));

    server_.SetScript(nullptr);
    auto next = Make(kind.name, Md5(content), 0);
    Finish(*next);
    EXPECT_TRUE(next->notices.empty());
    EXPECT_EQ(ReadFile(Data(kind.name)), content);
  }
}

}  // namespace

namespace {

// A block that cannot be written ends the download like a given-up transfer.
TEST_F(ResumingUpdateExecutorTest, ABlockThatCannotBeWrittenIsCancelled) {
  const std::string content = Noise(6000, 8);
  server_.Put("/data/locked.bin", content);
  Gate gate;
  server_.SetScript([&](HttpExchange& x, const std::string&) {
    if (x.Request().method == "GET") gate.Wait();
    return false;
  });
  auto run = Make("data/locked.bin", Md5(content), 0);
  run->executor->ExecuteThreadedWork();
  // The temporary file turns into something no block can be written to.
  std::filesystem::remove(Data("data/locked.bin.tmp"));
  std::filesystem::create_directories(Data("data/locked.bin.tmp"));
  gate.Open();
  ASSERT_TRUE(StepUntil([&] { return run->workDone > 0; }, 0.01f));
  ASSERT_EQ(run->notices.size(), 1u);
  EXPECT_EQ(run->notices[0].evName, "UpdateCancelled");
  EXPECT_EQ(run->notices[0].extParam, "cancelled");
  EXPECT_FALSE(std::filesystem::exists(Data("data/locked.bin")));
}

}  // namespace

namespace {

// The update run in a child process, so it can be killed at any instant: the files of `names`, one after
// the other, from the server whose address arrives on `input`. Never returns.
[[noreturn]] void RunUpdateChild(int input, const std::vector<std::string>& names,
                                 const std::vector<std::string>& md5s,
                                 const std::vector<std::int64_t>& sizes) {
  try {
    std::string base;
    char buffer[256];
    for (ssize_t n; (n = ::read(input, buffer, sizeof buffer)) > 0;) base.append(buffer, n);
    for (std::size_t i = 0; i < names.size(); ++i) {
      auto executor = std::make_shared<ResumingUpdateExecutor>();
      executor->DownloadUrl = base + "/" + names[i] + "?v=1";
      executor->LocalPath = Brimwick::Util::DataPath() + names[i];
      executor->FileName = names[i];
      executor->SrcMD5 = md5s[i];
      executor->FileSize = sizes[i];
      bool done = false;
      executor->OnWorkDone = [&](ResumingUpdateExecutor&) { done = true; };
      executor->ExecuteThreadedWork();
      if (!StepUntil([&] { return done; }, 0.01f)) ::_exit(3);
    }
    ::_exit(0);
  } catch (...) {
    ::_exit(2);
  }
}

class ResumingUpdateCrashTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadUpdateTips(); }
  std::filesystem::path Data(const std::string& name) const {
    return package_.PersistentPath() / "zr5" / name;
  }
  TempPackage package_;
};

// The download process is killed (SIGKILL) at instants drawn from a seeded generator: while a file's bytes
// arrive (once its temporary file has reached a chosen length) or a chosen time after the server sent a
// file's last byte (while it is read, unwrapped, digested and stored). Whatever the instant, a target is
// absent, the old file or the new one, a temporary file is a prefix of what the server sends, and a last
// run completes both files byte-exact, continuing from what the killed runs left. A kill at a length is
// certain to come while the file arrives: the server holds the rest of the file back until the kill, once
// it has sent enough for the saver to have written that length.
TEST_F(ResumingUpdateCrashTest, AKilledDownloadNeverLeavesATornFile) {
  const std::vector<std::string> names = {"data/table.bytes", "bundles/hero.ab"};
  const std::string plainOld = "the table of the last version";
  const std::string plainNew = Noise(400000, 11);
  const std::string abNew = Prose(900000) + Noise(400000, 12);
  const std::vector<std::string> served = {plainNew, ZstdCompress(abNew)};
  const std::vector<std::string> md5s = {Md5(plainNew), Md5(abNew)};
  const std::vector<std::int64_t> sizes = {static_cast<std::int64_t>(served[0].size()),
                                           static_cast<std::int64_t>(served[1].size())};
  WriteFile(Data(names[0]), plainOld);
  // The parent stays single-threaded between rounds, so every fork copies a quiet process.
  engine::WorkItemPool::DisposeShared();

  std::mt19937 random(20240611);
  std::vector<std::string> ranges[2];
  auto round = [&](int instant) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[1]);
      RunUpdateChild(pipeFds[0], names, md5s, sizes);
    }
    ::close(pipeFds[0]);

    // The instant: file, and either a length of its temporary file or a delay after its last byte.
    const int file = instant == 0 || instant == 1 ? instant : static_cast<int>(random() % 2);
    const bool atLength = instant < 2 || random() % 2 == 0;
    // The saver writes what it received at most a buffer late; the rest of the file stays with the server
    // until the kill, so the first two kills always leave a part to continue from.
    const std::int64_t unwritten =
        2 *
        static_cast<std::int64_t>(Vellor::Downloader::Business::Observer::DownloadToFileSaver::BufferSize);
    const std::int64_t longest = instant < 2 ? sizes[file] - unwritten - 1 : sizes[file] - 1;
    ASSERT_GT(longest, 0);
    const std::int64_t length = std::uniform_int_distribution<std::int64_t>(1, longest)(random);
    const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random));
    std::atomic<bool> sent[2] = {false, false};
    std::atomic<bool> released = false;
    std::chrono::steady_clock::time_point sentAt[2];

    {
      ContentServer server;
      for (int i = 0; i < 2; ++i) server.Put("/" + names[i], served[i]);
      server.SetScript([&](HttpExchange& x, const std::string& path) {
        const int i = path == "/" + names[0] ? 0 : 1;
        auto range = x.Request().Range();
        if (x.Request().method != "GET") return false;
        const std::int64_t from = range ? range->first : 0;
        const std::string_view body = std::string_view(served[i]).substr(from);
        HttpTestHeaders headers = {{"Content-Length", std::to_string(body.size())}};
        if (range) {
          headers.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                    std::to_string(served[i].size() - 1) + "/" +
                                                    std::to_string(served[i].size()));
        }
        x.SendHead(range ? 206 : 200, headers);
        std::size_t held = body.size();
        if (instant >= 0 && atLength && i == file) {
          held = static_cast<std::size_t>(
              std::clamp<std::int64_t>(length - from + unwritten, 0, static_cast<std::int64_t>(body.size())));
        }
        x.Trickle(body.substr(0, held), 8192, 1ms);
        if (held < body.size()) {
          while (!released) std::this_thread::sleep_for(1ms);
          x.Trickle(body.substr(held), 8192, 1ms);
        }
        sentAt[i] = std::chrono::steady_clock::now();
        sent[i] = true;
        return true;
      });
      const std::string base = server.Server().Url("");
      ASSERT_EQ(::write(pipeFds[1], base.data(), base.size()), static_cast<ssize_t>(base.size()));
      ::close(pipeFds[1]);

      const std::string tmp = Data(names[file]).string() + ".tmp";
      const auto deadline = std::chrono::steady_clock::now() + 30s;
      int status = 0;
      bool killed = false;
      for (;;) {
        if (::waitpid(child, &status, WNOHANG) == child) break;
        const bool due = instant >= 0 &&
                         (atLength ? FileLength(tmp) >= length
                                   : sent[file] && std::chrono::steady_clock::now() >= sentAt[file] + delay);
        if (due || std::chrono::steady_clock::now() > deadline) {
          ::kill(child, SIGKILL);
          ::waitpid(child, &status, 0);
          killed = true;
          break;
        }
        std::this_thread::sleep_for(100us);
      }
      released = true;
      if (instant < 0) {
        EXPECT_FALSE(killed) << "the last run did not finish";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      }
      for (int i = 0; i < 2; ++i) {
        for (auto& r : server.Ranges("/" + names[i])) ranges[i].push_back(r);
      }
    }

    const std::string plain = ReadFile(Data(names[0]));
    EXPECT_TRUE(plain == plainOld || plain == plainNew) << "torn " << names[0] << " of " << plain.size();
    if (std::filesystem::exists(Data(names[1]))) {
      EXPECT_TRUE(ReadFile(Data(names[1])) == abNew) << "torn " << names[1];
    }
    for (int i = 0; i < 2; ++i) {
      const std::string tmp = Data(names[i]).string() + ".tmp";
      if (std::filesystem::exists(tmp)) {
        EXPECT_TRUE(served[i].starts_with(ReadFile(tmp))) << tmp << " is not a prefix of the file";
      }
    }
  };

  for (int instant = 0; instant < 8; ++instant) {
    SCOPED_TRACE("instant " + std::to_string(instant));
    round(instant);
  }
  SCOPED_TRACE("the last run");
  round(-1);
  EXPECT_EQ(ReadFile(Data(names[0])), plainNew);
  EXPECT_EQ(ReadFile(Data(names[1])), abNew);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(
        std::any_of(ranges[i].begin(), ranges[i].end(), [](const std::string& r) { return !r.empty(); }))
        << names[i] << " never continued from its temporary file";
  }
}

}  // namespace

namespace {

// The step at which the child of a step test kills itself.
const char* killAtStep = nullptr;

void KillAtStep(const char* step) {
  if (killAtStep && std::strcmp(step, killAtStep) == 0) ::raise(SIGKILL);
}

// A kill at each boundary after a download completed: once the checked file is durable and before it is
// renamed into place, and once it is renamed and before the temporary file goes. Whatever the boundary,
// the target is the old file or the new one, nothing that arrived is lost (the temporary file is whole or
// the target is new), and the next run completes without fetching the file again.
TEST_F(ResumingUpdateCrashTest, AKillAtEachStepAfterADownloadCompletedLosesNothing) {
  for (const FileKind& kind : {kPlain, kWrapped}) {
    for (const char* step : {"durable", "renamed"}) {
      SCOPED_TRACE(std::string(kind.name) + " killed when " + step);
      const std::string content = Noise(90000, 31);
      const std::string served = kind.served(content);
      const std::string target = Data(kind.name).string();
      std::filesystem::remove(target + ".tmp");
      WriteFile(Data(kind.name), "old");
      // The parent stays single-threaded at every fork: the workers of the last run end first.
      {
        auto earlier = engine::WorkItemPool::Shared();
        engine::WorkItemPool::DisposeShared();
        ASSERT_TRUE(earlier->WaitForIdle(20s));
      }
      int pipeFds[2];
      ASSERT_EQ(::pipe(pipeFds), 0);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(pipeFds[1]);
        killAtStep = step;
        engine::SetCommitStepHook(KillAtStep);
        RunUpdateChild(pipeFds[0], {kind.name}, {Md5(content)}, {static_cast<std::int64_t>(served.size())});
      }
      ::close(pipeFds[0]);
      int status = 0;
      {
        ContentServer server;
        server.Put(std::string("/") + kind.name, served);
        const std::string base = server.Server().Url("");
        ASSERT_EQ(::write(pipeFds[1], base.data(), base.size()), static_cast<ssize_t>(base.size()));
        ::close(pipeFds[1]);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
      }
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
          << "the child was not killed: " << status;
      const std::string now = ReadFile(Data(kind.name));
      EXPECT_TRUE(now == "old" || now == content) << "torn: " << now.size() << " bytes";
      const bool whole = std::filesystem::exists(target + ".tmp") && ReadFile(target + ".tmp") == served;
      EXPECT_TRUE(whole || now == content) << "what arrived is lost";

      if (whole) {
        // The next run finds the whole file in its temporary copy: only its length is asked for.
        ContentServer server;
        server.Put(std::string("/") + kind.name, served);
        auto next = std::make_shared<ResumingUpdateExecutor>();
        next->DownloadUrl = server.Url(std::string("/") + kind.name);
        next->LocalPath = target;
        next->FileName = kind.name;
        next->SrcMD5 = Md5(content);
        next->FileSize = static_cast<std::int64_t>(served.size());
        std::vector<NotiData> notices;
        next->OnComplete = [&](const NotiData& n) { notices.push_back(n); };
        bool done = false;
        next->OnWorkDone = [&](ResumingUpdateExecutor&) { done = true; };
        next->ExecuteThreadedWork();
        ASSERT_TRUE(StepUntil([&] { return done; }, 0.01f));
        EXPECT_TRUE(notices.empty());
        EXPECT_TRUE(server.Ranges(std::string("/") + kind.name).empty()) << "fetched again";
      }
      EXPECT_EQ(ReadFile(Data(kind.name)), content);
      EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
    }
  }
}

}  // namespace

namespace {

// Gives this process a mount namespace of its own, so the mounts of a test end with its process. Every
// thread made afterwards shares it; call it while no worker thread runs. Needs the right to mount (root).
std::string EnterPrivateMounts() {
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::strerror(errno);
  }
  return {};
}

// A small tmpfs over a folder.
class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& folder, std::size_t bytes) : folder_(folder) {
    std::filesystem::create_directories(folder);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, Size(bytes).c_str()) != 0) {
      reason_ = std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Reason() const { return reason_; }
  bool Resize(std::size_t bytes) {
    return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT, Size(bytes).c_str()) == 0;
  }

 private:
  static std::string Size(std::size_t bytes) { return "size=" + std::to_string(bytes); }
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string reason_;
};

// On a disk that fills up, the temporary file (plain file) or the unwrapped file (".ab") cannot be
// written: the notice says the disk is full, the old file stays whole, and the next run with space
// completes the file (continuing the temporary file that was kept).
TEST_F(ResumingUpdateExecutorTest, AFullDiskIsReportedAndTheNextRunWithSpaceCompletes) {
  // Workers of an earlier pool would write outside the new mount namespace.
  auto earlier = engine::WorkItemPool::Shared();
  engine::WorkItemPool::DisposeShared();
  ASSERT_TRUE(earlier->WaitForIdle(20s));
  if (std::string reason = EnterPrivateMounts(); !reason.empty()) {
    GTEST_SKIP() << "cannot mount a small disk here: " << reason;
  }

  for (const FileKind& kind : {kPlain, kWrapped}) {
    SCOPED_TRACE(kind.name);
    const std::string folder = std::string(kind.name).substr(0, std::string(kind.name).find('/'));
    SmallDisk disk(Data(folder), 128 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.Reason();
    const bool plain = kind.name == kPlain.name;
    const std::string content = plain ? Noise(400000, 21) : Prose(600000);
    const std::string served = kind.served(content);
    if (!plain) {
      ASSERT_LT(served.size(), 100000u) << "the compressed file fits the small disk";
    }
    server_.Put(std::string("/") + kind.name, served);
    WriteFile(Data(kind.name), "old");
    const std::string tmp = Data(kind.name).string() + ".tmp";

    auto run = Make(kind.name, Md5(content), static_cast<std::int64_t>(served.size()));
    Finish(*run);
    ASSERT_EQ(run->notices.size(), 1u);
    const NotiData& notice = run->notices[0];
    if (plain) {
      EXPECT_EQ(notice.evName, "UpdateCancelled");
      EXPECT_EQ(notice.extParam, "cancelled：storage is full");
      EXPECT_TRUE(Brimwick::IsDiskFull(notice.cause));
      EXPECT_GT(FileLength(tmp), 0);
      EXPECT_TRUE(served.starts_with(ReadFile(tmp)));
    } else {
      EXPECT_EQ(notice.evName, "DownloadExtractFailed");
      EXPECT_TRUE(Brimwick::IsDiskFull(notice.cause)) << notice.extParam;
    }
    EXPECT_EQ(ReadFile(Data(kind.name)), "old");
    EXPECT_FALSE(std::filesystem::exists(Data(kind.name).string() + ".new"));

    const std::int64_t kept = FileLength(tmp);
    ASSERT_TRUE(disk.Resize(4 << 20));
    auto next = Make(kind.name, Md5(content), static_cast<std::int64_t>(served.size()));
    Finish(*next);
    EXPECT_TRUE(next->notices.empty());
    EXPECT_EQ(ReadFile(Data(kind.name)), content);
    if (plain) {
      EXPECT_EQ(server_.Ranges(std::string("/") + kind.name).back(), "bytes=" + std::to_string(kept) + "-");
    }
  }
}

}  // namespace
