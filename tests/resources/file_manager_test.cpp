/*
 * Exercises the static FileManager functions on real files in a temporary folder: existence
 * checks, writes, copies, reads, clearing and deleting. The functions fall into two groups by how
 * they fail. Writes and single-file copies log an error and return, so those tests install a
 * LogCapture before the call and inspect it afterwards. Reads, ClearPath, DeleteFolder and
 * CopyDirectory throw instead. Results are checked through the file system itself, with Read for
 * exact bytes and Tree for the shape of a folder.
 */
#include "resources/file_manager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "support/temp_package.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

// Returns the raw bytes without any decoding. A file that cannot be opened gives an empty string,
// so tests that care about existence check it separately.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every path below `root`, relative, folders with a trailing "/".
std::set<std::string> Tree(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).string();
    // is_directory follows links, so a link to a folder would pass as a folder without the second
    // test. It is listed like a file instead, and the iterator does not descend into it.
    out.insert(e.is_directory() && !e.is_symlink() ? rel + "/" : rel);
  }
  return out;
}

class FileManagerTest : public ::testing::Test {
 protected:
  zr5::test::TempFolder folder;
  std::string P(std::string_view relative) const { return (folder.Path() / relative).string(); }
};

TEST_F(FileManagerTest, ExistenceTellsFilesFromFolders) {
  folder.Write("dir/file.txt", "x");
  struct Case {
    const char* path;
    bool file;
    bool dir;
  };
  // The last path goes on below a regular file. The system reports that as an error other than a
  // plain absence, and both functions still have to answer false.
  for (const Case& c : {Case{"dir/file.txt", true, false}, Case{"dir", false, true},
                        Case{"missing", false, false}, Case{"dir/file.txt/below", false, false}}) {
    EXPECT_EQ(FileManager::FileExist(P(c.path)), c.file) << c.path;
    EXPECT_EQ(FileManager::DirectoryExist(P(c.path)), c.dir) << c.path;
  }
}

TEST_F(FileManagerTest, WriteTextCreatesOrReplacesUtf8WithoutMark) {
  engine::LogCapture capture;
  const std::string file = P("config.txt");
  FileManager::WriteFile(file, std::string_view(""));
  EXPECT_TRUE(fs::exists(file)) << "an empty text makes an empty file";
  EXPECT_EQ(fs::file_size(file), 0u);
  FileManager::WriteFile(file, "caf\xC3\xA9=1\n");
  EXPECT_EQ(Read(file), "caf\xC3\xA9=1\n");
  FileManager::WriteFile(file, "short");
  // The shorter text must replace the longer one completely, with no tail of the old content left.
  EXPECT_EQ(Read(file), "short");
  EXPECT_FALSE(fs::exists(file + ".new")) << "no temporary file stays behind";
  EXPECT_EQ(capture.Count(LogLevel::Error), 0u);
}

TEST_F(FileManagerTest, FailedWritesLogAndLeaveNoFile) {
  const std::vector<std::uint8_t> bytes{1, 2, 3};
  {
    engine::LogCapture capture;
    const std::string file = P("missing/config.txt");
    FileManager::WriteFile(file, "text");
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Write file error: "));
    FileManager::WriteFile(file, bytes);
    // The capture counts over both calls: one error from the text write and one from the byte
    // write.
    EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
    EXPECT_FALSE(capture.Contains("Write file to"));
    EXPECT_FALSE(fs::exists(P("missing"))) << "the folder is not created";
  }
  {
    // A folder in the way: the write fails and the folder and its content stay as they were.
    folder.Write("taken/inside.txt", "kept");
    engine::LogCapture capture;
    FileManager::WriteFile(P("taken"), "text");
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Write file error: "));
    EXPECT_EQ(Read(P("taken/inside.txt")), "kept");
    // The text write goes through a ".new" file beside the target. When the target cannot be
    // replaced, that file has to be removed again.
    EXPECT_FALSE(fs::exists(P("taken.new")));
  }
}

TEST_F(FileManagerTest, WriteBytesReplacesTheFileAndLogsThePath) {
  folder.Write("data.bin", "a much longer old content");
  engine::LogCapture capture;
  const std::vector<std::uint8_t> bytes{0x00, 0xFF, 0x10, 0x00};
  FileManager::WriteFile(P("data.bin"), bytes);
  // The explicit length of 4 is needed because the data starts with a zero byte; without it the
  // string would end up empty.
  EXPECT_EQ(Read(P("data.bin")), std::string("\x00\xFF\x10\x00", 4));
  EXPECT_TRUE(capture.Contains(LogLevel::Log, "Write file to " + P("data.bin")));
}

