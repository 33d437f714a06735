#include "resources/update/local_extract_executor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "foundation/crypto/md5.h"
#include "resources/update/archive_records.h"
#include "support/address_space.h"
#include "support/files.h"
#include "support/temp_package.h"
#include "tests/resources/update/zstd_test_support.h"

namespace {

using zr5::test::ReadFile;
using zr5::test::WithAddressSpace;

std::string Compress(const std::vector<std::uint8_t>& content, int level = 19) {
  return zr5::test::ZstdCompress(
      std::string_view(reinterpret_cast<const char*>(content.data()), content.size()), level);
}

class LocalExtractExecutorTest : public ::testing::Test {
 protected:
  // Unpacks `archive` synchronously, as the worker does; returns the notices it raised.
  std::vector<Brimwick::NotiData> Run(const std::string& archive) {
    std::vector<Brimwick::NotiData> notices;
    job.LocalPath = (folder.Path() / "data").string() + "/";
    std::filesystem::create_directories(job.LocalPath);
    job.FileName = "lua.bin";
    job.FileBytes = zr5::test::Bytes(archive);
    job.OnComplete = [&](const Brimwick::NotiData& n) { notices.push_back(n); };
    job.ExecuteThreadedWork();
    return notices;
  }
  std::filesystem::path Data(const std::string& name) const { return folder.Path() / "data" / name; }
  std::size_t FilesInData() const {
    std::size_t n = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(folder.Path() / "data"))
      n += e.is_regular_file();
    return n;
  }

  zr5::test::TempFolder folder;
  LocalExtractExecutor job;
};

TEST_F(LocalExtractExecutorTest, RecordsStreamIntoTheirFilesWithTheirDigests) {
  std::string large;
  for (int i = 0; large.size() < 700000; ++i) large += "line " + std::to_string(i) + "\n";
  const auto content = Brimwick::ArchiveRecords::Encode(
      {{"a.txt", {'a'}},
       {"deep/b/c.txt", std::vector<std::uint8_t>(large.begin(), large.end())},
       {"e.txt", {}}});
  std::ofstream(Data("a.txt").string()) << "older";
  EXPECT_TRUE(Run(Compress(content)).empty());
  EXPECT_EQ(ReadFile(Data("a.txt")), "a");
  EXPECT_EQ(ReadFile(Data("deep/b/c.txt")), large);
  EXPECT_EQ(ReadFile(Data("e.txt")), "");
  EXPECT_EQ(job.SubFileMD5Dic.size(), 3u);
  EXPECT_EQ(job.SubFileMD5Dic["deep/b/c.txt"], Quillmore::MD5::ComputeString(large));
  EXPECT_EQ(job.SubFileMD5Dic["e.txt"], Quillmore::MD5::ComputeString(""));
  EXPECT_EQ(FilesInData(), 3u) << "no temporary is left";
  EXPECT_TRUE(job.FileBytes.empty());
}

// Hostile archives at the format's edges: each is refused with a bounded log and a short notice, without
// memory of the size it states; the records before a broken one stay.
TEST_F(LocalExtractExecutorTest, HostileArchivesAreRefusedWithBoundedMemoryAndLog) {
  // 66 KB that really unwrap to 2 GiB of zeros: refused by its stated size before any work.
  const std::string zeros2GiB = zr5::test::RleFrame(2147483647ull, 16384, 131072, '\0');
  // Zeros below the limit decode as empty names: the archive is malformed at its first record.
  const std::string zeros = zr5::test::RleFrameWindowed(40ull << 20, 320, 131072, 17, '\0');
  // 1,000,000 records named "../": 8 MB that compress to a few KB.
  std::vector<std::uint8_t> escaping;
  for (int i = 0; i < 1000000; ++i) {
    for (std::uint8_t b : {std::uint8_t{3}, std::uint8_t{'.'}, std::uint8_t{'.'}, std::uint8_t{'/'},
                           std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}})
      escaping.push_back(b);
  }
  auto good = Brimwick::ArchiveRecords::Encode({{"first.txt", {'1'}}});
  std::vector<std::uint8_t> emptyName = good;
  for (int b : {0, 1, 0, 0, 0, int{'x'}}) emptyName.push_back(static_cast<std::uint8_t>(b));
  struct Case {
    const char* what;
    std::string archive;
    const char* message;
    std::size_t files;
  };
  const Case cases[] = {
      {"66 KB stating 2 GiB", zeros2GiB, "more than the limit", 0},
      {"zeros", zeros, "empty name", 0},
      {"a million names leaving the folder", Compress(escaping), "Refused 1000000 record names", 0},
      {"an empty name after a good record", Compress(emptyName), "empty name", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder.Path() / "data");
    ASSERT_LT(c.archive.size(), 70000u);
    engine::LogCapture log;
    std::vector<Brimwick::NotiData> notices;
    WithAddressSpace(48ull << 20, [&] { notices = Run(c.archive); });
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].evName, "UpdateExtractFailed");
    EXPECT_NE(notices[0].extParam.find(c.message), std::string::npos) << notices[0].extParam;
    EXPECT_LT(notices[0].extParam.size(), 300u);
    EXPECT_LE(log.Entries().size(), 10u);
    std::size_t logged = 0;
    for (const auto& e : log.Entries()) logged += e.message.size();
    EXPECT_LT(logged, 2000u);
    EXPECT_EQ(FilesInData(), c.files);
    EXPECT_EQ(job.SubFileMD5Dic.size(), c.files);
  }
  // Nothing landed beside the data folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

