/*
 * Tests the background job that unwraps a zstd frame into a file of the data folder. A test builds
 * a request with Job, queues it through ThreadManager::AddEvent, and learns the outcome from the
 * notice that the request's callback receives on a worker thread. Because work is asynchronous,
 * tests wait for a notice, or for the shared pool to go idle, before they look at files. Many
 * first put a file with "previous" at the target, so that they can tell a replaced file from one
 * left alone.
 */
#include "resources/update/thread_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "core/constants.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/thread/main_thread_queue.h"
#include "engine/thread/work_item_pool.h"
#include "foundation/crypto/md5.h"
#include "foundation/crypto/md5_context.h"
#include "foundation/paths/util.h"
#include "support/address_space.h"
#include "support/files.h"
#include "support/temp_package.h"
#include "tests/resources/update/held_writes.h"
#include "tests/resources/update/zstd_test_support.h"

namespace Brimwick {
namespace {

using namespace std::chrono_literals;
using zr5::test::Bytes;
using zr5::test::RleFrame;
using zr5::test::ZstdCompress;

using zr5::test::ReadFile;

// Collects notices from any thread.
class Notices {
 public:
  // The handler captures this, so the Notices object has to outlive the jobs that hold the
  // handler.
  NotiHandler Handler() {
    return [this](const NotiData& notice) {
      std::lock_guard lock(mutex_);
      notices_.push_back(notice);
      changed_.notify_all();
    };
  }
  // Waits for at least count notices since construction, not for new ones, as the list is never
  // cleared. The predicate is tested before sleeping, so notices that came earlier count too.
  // Returns false after 20 seconds.
  bool WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 20s, [&] { return notices_.size() >= count; });
  }
  // Returns a copy, since a worker may still append after the lock is released.
  std::vector<NotiData> All() {
    std::lock_guard lock(mutex_);
    return notices_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<NotiData> notices_;
};

class ThreadManagerTest : public ::testing::Test {
 protected:
  // An ofstream does not create folders, so without bundles the tests could not plant their
  // "previous" files.
  void SetUp() override { std::filesystem::create_directories(DataFolder() / "bundles"); }
  // Jobs get up to 20 seconds to finish before the engine is reset. package_ is a member and is
  // destroyed only after this, so its folder outlives that wait.
  void TearDown() override {
    engine::WorkItemPool::Shared()->WaitForIdle(20s);
    engine::Engine::Reset();
  }

  // The folder as the checks see it. Requests name theirs through Util::DataPath(), and the two
  // must agree for a written file to be found.
  std::filesystem::path DataFolder() const { return package_.PersistentPath() / "zr5"; }

  // The order of the parameters matters: folder, file name, frame bytes. Tests that want a digest
  // compared append it as the fourth.
  static ThreadEvent Job(std::string name, std::string bytes, NotiHandler func) {
    ThreadEvent ev;
    ev.Key = NotiConst::DOWNLOAD_EXTRACT;
    ev.evParams = {Util::DataPath(), std::move(name), Bytes(bytes)};
    ev.func = std::move(func);
    return ev;
  }

