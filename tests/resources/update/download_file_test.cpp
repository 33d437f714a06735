#include "resources/update/download_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "resources/update/download_util.h"
#include "resources/update/http_download_file_block.h"
#include "support/files.h"
#include "support/http_test_server.h"
#include "support/temp_package.h"

namespace Dravon {
namespace {

using zr5::test::HttpExchange;
using zr5::test::HttpTestServer;

using zr5::test::ReadFile;

class DownloadFileTest : public ::testing::Test {
 protected:
  std::string Target(const std::string& name) const {
    return (package_.PersistentPath() / "zr5" / name).string();
  }
  void WritePart(const std::string& target, int index, std::size_t length) {
    std::filesystem::create_directories(std::filesystem::path(target).parent_path());
    std::ofstream(DownloadUtil::GetTmpPath(target, index), std::ios::binary) << std::string(length, 'p');
  }
  zr5::test::TempPackage package_;
};

TEST_F(DownloadFileTest, RangePlans) {
  struct Case {
    std::int64_t size;
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  };
  for (const Case& c :
       {Case{10485759, {{0, 10485758}}},
        Case{10485760, {{0, 2621439}, {2621440, 5242879}, {5242880, 7864319}, {7864320, 10485759}}},
        Case{10485763, {{0, 2621439}, {2621440, 5242879}, {5242880, 7864319}, {7864320, 10485762}}},
        Case{0, {{0, 0}}}}) {
    auto file = std::make_shared<DownloadFile>("http://127.0.0.1/f", Target("f" + std::to_string(c.size)));
    file->SetSize(c.size);
    file->Cut();
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    for (const auto& block : file->Blocks()) ranges.emplace_back(block->begin, block->end);
    EXPECT_EQ(ranges, c.ranges) << c.size;
    EXPECT_EQ(file->LoadedSize(), 0);
    EXPECT_EQ(file->Blocks().front()->tmpPath,
              DownloadUtil::GetTmpPath(Target("f" + std::to_string(c.size)), 0));
  }
}

TEST_F(DownloadFileTest, PlansContinueFromThePartFiles) {
  const std::string target = Target("big.ab");
  WritePart(target, 1, 1000);
  WritePart(target, 3, 2621440 + 5);  // longer than its range: not of this file
  auto file = std::make_shared<DownloadFile>("http://127.0.0.1/big.ab", target);
  file->SetSize(10485760);
  file->Cut();
  auto blocks = file->Blocks();
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0]->loadedSize, 0);
  EXPECT_EQ(blocks[1]->loadedSize, 1000);
  EXPECT_EQ(blocks[3]->loadedSize, 0);
  EXPECT_FALSE(std::filesystem::exists(DownloadUtil::GetTmpPath(target, 3)));
  EXPECT_EQ(file->LoadedSize(), 1000);
  EXPECT_FLOAT_EQ(file->progress(), 1000.0f / 10485760.0f);

  // A small file continues part 0; an unknown length starts over.
  const std::string small = Target("small.txt");
  WritePart(small, 0, 300);
  auto smallFile = std::make_shared<DownloadFile>("http://127.0.0.1/small.txt", small);
  smallFile->SetSize(1000);
  smallFile->Cut();
  EXPECT_EQ(smallFile->Blocks().at(0)->loadedSize, 300);
  auto unknown = std::make_shared<DownloadFile>("http://127.0.0.1/small.txt", small);
  unknown->Cut();
  EXPECT_EQ(unknown->Blocks().at(0)->loadedSize, 0);
  EXPECT_FALSE(std::filesystem::exists(DownloadUtil::GetTmpPath(small, 0)));
  EXPECT_EQ(unknown->progress(), 0.0f);
}

TEST_F(DownloadFileTest, SynchronousTransfers) {
  HttpTestServer server([](HttpExchange& x) {
    if (x.Request().target == "/cut") {
      x.SendHead(200, {{"Content-Length", "100"}});
      x.SendBody("only part");
      x.Drop();
    } else if (x.Request().target == "/missing") {
      x.Respond(404);
    } else {
      x.Respond(200, "payload bytes");
    }
  });
  engine::LogCapture log;
  DownloadFile http(server.Url("/file"), Target("sub/dir/http.txt"));
  EXPECT_TRUE(http.Load());
  EXPECT_EQ(ReadFile(Target("sub/dir/http.txt")), "payload bytes");
  auto bytes = DownloadFile(server.Url("/file"), "").DownloadHttp();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "payload bytes");
  EXPECT_FALSE(DownloadFile(server.Url("/missing"), "").DownloadHttp());
  EXPECT_FALSE(DownloadFile(server.Url("/cut"), "").DownloadHttp());
  EXPECT_FALSE(DownloadFile(server.Url("/cut"), Target("cut.txt")).Load());
  EXPECT_FALSE(std::filesystem::exists(Target("cut.txt")));
  // A transfer that fails keeps the file it would have replaced.
  EXPECT_FALSE(DownloadFile(server.Url("/cut"), Target("sub/dir/http.txt")).Load());
  EXPECT_FALSE(DownloadFile(server.Url("/missing"), Target("sub/dir/http.txt")).Load());
  EXPECT_EQ(ReadFile(Target("sub/dir/http.txt")), "payload bytes");
  EXPECT_FALSE(std::filesystem::exists(Target("sub/dir/http.txt.new")));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "404"));

  auto source = package_.Folder().Write("persistent/zr5/source.txt", "local bytes");
  DownloadFile local("file:///" + source.string(), Target("copy/local.txt"));
  EXPECT_TRUE(local.Load());
  EXPECT_EQ(ReadFile(Target("copy/local.txt")), "local bytes");
  DownloadFile outside("file:///etc/hostname", Target("copy/outside.txt"));
  EXPECT_FALSE(outside.Load());
}

