#include "engine/platform/folder_lock.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/log/error.h"

namespace engine {
namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
  throw IoError(fmt::format("Could not lock {}: {}", path, std::strerror(error)),
                std::error_code(error, std::generic_category()));
}

// The process id a holder wrote, 0 when there is none.
long ReadHolder(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  return pid > 0 ? pid : 0;
}

}  // namespace

std::optional<FolderLock> FolderLock::TryTake(const std::string& lockFile, long* holder) {
  if (holder) *holder = 0;
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(lockFile).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) Fail(lockFile, errno);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR) continue;
    if (error == EWOULDBLOCK) {
      if (holder) *holder = ReadHolder(fd);
      ::close(fd);
      return std::nullopt;
    }
    ::close(fd);
    Fail(lockFile, error);
  }
  // Who holds it, for the message a second process shows; the lock does not depend on it. Written over
  // the last holder's id, then cut to its length: emptying the file first would free its block, and on a
  // file system that discards freed blocks every start would wait for the device.
  const std::string pid = fmt::format("{}\n", static_cast<long>(::getpid()));
  struct stat st {};
  const bool told =
      ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size()) && ::fstat(fd, &st) == 0 &&
      (st.st_size == static_cast<off_t>(pid.size()) || ::ftruncate(fd, static_cast<off_t>(pid.size())) == 0);
  (void)told;  // a lock file that cannot say who holds it still locks
  return FolderLock(fd, lockFile);
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