  zr5::test::TempPackage package_;
};

// The completion runs on the worker; a receiver hands it to the main thread, where it arrives in a frame.
TEST_F(ThreadManagerTest, AnUnwrapJobWritesTheFileAndItsNoticeReachesTheMainThread) {
  auto* manager = engine::SceneObject::Create("Facade")->AddComponent<ThreadManager>();
  // Comes to 31890 bytes: 10 entries of 8 characters, 90 of 9, 900 of 10 and 2000 of 11.
  std::string content;
  for (int i = 0; i < 3000; ++i) content += "entry " + std::to_string(i) + ";";
  std::ofstream(DataFolder() / "bundles/ui.ab") << "previous";

  std::vector<NotiData> received;
  bool workerCompletion = false;
  bool inFrame = false;
  manager->AddEvent(Job("bundles/ui.ab", ZstdCompress(content), [&](const NotiData& notice) {
    workerCompletion = !engine::MainThreadQueue::IsMainThread();
    // The notice is captured by copy because this runs later, in a frame, when the worker's
    // reference may be gone. The list received is touched only on the main thread and so needs no
    // lock.
    engine::MainThreadQueue::Run([&, notice] {
      inFrame = engine::MainThreadQueue::IsMainThread() && engine::Engine::Get().InFrame();
      received.push_back(notice);
    });
  }));
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // This thread runs the frames itself. Blocking on a condition here would keep the notice from
  // ever arriving.
  while (received.empty() && std::chrono::steady_clock::now() < deadline) {
    engine::Engine::Get().Step(0.01f);
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(received.size(), 1u);
  EXPECT_TRUE(workerCompletion);
  EXPECT_TRUE(inFrame);
  // On success evParam repeats the requested name and extParam holds the full path. On failure
  // extParam holds the reason instead.
  EXPECT_EQ(received[0].evName, "DownloadExtract");
  EXPECT_EQ(received[0].evParam, "bundles/ui.ab");
  EXPECT_EQ(received[0].extParam, (DataFolder() / "bundles/ui.ab").string());
  EXPECT_EQ(ReadFile(DataFolder() / "bundles/ui.ab"), content);
  EXPECT_FALSE(std::filesystem::exists(DataFolder() / "bundles/ui.ab.new"));
}

// A reset while an unwrap job writes: the job ends at its next piece without a notice, the previous file
// stays byte-exact with no temporary beside it, and the next run's request stores the file.
TEST_F(ThreadManagerTest, AResetEndsAnUnwrapInFlightWithoutANoticeAndKeepsThePreviousFile) {
  // 2097155 bytes, enough to need more than one write, so the reset can fall between two pieces.
  const std::string content = std::string(std::size_t{2} << 20, 'u') + "end";
  std::ofstream(DataFolder() / "bundles/ui.ab") << "previous";
  Notices notices;
  {
    zr5::test::HeldWrites held;
    ThreadManager::AddEvent(Job("bundles/ui.ab", ZstdCompress(content), notices.Handler()));
    ASSERT_TRUE(held.StepUntilHeld());
    engine::Engine::Reset();
    EXPECT_TRUE(held.Released());
    // The held write is the only one: after the reset no second piece was begun.
    EXPECT_EQ(held.Writes(), 1) << "the unwrap went on after its run ended";
  }
  EXPECT_TRUE(notices.All().empty());
  EXPECT_EQ(ReadFile(DataFolder() / "bundles/ui.ab"), "previous");
  EXPECT_FALSE(std::filesystem::exists(DataFolder() / "bundles/ui.ab.new"));

  // Job reads Util::DataPath() when it is called, so the folders are set up before the next
  // request is built.
  package_.UseFolders();
  ThreadManager::AddEvent(Job("bundles/ui.ab", ZstdCompress(content), notices.Handler()));
  // The first job left no notice, so the count still starts at zero and entry 0 belongs to this
  // second request.
  ASSERT_TRUE(notices.WaitFor(1));
  EXPECT_EQ(notices.All()[0].evName, "DownloadExtract");
  EXPECT_EQ(ReadFile(DataFolder() / "bundles/ui.ab"), content);
}

TEST_F(ThreadManagerTest, ABadRequestFailsWithItsReasonAndKeepsThePreviousFile) {
  // A valid frame. The rows about names use it whole, so that the name is the only reason left to
  // refuse them.
  const std::string good = ZstdCompress("fresh content");
  struct Case {
    const char* what;
    std::string name;
    // A list given here replaces everything Job built, so bytes then plays no part.
    std::vector<ThreadEventParam> params;  // empty: the usual three
    std::string bytes;
    const char* message;
  };
  // The size rows separate two refusals. 1 GiB and 2 GiB (2147483648, one past the largest signed
  // 32-bit value) exceed the limit, while 300000000 is refused because a frame with a single
  // 64-byte block cannot yield that much. In the last row the bytes are right but passed as a
  // string, which is a different kind of parameter.
  const std::vector<Case> cases = {
      {"not a frame", "bundles/a.ab", {}, "garbage bytes", "Not a zstd frame"},
      {"cut short", "bundles/a.ab", {}, good.substr(0, good.size() / 2), "Broken zstd frame"},
      {"trailing bytes", "bundles/a.ab", {}, good + "!", "follow the zstd frame"},
      {"no stated size", "bundles/a.ab", {}, zr5::test::ZstdCompressUnsized("x"), "does not state"},
      {"2 GiB from a few bytes", "bundles/a.ab", {}, RleFrame(2147483648ull, 1, 64), "more than the limit"},
      {"1 GiB from a few bytes", "bundles/a.ab", {}, RleFrame(1ull << 30, 1, 64), "more than the limit"},
      {"300 MB from a few bytes", "bundles/a.ab", {}, RleFrame(300000000ull, 1, 64), "more than it can hold"},
      {"a name leaving the folder", "../outside.ab", {}, good, "Refused file name"},
      {"an absolute name", "/tmp/outside.ab", {}, good, "Refused file name"},
      {"a parent segment", "bundles/../../outside.ab", {}, good, "Refused file name"},
      {"no bytes", "bundles/a.ab", {Util::DataPath(), std::string("bundles/a.ab")}, "", "has no bytes"},
      {"bytes as text",
       "bundles/a.ab",
       {Util::DataPath(), std::string("bundles/a.ab"), good},
       "",
       "wrong kind"},
  };
  std::ofstream(DataFolder() / "bundles/a.ab") << "previous";
  Notices notices;
  // One job at a time: two writes of one target must not overlap (they would share its temporary).
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ThreadEvent ev = Job(cases[i].name, cases[i].bytes, notices.Handler());
    if (!cases[i].params.empty()) ev.evParams = cases[i].params;
    ThreadManager::AddEvent(std::move(ev));
    // Notices accumulate over the loop, so row i is done when i + 1 have arrived.
    ASSERT_TRUE(notices.WaitFor(i + 1));
    ASSERT_TRUE(engine::WorkItemPool::Shared()->WaitForIdle(20s));
  }
  ASSERT_TRUE(engine::WorkItemPool::Shared()->WaitForIdle(20s));
  auto all = notices.All();
  // With the pool idle nothing more can come, so an equal count also rules out a second notice for
  // one request.
  EXPECT_EQ(all.size(), cases.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto found = std::find_if(all.begin(), all.end(), [&](const NotiData& n) {
      return n.evParam == c.name && n.extParam.find(c.message) != std::string::npos;
    });
    // The lambda runs only when the assertion fails, and lists what did arrive.
    ASSERT_NE(found, all.end()) << [&] {
      std::string seen;
      for (const NotiData& n : all) seen += n.evParam + ": " + n.extParam + "\n";
      return seen;
    }();
    EXPECT_EQ(found->evName, "DownloadExtractFailed");
  }
  EXPECT_EQ(ReadFile(DataFolder() / "bundles/a.ab"), "previous");
  EXPECT_FALSE(std::filesystem::exists(DataFolder() / "bundles/a.ab.new"));
  // Both relative names that climb out, "../outside.ab" and "bundles/../../outside.ab", resolve to
  // this path from the data folder.
  EXPECT_FALSE(std::filesystem::exists(package_.PersistentPath() / "outside.ab"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/outside.ab"));
}

// A full device reaches the receiver as the error code, which is what tells it to the player.
TEST_F(ThreadManagerTest, AFullDeviceFailsTheJobWithTheDiskFullCode) {
  std::ofstream(DataFolder() / "bundles/a.ab") << "previous";
  for (int error : {ENOSPC, EDQUOT, EIO}) {
    std::vector<NotiData> received;
    engine::InjectWriteFailure(error);
    // Called directly rather than queued, so the notice is there on return and needs neither lock
    // nor wait. Job serves only to build the parameters.
    ThreadManager::OnExtractDownloadFile(Job("bundles/a.ab", ZstdCompress("fresh"), nullptr).evParams,
                                         [&](const NotiData& n) { received.push_back(n); });
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].evName, "DownloadExtractFailed");
    EXPECT_EQ(received[0].cause, std::error_code(error, std::generic_category()));
    // The code is passed on unchanged, and only ENOSPC compares equal to no_space_on_device;
    // EDQUOT and EIO do not.
    EXPECT_EQ(received[0].cause == std::errc::no_space_on_device, error == ENOSPC);
  }
  EXPECT_EQ(ReadFile(DataFolder() / "bundles/a.ab"), "previous");
}

TEST_F(ThreadManagerTest, OtherKeysAreIgnored) {
  Notices notices;
  // Near misses in case or by a trailing space, and an unrelated key: the match is exact. The rest
  // of the request is valid, so only the key can stop it.
  for (const char* key : {"downloadextract", "DOWNLOADEXTRACT", "DownloadExtract ", "UpdateFailed", ""}) {
    ThreadEvent ev = Job("bundles/b.ab", ZstdCompress("b"), notices.Handler());
    ev.Key = key;
    ThreadManager::AddEvent(std::move(ev));
  }
  // That no notice came proves something only once no job is left to send one.
  ASSERT_TRUE(engine::WorkItemPool::Shared()->WaitForIdle(20s));
  EXPECT_TRUE(notices.All().empty());
  EXPECT_FALSE(std::filesystem::exists(DataFolder() / "bundles/b.ab"));
}

// The pack download ends the pool when it is done; a request after that still gets its outcome.
TEST_F(ThreadManagerTest, RequestsAroundDisposeStillEndWithTheirNotices) {
  Notices notices;
  ThreadManager::AddEvent(Job("bundles/c1.ab", ZstdCompress("one"), notices.Handler()));
  ThreadManager::Dispose();
  ThreadManager::AddEvent(Job("bundles/c2.ab", ZstdCompress("two"), notices.Handler()));
  ThreadManager::Dispose();
  ThreadManager::AddEvent(Job("bundles/c3.ab", "bad", notices.Handler()));
  ASSERT_TRUE(notices.WaitFor(3));
  std::vector<std::string> seen;
  for (const NotiData& n : notices.All()) seen.push_back(n.evName + " " + n.evParam);
  // Jobs may finish in any order. Sorted, the space after "DownloadExtract" comes before the F of
  // "Failed", so the failure is last.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"DownloadExtract bundles/c1.ab", "DownloadExtract bundles/c2.ab",
                                            "DownloadExtractFailed bundles/c3.ab"}));
  EXPECT_EQ(ReadFile(DataFolder() / "bundles/c2.ab"), "two");
}