// The join of four parts goes through "<target>.new": whatever stops it on the way (a full device, a part
// that vanished, a kill) leaves the old target byte-exact and every part file, and the next join completes.
TEST_F(DownloadFileTest, JoiningThePartsReplacesTheTargetOnlyWhenAllAreIn) {
  const std::string target = Target("bundles/big.ab");
  const std::string temporary = target + ".new";
  constexpr std::int64_t kSize = 10485760;
  constexpr std::size_t kQuarter = kSize / 4;
  std::string joined;
  auto writeParts = [&] {
    joined.clear();
    for (int i = 0; i < 4; ++i) {
      const std::string part(kQuarter, static_cast<char>('a' + i));
      std::ofstream(DownloadUtil::GetTmpPath(target, i), std::ios::binary) << part;
      joined += part;
    }
  };
  auto planned = [&] {
    auto file = std::make_shared<DownloadFile>("http://127.0.0.1/big.ab", target);
    file->SetSize(kSize);
    file->Cut();
    return file;
  };
  auto partsLeft = [&] {
    int left = 0;
    for (int i = 0; i < 4; ++i) left += std::filesystem::exists(DownloadUtil::GetTmpPath(target, i));
    return left;
  };
  std::filesystem::create_directories(std::filesystem::path(target).parent_path());
  std::ofstream(target, std::ios::binary) << "old bundle";
  writeParts();

  // The device fills up half-way through the join.
  auto file = planned();
  ASSERT_EQ(file->LoadedSize(), kSize);
  engine::InjectWriteFailure(ENOSPC, static_cast<int>(kSize / 2048 / 2));
  EXPECT_THROW(file->OnLoadBlock(), engine::IoError);
  EXPECT_EQ(ReadFile(target), "old bundle");
  EXPECT_FALSE(std::filesystem::exists(temporary));
  EXPECT_EQ(partsLeft(), 4);
  EXPECT_NE(file->State(), StateType::End);

  // A part vanished before the join read it.
  std::filesystem::remove(DownloadUtil::GetTmpPath(target, 2));
  EXPECT_THROW(file->OnLoadBlock(), engine::IoError);
  EXPECT_EQ(ReadFile(target), "old bundle");
  EXPECT_FALSE(std::filesystem::exists(temporary));
  EXPECT_EQ(partsLeft(), 3);

  // A kill between the write and the rename of an earlier run left a complete temporary: it is replaced.
  writeParts();
  std::ofstream(temporary, std::ios::binary) << "a temporary of an earlier run";
  file = planned();
  file->OnLoadBlock();
  EXPECT_EQ(ReadFile(target), joined);
  EXPECT_FALSE(std::filesystem::exists(temporary));
  EXPECT_EQ(partsLeft(), 0);
  EXPECT_EQ(file->State(), StateType::End);

  // A kill after the rename and before the parts went: the next run joins the same bytes again.
  writeParts();
  planned()->OnLoadBlock();
  EXPECT_EQ(ReadFile(target), joined);
  EXPECT_EQ(partsLeft(), 0);

  // A file below the split size moves its one part over the target in one rename.
  const std::string small = Target("small.txt");
  std::ofstream(small, std::ios::binary) << "old small";
  std::ofstream(DownloadUtil::GetTmpPath(small, 0), std::ios::binary) << "new small";
  auto smallFile = std::make_shared<DownloadFile>("http://127.0.0.1/small.txt", small);
  smallFile->SetSize(9);
  smallFile->Cut();
  smallFile->OnLoadBlock();
  EXPECT_EQ(ReadFile(small), "new small");
  EXPECT_FALSE(std::filesystem::exists(DownloadUtil::GetTmpPath(small, 0)));
}

TEST_F(DownloadFileTest, Texts) {
  auto file = std::make_shared<DownloadFile>("http://h/a", "/d/a");
  EXPECT_EQ(file->ToString(),
            "[DownloadFile: url=http://h/a, localPath=/d/a, size=0, loadSize=0, blockCount=0]");
  HttpDownloadFileBlock block(file, "/d/a_0", 0, 100, 50);
  EXPECT_EQ(block.ToString(), "[HttpDownloadFileBlock: IsComplete=False, progress=0.5, tmpPath=/d/a_0]");
  EXPECT_EQ(DownloadUtil::GetTmpPath("/d/a", 3), "/d/a_3");
}

}  // namespace
}  // namespace Dravon