TEST_F(FileManagerTest, CopiesReplaceTheTargetBinaryExactlyOrAsText) {
  // The content opens with a UTF-8 mark and holds a zero byte and bytes that are not valid UTF-8,
  // so a copy that treats it as text would change it.
  const std::string binary("\xEF\xBB\xBF\x00\xFF\xFE", 6);
  folder.Write("src.bin", binary);
  folder.Write("dst.bin", "old");
  FileManager::BinaryCopyFile(P("src.bin"), P("dst.bin"));
  EXPECT_EQ(Read(P("dst.bin")), binary);

  // A text copy reads the text (a UTF-16 file with its mark) and writes UTF-8 without a mark.
  folder.Write("src.txt", std::string("\xFF\xFE"
                                      "a\0\xE9\0",
                                      6));
  // The source bytes are FF FE 61 00 E9 00: a little-endian mark and two 16-bit units, which
  // become 61 C3 A9. The literal is split after FE because the hex escape would otherwise take in
  // the letter a that follows.
  FileManager::StringCopyFile(P("src.txt"), P("dst.txt"));
  EXPECT_EQ(Read(P("dst.txt")), "a\xC3\xA9");
  EXPECT_FALSE(fs::exists(P("dst.txt.new")));
}

TEST_F(FileManagerTest, FailedCopiesLogAndKeepTheTarget) {
  folder.Write("dst.txt", "old");
  engine::LogCapture capture;
  // Neither copy throws. A copy has to find its source before it touches the target, or the old
  // content would be lost.
  FileManager::BinaryCopyFile(P("missing.bin"), P("dst.txt"));
  FileManager::StringCopyFile(P("missing.txt"), P("dst.txt"));
  EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "Copy file error: Could not find file " + P("missing.bin")));
  EXPECT_EQ(Read(P("dst.txt")), "old");
}

TEST_F(FileManagerTest, ReadsGiveTheWholeFileOrThrow) {
  folder.Write("a.txt", "\xEF\xBB\xBFhello");
  folder.Write("empty", "");
  // Three bytes of mark plus five letters make 8. The byte read keeps the mark, and the string
  // read below drops it.
  EXPECT_EQ(FileManager::ReadFileByte(P("a.txt")).size(), 8u);
  EXPECT_TRUE(FileManager::ReadFileByte(P("empty")).empty());
  EXPECT_EQ(FileManager::ReadFileString(P("a.txt")), "hello");
  EXPECT_THROW(FileManager::ReadFileByte(P("missing")), engine::FileNotFoundError);
  EXPECT_THROW(FileManager::ReadFileString(P("missing")), engine::FileNotFoundError);
  // A folder does exist, so reading it fails with the general I/O error.
  EXPECT_THROW(FileManager::ReadFileByte(folder.Path().string()), engine::IoError);
}

// Builds a tree with a folder for each outcome of a clear: sub mixes a file to keep with one to
// drop, sub2 and the nested sub3 hold only files to drop, and sub4 has folders but no files. The
// base class is constructed first, so the temporary folder is ready when the constructor writes
// into it.
class ClearPathTest : public FileManagerTest {
 protected:
  ClearPathTest() {
    for (const char* f :
         {"root/a.txt", "root/b.ab", "root/c.manifest.ab", "root/noext", "root/x.lua.bytes", "root/.hidden",
          "root/sub/keep.ab", "root/sub/drop.txt", "root/sub2/drop.txt", "root/sub3/deeper/drop"})
      folder.Write(f, "x");
    fs::create_directories(P("root/sub4/only/folders"));
  }
};

TEST_F(ClearPathTest, WithoutPatternsEveryFileGoesAndFoldersStay) {
  engine::LogCapture capture;
  // An empty pattern list protects nothing. With the last argument false the clear stops at the
  // top level, so even sub/drop.txt stays.
  FileManager::ClearPath(P("root"), {}, false);
  EXPECT_EQ(Tree(P("root")),
            (std::set<std::string>{"sub/", "sub/keep.ab", "sub/drop.txt", "sub2/", "sub2/drop.txt", "sub3/",
                                   "sub3/deeper/", "sub3/deeper/drop", "sub4/", "sub4/only/",
                                   "sub4/only/folders/"}));
  EXPECT_TRUE(capture.Contains(LogLevel::Log, "Clear path: " + P("root")));
}