// Under a limit of the address space, so that an allocation near the size of a hostile frame fails loudly;
// the workers and their stacks are made before it.
template <typename Work>
void WithAddressSpace(std::uint64_t headroom, Work work) {
  engine::WorkItemPool::Shared();
  zr5::test::WithAddressSpace(headroom, work);
}

// A frame of 32 KiB that really unwraps to 1 GiB states more than the limit: refused before anything is
// allocated or written, with one short notice.
TEST_F(ThreadManagerTest, AFrameStatingMoreThanTheLimitIsRefusedBeforeAnyWork) {
  // 8192 blocks of 131072 bytes make 1 GiB. A repeated-byte block takes 4 bytes in the frame, 3 of
  // header and 1 of data, hence 32 KiB.
  const std::string frame = RleFrame(1ull << 30, 8192, 131072);
  Notices notices;
  engine::LogCapture log;
  bool ended = false;
  WithAddressSpace(64ull << 20, [&] {
    ThreadManager::AddEvent(Job("bundles/huge.ab", frame, notices.Handler()));
    // Waiting inside the lambda keeps the limit in force while the job runs. The result is
    // asserted outside, since ASSERT_TRUE in a lambda would leave only the lambda.
    ended = notices.WaitFor(1);
  });
  ASSERT_TRUE(ended);
  NotiData notice = notices.All().at(0);
  EXPECT_EQ(notice.evName, "DownloadExtractFailed");
  EXPECT_NE(notice.extParam.find("more than the limit"), std::string::npos) << notice.extParam;
  EXPECT_LT(notice.extParam.size(), 200u);
  EXPECT_LT(log.Entries().size(), 5u);
  EXPECT_FALSE(std::filesystem::exists(DataFolder() / "bundles/huge.ab"));
  EXPECT_FALSE(std::filesystem::exists(DataFolder() / "bundles/huge.ab.new"));
}

