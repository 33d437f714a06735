#include "engine/platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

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

}  // namespace
}  // namespace engine