TEST_F(ClearPathTest, PatternsKeepFilesByTheirFirstExtensionPiece) {
  // The key is the text between the first and the second dot: "x.lua.bytes" gives "lua" and
  // ".hidden" gives "hidden", so both stay. The last extension plays no part.
  FileManager::ClearPath(P("root"), {"ab", "lua", "hidden"}, false);
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(P("root")))
    if (!e.is_directory()) files.insert(e.path().filename().string());
  // "c.manifest.ab" has the key "manifest"; a name without "." never stays.
  EXPECT_EQ(files, (std::set<std::string>{"b.ab", "x.lua.bytes", ".hidden"}));
}

TEST_F(ClearPathTest, RecursiveClearRemovesTheFoldersLeftEmpty) {
  FileManager::ClearPath(P("root"), {"ab"}, true);
  // sub survives because of keep.ab. sub3/deeper and sub4/only/folders show that emptiness works
  // upwards: once the inner folder is gone, its parent is empty and goes too.
  EXPECT_EQ(Tree(P("root")), (std::set<std::string>{"b.ab", "sub/", "sub/keep.ab"}));
}

TEST_F(ClearPathTest, MissingFolderThrowsAndLinksAreNotFollowed) {
  EXPECT_THROW(FileManager::ClearPath(P("nowhere"), {}, true), engine::FileNotFoundError);
  folder.Write("outside/precious.txt", "x");
  fs::create_directory_symlink(P("outside"), P("root/link"));
  FileManager::ClearPath(P("root"), {}, true);
  EXPECT_TRUE(fs::exists(P("outside/precious.txt")));
  // symlink_status looks at the link itself rather than at what it points to, so this proves that
  // the link was removed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(P("root/link"))));
}

TEST_F(FileManagerTest, DeleteFolderEmptiesTheTreeAndKeepsTheFolder) {
  fs::create_directories(P("dir/a/b/c"));
  fs::create_directories(P("dir/d"));
  folder.Write("dir/a/file.txt", "x");
  // On POSIX systems, removing a file needs write permission on its folder, not on the file, so
  // the read-only mode set next must not stop the deletion.
  folder.Write("dir/readonly.txt", "x");
  ::chmod(P("dir/readonly.txt").c_str(), 0444);
  folder.Write("outside/precious.txt", "x");
  fs::create_directory_symlink(P("outside"), P("dir/a/link"));
  FileManager::DeleteFolder(P("dir"));
  EXPECT_TRUE(fs::is_directory(P("dir")));
  EXPECT_TRUE(fs::is_empty(P("dir")));
  EXPECT_TRUE(fs::exists(P("outside/precious.txt"))) << "a link is deleted, not followed";
  EXPECT_THROW(FileManager::DeleteFolder(P("nowhere")), engine::FileNotFoundError);
}

TEST_F(FileManagerTest, CopyDirectoryCopiesTheTreeAndRefusesToOverwrite) {
  folder.Write("src/a.txt", "a");
  folder.Write("src/sub/b.txt", "b");
  fs::create_directories(P("src/empty"));
  // Neither "dst" nor "dst/deep" exists yet, so the copy has to create the whole chain. The
  // comparison of the trees also covers the empty source folder.
  FileManager::CopyDirectory(P("src"), P("dst/deep"));
  EXPECT_EQ(Tree(P("dst/deep")), Tree(P("src")));
  EXPECT_EQ(Read(P("dst/deep/sub/b.txt")), "b");

  // An existing destination folder is fine; an existing file in it is an error.
  fs::create_directories(P("dst2"));
  folder.Write("dst2/a.txt", "mine");
  // The collision on a.txt raises an error, and the file already there keeps its own content.
  EXPECT_THROW(FileManager::CopyDirectory(P("src"), P("dst2")), engine::IoError);
  EXPECT_EQ(Read(P("dst2/a.txt")), "mine");
  EXPECT_THROW(FileManager::CopyDirectory(P("nowhere"), P("dst3")), engine::FileNotFoundError);
}

}  // namespace