// Below the limit a large frame unwraps in pieces: 48 MiB go to the file through a few buffers, in an
// address space that could not hold them.
TEST_F(ThreadManagerTest, ALargeFrameUnwrapsInPiecesInASmallAddressSpace) {
  const std::uint64_t size = 48ull << 20;
  const std::string frame = zr5::test::RleFrameWindowed(size, 384, 131072, 17);
  std::string md5;
  {
    foundation::Md5Context context;
    context.Begin();
    // The expected digest is built from one block fed 384 times (384 * 131072 = 48 MiB), so the
    // test never holds the whole content. The letter must be the byte the frame repeats.
    const std::string block(131072, 'z');
    for (int i = 0; i < 384; ++i) context.Update(Bytes(block));
    md5 = Quillmore::MD5::ToString(context.Finish());
  }
  Notices notices;
  bool ended = false;
  // 24 MiB of headroom is half the unwrapped size, so a job that gathered the output in memory
  // would fail.
  WithAddressSpace(24ull << 20, [&] {
    ThreadEvent ev = Job("bundles/large.ab", frame, notices.Handler());
    ev.evParams.emplace_back(md5);
    ThreadManager::AddEvent(std::move(ev));
    ended = notices.WaitFor(1);
  });
  ASSERT_TRUE(ended);
  NotiData notice = notices.All().at(0);
  EXPECT_EQ(notice.evName, "DownloadExtract") << notice.extParam;
  EXPECT_EQ(notice.md5, md5);
  EXPECT_EQ(std::filesystem::file_size(DataFolder() / "bundles/large.ab"), size);
}

