/*
 * Drives the executor against a local content server and a temporary package folder, calling its
 * work function directly so that results can be checked as soon as it returns. Make ties a served
 * name to its path on disk and its expected digest, and the completion callback gathers notices in
 * the fixture. A digest mismatch surfaces as an exception, while a missing or refused file
 * surfaces as a notice.
 */
#include "resources/update/thread_update_executor.h"

#include <gtest/gtest.h>

#include "engine/log/error.h"
#include "engine/thread/main_thread_queue.h"
#include "foundation/crypto/md5.h"
#include "support/temp_package.h"
#include "tests/resources/update/update_test_support.h"
#include "tests/resources/update/zstd_test_support.h"

namespace {

using namespace zr5::test;

class ThreadUpdateExecutorTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadUpdateTips(); }
  void TearDown() override { engine::Engine::Reset(); }

  ThreadUpdateExecutor Make(const std::string& name, const std::string& md5) {
    ThreadUpdateExecutor e;
    e.DownloadUrl = server_.Url("/" + name);
    e.LocalPath = Data(name).string();
    e.FileName = name;
    e.SrcMD5 = md5;
    // Captures the fixture rather than the local executor, so the callback stays valid after the
    // return but must not outlive the test.
    e.OnComplete = [this](const Brimwick::NotiData& n) {
      EXPECT_TRUE(engine::MainThreadQueue::IsMainThread());
      notices_.push_back(n);
    };
    return e;
  }
  std::filesystem::path Data(const std::string& name) const {
    return package_.PersistentPath() / "zr5" / name;
  }

  TempPackage package_;
  ContentServer server_;
  std::vector<Brimwick::NotiData> notices_;
};

TEST_F(ThreadUpdateExecutorTest, FetchesChecksAndStoresAWholeFile) {
  const std::string content = Prose(20000);
  server_.Put("/data/a.bytes", content);
  // The digest passed to Make is that of the unpacked content, so the compressed bundle must be
  // unwrapped before it is compared and stored.
  server_.Put("/bundles/b.ab", ZstdCompress(content));
  for (const char* name : {"data/a.bytes", "bundles/b.ab"}) {
    ThreadUpdateExecutor e = Make(name, Quillmore::MD5::ComputeString(content));
    e.ExecuteThreadedWork();
    EXPECT_EQ(ReadFile(Data(name)), content) << name;
    EXPECT_EQ(e.DownloadFileMD5, Quillmore::MD5::ComputeString(content));
  }

  // An existing copy shows that a failed check leaves the stored file untouched.
  WriteFile(Data("data/c.bytes"), "old");
  server_.Put("/data/c.bytes", "not what the list says");
  ThreadUpdateExecutor mismatch = Make("data/c.bytes", Quillmore::MD5::ComputeString(content));
  EXPECT_THROW(mismatch.ExecuteThreadedWork(), engine::Error);
  EXPECT_EQ(mismatch.DownloadFileMD5, Quillmore::MD5::ComputeString("not what the list says"));
  EXPECT_EQ(ReadFile(Data("data/c.bytes")), "old");
  EXPECT_TRUE(notices_.empty());
}

TEST_F(ThreadUpdateExecutorTest, NoBytesOrARefusedNameIsUpdateFailedOnTheMainThread) {
  for (const char* name : {"data/missing.bytes", "../outside.bytes"}) {
    ThreadUpdateExecutor e = Make(name, "0123");
    e.ExecuteThreadedWork();
    ASSERT_EQ(notices_.size(), 1u) << name;
    EXPECT_EQ(notices_[0].evName, "UpdateFailed");
    EXPECT_EQ(notices_[0].evParam, name);
    EXPECT_EQ(notices_[0].extParam, "failed:");
    // Emptied so the count of one holds for the second name too.
    notices_.clear();
  }
  EXPECT_EQ(server_.Server().RequestCount(), 1u) << "the refused name sends no request";
  // Data puts names under "zr5", so "zr5/../outside.bytes" would land here, one level above the
  // data folder.
  EXPECT_FALSE(std::filesystem::exists(package_.PersistentPath() / "outside.bytes"));
}

}  // namespace
