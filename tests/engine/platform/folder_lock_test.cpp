#include "engine/platform/folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/temp_package.h"

namespace engine {
namespace {

// A child process that takes the lock, tells the parent through a pipe, and waits to be ended.
pid_t HoldInChild(const std::string& lockFile) {
  int ready[2];
  EXPECT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    std::optional<FolderLock> lock = FolderLock::TryTake(lockFile);
    const char taken = lock ? 'y' : 'n';
    if (::write(ready[1], &taken, 1) != 1) ::_exit(3);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char taken = 0;
  EXPECT_EQ(::read(ready[0], &taken, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(taken, 'y');
  return child;
}

// While another process holds the lock, taking it fails at once and names the holder; once the holder is
// gone, however it ended (killed mid-run included), the lock can be taken again.
TEST(FolderLockTest, OneProcessAtATimeAndAHolderThatDiesLetsGo) {
  zr5::test::TempFolder folder;
  const std::string lockFile = (folder.Path() / "persistent" / "zr5.lock").string();
  for (int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal);
    const pid_t child = HoldInChild(lockFile);
    long holder = -1;
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(FolderLock::TryTake(lockFile, &holder));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2)) << "it never waits";
    EXPECT_EQ(holder, child);
    ::kill(child, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::optional<FolderLock> lock = FolderLock::TryTake(lockFile, &holder);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->Path(), lockFile);
  }
  // Released by its owner, it is free for the next one in this process too.
  { std::optional<FolderLock> lock = FolderLock::TryTake(lockFile); }
  EXPECT_TRUE(FolderLock::TryTake(lockFile));
}

// The holder's id replaces whatever an earlier holder left, longer or shorter, with nothing of it behind.
TEST(FolderLockTest, TheFileSaysOnlyTheHoldersId) {
  zr5::test::TempFolder folder;
  const std::string lockFile = (folder.Path() / "zr5.lock").string();
  const std::string own = std::to_string(::getpid()) + "\n";
  for (const std::string& left :
       {std::string("4194303999999\nleft over\n"), std::string("7\n"), std::string()}) {
    SCOPED_TRACE(left);
    std::ofstream(lockFile, std::ios::binary | std::ios::trunc) << left;
    {
      std::optional<FolderLock> lock = FolderLock::TryTake(lockFile);
      ASSERT_TRUE(lock);
      std::ifstream in(lockFile, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), own);
    }
  }
}

}  // namespace
}  // namespace engine
