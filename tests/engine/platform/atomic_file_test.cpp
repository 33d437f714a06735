#include "engine/platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/log/error.h"
#include "support/files.h"
#include "support/temp_package.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

using zr5::test::ReadFile;

unsigned ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

TEST(AtomicFileTest, CreatesAndReplacesWholeFilesWithTheAskedMode) {
  zr5::test::TempFolder folder;
  const fs::path target = folder.Path() / "config.txt";

  WriteFileAtomically(target.string(), "[a]\nx=1\n");
  EXPECT_EQ(ReadFile(target), "[a]\nx=1\n");

  const std::string longer(100000, 'z');
  WriteFileAtomically(target.string(), longer, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFile(target), longer);
  EXPECT_EQ(ModeOf(target), 0600u);

  WriteFileAtomically(target.string(), "");
  EXPECT_EQ(ReadFile(target), "");
  EXPECT_FALSE(fs::exists(target.string() + ".new"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

TEST(AtomicFileTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  zr5::test::TempFolder folder;
  const fs::path target = folder.Path() / "config.txt";
  folder.Write("config.txt", "old");

  struct Case {
    int error;
    bool diskFull;
  };
  for (const Case& c : {Case{ENOSPC, true}, Case{EDQUOT, true}, Case{EIO, false}}) {
    InjectWriteFailure(c.error);
    try {
      WriteFileAtomically(target.string(), "new content");
      ADD_FAILURE() << "no error for " << c.error;
    } catch (const IoError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("Disk full", 0) == 0, c.diskFull) << message;
      EXPECT_NE(message.find(target.string()), std::string::npos) << message;
      // Callers tell a full device by the code, never by the wording.
      EXPECT_EQ(e.Code(), std::error_code(c.error, std::generic_category()));
      EXPECT_EQ(ErrorCodeOf(std::make_exception_ptr(e)), e.Code());
    }
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_FALSE(fs::exists(target.string() + ".new"));
  }
  // The injected failure is spent: the next write goes through.
  WriteFileAtomically(target.string(), "new content");
  EXPECT_EQ(ReadFile(target), "new content");
}

TEST(AtomicFileTest, AFileWrittenInPiecesReplacesTheTargetOnlyAtTheCommit) {
  zr5::test::TempFolder folder;
  const fs::path target = folder.Path() / "bundle.ab";
  folder.Write("bundle.ab", "old");
  const std::string temporary = target.string() + ".new";
  {
    AtomicFileWriter writer(target.string());
    writer.Write("new ");
    const std::uint8_t bytes[] = {'b', 'y', 't', 'e', 's'};
    writer.Write(bytes);
    EXPECT_EQ(ReadFile(target), "old") << "nothing under the target's name before the commit";
    EXPECT_EQ(ReadFile(temporary), "new bytes");
    writer.Commit();
    EXPECT_THROW(writer.Write("more"), IoError);
    EXPECT_THROW(writer.Commit(), IoError);
  }
  EXPECT_EQ(ReadFile(target), "new bytes");
  EXPECT_FALSE(fs::exists(temporary));

  // Given up before the commit (the caller failed or threw): the old file stays, the temporary goes.
  {
    AtomicFileWriter writer(target.string());
    writer.Write("half of it");
  }
  EXPECT_EQ(ReadFile(target), "new bytes");
  EXPECT_FALSE(fs::exists(temporary));

  // A device that fills up in the middle: the third write fails.
  InjectWriteFailure(ENOSPC, 2);
  try {
    AtomicFileWriter writer(target.string());
    for (int i = 0; i < 5; ++i) writer.Write("piece");
    writer.Commit();
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Disk full")) << e.what();
  }
  EXPECT_EQ(ReadFile(target), "new bytes");
  EXPECT_FALSE(fs::exists(temporary));
  WriteFileAtomically(target.string(), "spent");
  EXPECT_EQ(ReadFile(target), "spent");
}

TEST(AtomicFileTest, AMissingFolderIsAnErrorNamingTheTarget) {
  zr5::test::TempFolder folder;
  const fs::path target = folder.Path() / "missing" / "config.txt";
  try {
    WriteFileAtomically(target.string(), "x");
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(folder.Path() / "missing"));
}

TEST(AtomicFileTest, ALeftoverTemporaryIsReplacedNeverFollowedOrReused) {
  zr5::test::TempFolder folder;
  const fs::path target = folder.Path() / "secret";
  const fs::path elsewhere = folder.Write("elsewhere.txt", "untouched");

  // An interrupted write of an earlier run left a temporary that another process can read...
  folder.Write("secret.new", "stale");
  fs::permissions(target.string() + ".new", fs::perms::all);
  WriteFileAtomically(target.string(), "one", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFile(target), "one");
  EXPECT_EQ(ModeOf(target), 0600u);

  // ...or a link planted where the temporary goes.
  fs::create_symlink(elsewhere, target.string() + ".new");
  WriteFileAtomically(target.string(), "two", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFile(target), "two");
  EXPECT_EQ(ReadFile(elsewhere), "untouched");
  EXPECT_FALSE(fs::is_symlink(target));
}

// Two writers of one target at once (two archives that share names): each writes a temporary of its own,
// so neither loses its bytes to the other, and the one committed last holds the target. A leftover
// temporary nobody holds is still taken over.
TEST(AtomicFileTest, TwoWritersOfOneTargetKeepTheirOwnTemporaries) {
  zr5::test::TempFolder folder;
  const fs::path target = folder.Path() / "shared.txt";
  folder.Write("shared.txt.new", "left by a killed run");
  {
    AtomicFileWriter first(target.string());
    AtomicFileWriter second(target.string());
    AtomicFileWriter third(target.string());
    EXPECT_EQ(first.Temporary(), target.string() + ".new");
    EXPECT_NE(second.Temporary(), first.Temporary());
    EXPECT_NE(third.Temporary(), second.Temporary());
    first.Write("first");
    second.Write("second");
    third.Write("third");
    // A fourth gives up: only its own temporary goes.
    {
      AtomicFileWriter gone(target.string());
      gone.Write("given up");
    }
    EXPECT_EQ(ReadFile(first.Temporary()), "first");
    EXPECT_EQ(ReadFile(third.Temporary()), "third");
    second.Commit();
    EXPECT_EQ(ReadFile(target), "second");
    first.Commit();
    EXPECT_EQ(ReadFile(target), "first");
  }
  EXPECT_EQ(ReadFile(target), "first");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1)
      << "every temporary is gone";
  // The names are free again.
  AtomicFileWriter again(target.string());
  EXPECT_EQ(again.Temporary(), target.string() + ".new");
}

// A later Add for a target still pending replaces the earlier file there: one temporary, one rename,
// and only the later file is reported as stored.
TEST(AtomicFileTest, ABatchTakesTheLastFileAddedForATarget) {
  zr5::test::TempFolder folder;
  const fs::path target = folder.Path() / "repeated.txt";
  AtomicFileBatch batch;
  const auto bytes = [](std::string_view text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  std::vector<std::uint64_t> numbers;
  for (const char* copy : {"one", "second copy", "third"})
    numbers.push_back(batch.Add(target.string(), bytes(copy)));
  const std::uint64_t other = batch.Add((folder.Path() / "other.txt").string(), bytes("other"));
  EXPECT_EQ(batch.Pending(), 2u);
  EXPECT_EQ(batch.PendingBytes(), 5u + 5u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
  std::vector<std::pair<std::uint64_t, std::string>> stored;
  batch.Commit([&](std::uint64_t number, const std::string& t) { stored.emplace_back(number, t); });
  EXPECT_EQ(ReadFile(target), "third");
  EXPECT_EQ(stored, (std::vector<std::pair<std::uint64_t, std::string>>{
                        {numbers.back(), target.string()}, {other, (folder.Path() / "other.txt").string()}}));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
}

// A commit that fails part-way (an archive holding "ok/a.txt", then "ok" as a file, then "ok/after.txt":
// "ok" cannot replace a folder) reports the files it put in place before the failure and no other, and
// leaves no temporary.
TEST(AtomicFileTest, ABatchFailingPartWayReportsOnlyTheFilesItPutInPlace) {
  zr5::test::TempFolder folder;
  fs::create_directories(folder.Path() / "ok");
  AtomicFileBatch batch;
  const auto bytes = [](std::string_view text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  const std::string a = (folder.Path() / "ok/a.txt").string();
  const std::uint64_t first = batch.Add(a, bytes("a"));
  batch.Add((folder.Path() / "ok").string(), bytes("a file where a folder is"));
  batch.Add((folder.Path() / "ok/after.txt").string(), bytes("after"));
  std::vector<std::uint64_t> stored;
  try {
    batch.Commit([&](std::uint64_t number, const std::string&) { stored.push_back(number); });
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find((folder.Path() / "ok").string()), std::string::npos) << e.what();
  }
  EXPECT_EQ(stored, std::vector<std::uint64_t>{first});
  EXPECT_EQ(ReadFile(a), "a");
  EXPECT_TRUE(fs::is_directory(folder.Path() / "ok"));
  EXPECT_FALSE(fs::exists(folder.Path() / "ok/after.txt"));
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(folder.Path()))
    if (!e.is_directory()) left.push_back(fs::relative(e.path(), folder.Path()).string());
  EXPECT_EQ(left, std::vector<std::string>{"ok/a.txt"});
  EXPECT_EQ(batch.Pending(), 0u);
}

// Batches of one order: the file of the higher rank wins a target, whichever batch commits first, and
// the file it wins over is dropped unreported; targets of one batch alone always go in.
TEST(AtomicFileTest, BatchesOfOneOrderLetTheHigherRankWinWhateverCommitsFirst) {
  const auto bytes = [](std::string_view text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  for (bool higherFirst : {true, false}) {
    SCOPED_TRACE(higherFirst ? "the higher rank commits first" : "the lower rank commits first");
    zr5::test::TempFolder folder;
    auto order = std::make_shared<StoreOrder>();
    AtomicFileBatch lower(order, 1);
    AtomicFileBatch higher(order, 2);
    const auto path = [&](const char* name) { return (folder.Path() / name).string(); };
    for (const char* name : {"shared1", "shared2"}) {
      lower.Add(path(name), bytes("lower"));
      higher.Add(path(name), bytes("higher"));
    }
    lower.Add(path("lower-only"), bytes("lower"));
    std::vector<std::string> fromLower, fromHigher;
    auto commit = [&](AtomicFileBatch& batch, std::vector<std::string>& stored) {
      batch.Commit([&](std::uint64_t, const std::string& target) {
        stored.push_back(fs::path(target).filename().string());
      });
    };
    if (higherFirst) {
      commit(higher, fromHigher);
      commit(lower, fromLower);
      EXPECT_EQ(fromLower, std::vector<std::string>{"lower-only"});
    } else {
      commit(lower, fromLower);
      commit(higher, fromHigher);
      EXPECT_EQ(fromLower, (std::vector<std::string>{"shared1", "shared2", "lower-only"}));
    }
    EXPECT_EQ(fromHigher, (std::vector<std::string>{"shared1", "shared2"}));
    EXPECT_EQ(ReadFile(path("shared1")), "higher");
    EXPECT_EQ(ReadFile(path("shared2")), "higher");
    EXPECT_EQ(ReadFile(path("lower-only")), "lower");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 3);
  }
}

}  // namespace
}  // namespace engine