// The listed digest decides: an unwrapped file that differs never takes the place of the one there, and
// its notice says which digest it had.
TEST_F(ThreadManagerTest, AFileThatDiffersFromItsListedDigestKeepsThePreviousOne) {
  std::ofstream(DataFolder() / "bundles/ui.ab") << "previous";
  Notices notices;
  ThreadEvent ev = Job("bundles/ui.ab", ZstdCompress("not the listed bytes"), notices.Handler());
  ev.evParams.emplace_back(Quillmore::MD5::ComputeString("the listed bytes"));
  ThreadManager::AddEvent(std::move(ev));
  ASSERT_TRUE(notices.WaitFor(1));
  const NotiData notice = notices.All().at(0);
  // A differing digest is not reported as a failure: the event is the same as for success. A
  // receiver has to compare md5 with the listed digest to learn that the file was not replaced.
  EXPECT_EQ(notice.evName, "DownloadExtract");
  EXPECT_EQ(notice.md5, Quillmore::MD5::ComputeString("not the listed bytes"));
  EXPECT_EQ(ReadFile(DataFolder() / "bundles/ui.ab"), "previous");
  EXPECT_FALSE(std::filesystem::exists(DataFolder() / "bundles/ui.ab.new"));
}

}  // namespace
}  // namespace Brimwick
