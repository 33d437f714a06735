#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/core/error.h"

namespace engine {
namespace {

std::atomic<int> injectedFailure{0};

[[noreturn]] void Fail(const std::string& target, int error) {
  // Callers recognise a full device by the error's code; the wording is for the log.
  const bool full = error == ENOSPC || error == EDQUOT;
  throw IoError(
      fmt::format("{}ould not write file {}: {}", full ? "Disk full: c" : "C", target, std::strerror(error)),
      std::error_code(error, std::generic_category()));
}

// Closes the descriptor and removes the temporary file unless the write was completed.
class Temporary {
 public:
  explicit Temporary(std::string path) : path_(std::move(path)) {}
  ~Temporary() {
    if (fd_ >= 0) ::close(fd_);
    if (!done_) ::unlink(path_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  int& Fd() { return fd_; }
  const std::string& Path() const { return path_; }
  void Done() { done_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  bool done_ = false;
};

void WriteAll(int fd, std::string_view content, const std::string& target) {
  if (int error = injectedFailure.exchange(0)) Fail(target, error);
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(target, errno);
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

// A rename is durable only once its folder is flushed; some file systems refuse that, which is no fault.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void WriteFileAtomically(const std::string& target, std::string_view content, std::filesystem::perms mode) {
  Temporary temp(target + ".new");
  // A temporary left by an interrupted write is replaced, never reused with whatever mode it had.
  if (::unlink(temp.Path().c_str()) != 0 && errno != ENOENT) Fail(target, errno);
  temp.Fd() = ::open(temp.Path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                     static_cast<mode_t>(mode));
  if (temp.Fd() < 0) Fail(target, errno);
  WriteAll(temp.Fd(), content, target);
  if (::fsync(temp.Fd()) != 0) Fail(target, errno);
  const int fd = std::exchange(temp.Fd(), -1);
  if (::close(fd) != 0) Fail(target, errno);
  if (::rename(temp.Path().c_str(), target.c_str()) != 0) Fail(target, errno);
  temp.Done();
  SyncFolder(std::filesystem::path(target).parent_path());
}

void InjectWriteFailure(int errorNumber) {
  injectedFailure.store(errorNumber);
}

}  // namespace engine