// Records of every size in one archive: small ones gather in chunks that the job's thread and a helper
// write, a large one streams; a name given twice ends with its last copy. Then a full device at the
// n-th write stops the archive: every file it lists is there whole with its digest (the first copy of
// the name given twice, or the last), nothing else is, and no temporary is left.
TEST_F(LocalExtractExecutorTest, ChunkedRecordsLandWholeAndAFullDeviceKeepsOnlyWholeListedFiles) {
  std::mt19937 random(20240613);
  std::vector<Brimwick::ArchiveRecord> records;
  std::map<std::string, std::vector<std::string>> copies;
  auto add = [&](const std::string& name, std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>('a' + random() % 26);
    records.push_back({name, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    copies[name].push_back(bytes);
  };
  for (int i = 0; i < 400; ++i) add("m/f" + std::to_string(i), random() % 30000);
  add("big.bytes", (3u << 20) / 2);
  add("m/f7", 5);
  add("m/edge", 1u << 20);
  for (int i = 400; i < 500; ++i) add("n/f" + std::to_string(i), 200000);
  const std::string archive = Compress(Brimwick::ArchiveRecords::Encode(records), 1);

  auto listedFilesAreWhole = [&](bool complete) {
    std::size_t present = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(folder.Path() / "data")) {
      if (!e.is_regular_file()) continue;
      ++present;
      const std::string name = std::filesystem::relative(e.path(), folder.Path() / "data").generic_string();
      ASSERT_TRUE(copies.count(name)) << "not a record: " << name;
      ASSERT_TRUE(job.SubFileMD5Dic.count(name)) << "not listed: " << name;
      const std::string bytes = ReadFile(e.path());
      const auto& mine = copies[name];
      EXPECT_TRUE(complete ? bytes == mine.back() : std::find(mine.begin(), mine.end(), bytes) != mine.end())
          << "torn " << name;
      EXPECT_EQ(job.SubFileMD5Dic[name], Quillmore::MD5::ComputeString(bytes)) << name;
    }
    EXPECT_EQ(present, job.SubFileMD5Dic.size());
  };

  EXPECT_TRUE(Run(archive).empty());
  EXPECT_EQ(job.SubFileMD5Dic.size(), copies.size());
  listedFilesAreWhole(true);

  for (int writesBefore : {0, 3, 150, 390, 480}) {
    SCOPED_TRACE(writesBefore);
    std::filesystem::remove_all(folder.Path() / "data");
    engine::LogCapture log;
    engine::InjectWriteFailure(ENOSPC, writesBefore);
    const auto notices = Run(archive);
    engine::InjectWriteFailure(0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].cause, std::make_error_code(std::errc::no_space_on_device));
    EXPECT_NE(notices[0].extParam.find("Disk full"), std::string::npos) << notices[0].extParam;
    EXPECT_LT(job.SubFileMD5Dic.size(), copies.size());
    listedFilesAreWhole(false);
  }
}

std::atomic<int> durableSteps{0};

void CountDurable(const char* step) {
  if (std::string_view(step) == "durable") ++durableSteps;
}

// A name repeated by many records costs one file: each later copy replaces the earlier one while it waits
// in the batch (in the chunk being gathered, in a chunk handed on, or streamed whole), and the archive is
// made durable once. The file and its digest are the last copy's.
TEST_F(LocalExtractExecutorTest, ARepeatedNameEndsWithItsLastCopyInOneCommit) {
  struct Case {
    const char* what;
    std::vector<Brimwick::ArchiveRecord> records;
    std::string last;
  };
  auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
  Case tiny{"10,000 tiny repeats", {}, ""};
  for (int i = 0; i < 10000; ++i) tiny.records.push_back({"same.txt", bytes(std::to_string(i % 10))});
  tiny.last = "9";
  Case mixed{"repeats between chunks and streamed copies", {}, ""};
  const std::string large((3u << 20) / 2, 'L');
  for (int round = 0; round < 3; ++round) {
    mixed.records.push_back({"same.txt", bytes("small " + std::to_string(round))});
    for (int i = 0; i < 150; ++i)
      mixed.records.push_back({"other/f" + std::to_string(i), bytes(std::string(9000, 'o'))});
    mixed.records.push_back({"same.txt", bytes(large + std::to_string(round))});
  }
  mixed.records.push_back({"same.txt", bytes("the last")});
  mixed.last = "the last";
  for (const Case& c : {tiny, mixed}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder.Path() / "data");
    durableSteps = 0;
    engine::SetCommitStepHook(CountDurable);
    const auto notices = Run(Compress(Brimwick::ArchiveRecords::Encode(c.records), 1));
    engine::SetCommitStepHook(nullptr);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(durableSteps.load(), 1);
    EXPECT_EQ(ReadFile(Data("same.txt")), c.last);
    EXPECT_EQ(job.SubFileMD5Dic["same.txt"], Quillmore::MD5::ComputeString(c.last));
    std::set<std::string> names;
    for (const auto& r : c.records) names.insert(r.name);
    EXPECT_EQ(job.SubFileMD5Dic.size(), names.size());
    EXPECT_EQ(FilesInData(), names.size()) << "no temporary is left";
  }
}

}  // namespace
