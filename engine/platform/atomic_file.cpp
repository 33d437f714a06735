#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "engine/core/engine.h"
#include "engine/log/error.h"

namespace engine {
namespace {

struct InjectedFailure {
  std::mutex mutex;
  int error = 0;
  int writesBefore = 0;
};

InjectedFailure& Injected() {
  static InjectedFailure injected;
  return injected;
}

// The error of the injected failure when it strikes at this write, 0 otherwise.
int TakeInjectedFailure() {
  InjectedFailure& injected = Injected();
  std::lock_guard lock(injected.mutex);
  if (injected.error == 0) return 0;
  if (injected.writesBefore-- > 0) return 0;
  return std::exchange(injected.error, 0);
}

[[noreturn]] void Fail(const std::string& target, int error) {
  // Callers recognise a full device by the error's code; the wording is for the log.
  const bool full = error == ENOSPC || error == EDQUOT;
  throw IoError(
      fmt::format("{}ould not write file {}: {}", full ? "Disk full: c" : "C", target, std::strerror(error)),
      std::error_code(error, std::generic_category()));
}

// A rename is durable only once its folder is flushed; some file systems refuse that, which is no fault.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string target, std::filesystem::perms mode)
    : target_(std::move(target)), temporary_(target_ + ".new") {
  // A temporary left by an interrupted write is replaced, never reused with whatever mode it had.
  if (::unlink(temporary_.c_str()) != 0 && errno != ENOENT) Fail(target_, errno);
  fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
               static_cast<mode_t>(mode));
  if (fd_ < 0) Fail(target_, errno);
}

AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temporary_.c_str());
}

void AtomicFileWriter::Write(std::string_view text) {
  Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void AtomicFileWriter::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) throw IoError(fmt::format("Could not write file {}: it is committed already", target_));
  if (const int error = TakeInjectedFailure()) Fail(target_, error);
  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(target_, errno);
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

void AtomicFileWriter::Commit() {
  if (fd_ < 0) throw IoError(fmt::format("Could not write file {}: it is committed already", target_));
  if (::fsync(fd_) != 0) Fail(target_, errno);
  if (::close(std::exchange(fd_, -1)) != 0) Fail(target_, errno);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(target_, errno);
  committed_ = true;
  SyncFolder(std::filesystem::path(target_).parent_path());
}

void WriteFileAtomically(const std::string& target, std::string_view content, std::filesystem::perms mode) {
  AtomicFileWriter writer(target, mode);
  writer.Write(content);
  writer.Commit();
}

void InjectWriteFailure(int errorNumber, int writesBefore) {
  InjectedFailure& injected = Injected();
  std::lock_guard lock(injected.mutex);
  injected.error = errorNumber;
  injected.writesBefore = writesBefore;
}

namespace {

// A failure injected and never struck goes with the run that injected it.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener([] {
                                                  InjectedFailure& injected = Injected();
                                                  std::lock_guard lock(injected.mutex);
                                                  injected.error = 0;
                                                  injected.writesBefore = 0;
                                                }),
                                                true);

}  // namespace

}  // namespace engine
