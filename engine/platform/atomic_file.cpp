#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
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

std::filesystem::path FolderOf(const std::string& path) {
  return std::filesystem::path(path).parent_path();
}

void (*commitStepHook)(const char*) = nullptr;

void Step(const char* step) {
  if (commitStepHook) commitStepHook(step);
}

// Flushes one closed file to its device.
void SyncFile(const std::string& path, const std::string& target) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) Fail(target, errno);
  const int result = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (result != 0) Fail(target, error);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string target, std::filesystem::perms mode)
    : target_(std::move(target)), temporary_(target_ + ".new") {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  fd_ = ::open(temporary_.c_str(), kFlags, static_cast<mode_t>(mode));
  if (fd_ < 0 && errno == EEXIST) {
    // A temporary left by an interrupted write (or a link in its place) is replaced, never reused with
    // whatever mode it had.
    if (::unlink(temporary_.c_str()) != 0 && errno != ENOENT) Fail(target_, errno);
    fd_ = ::open(temporary_.c_str(), kFlags, static_cast<mode_t>(mode));
  }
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
    written_ += static_cast<std::uint64_t>(n);
  }
}

void AtomicFileWriter::Commit() {
  if (fd_ < 0) throw IoError(fmt::format("Could not write file {}: it is committed already", target_));
  if (::fsync(fd_) != 0) Fail(target_, errno);
  if (::close(std::exchange(fd_, -1)) != 0) Fail(target_, errno);
  Step("durable");
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(target_, errno);
  committed_ = true;
  Step("renamed");
  SyncFolder(std::filesystem::path(target_).parent_path());
}

std::string AtomicFileWriter::Release() {
  if (fd_ < 0) throw IoError(fmt::format("Could not write file {}: it is committed already", target_));
  if (::close(std::exchange(fd_, -1)) != 0) Fail(target_, errno);
  committed_ = true;
  return temporary_;
}

AtomicFileBatch::~AtomicFileBatch() {
  Remove(pending_, 0);
}

void AtomicFileBatch::Remove(const std::vector<Entry>& entries, std::size_t from) {
  for (std::size_t i = from; i < entries.size(); ++i) ::unlink(entries[i].temporary.c_str());
}

std::size_t AtomicFileBatch::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

std::uint64_t AtomicFileBatch::PendingBytes() const {
  std::lock_guard lock(mutex_);
  return pendingBytes_;
}

void AtomicFileBatch::Add(const std::string& target, std::span<const std::uint8_t> content,
                          std::filesystem::perms mode) {
  AtomicFileWriter writer(target, mode);
  writer.Write(content);
  Add(writer);
}

void AtomicFileBatch::Add(AtomicFileWriter& writer) {
  std::string target = writer.Target();
  const std::uint64_t size = writer.written_;
  // The device starts on a large file's bytes now, while the next files are written, so Commit waits for
  // less; for small files the call costs more than it saves.
  if (writer.fd_ >= 0 && size >= (64 << 10)) ::sync_file_range(writer.fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
  std::string temporary = writer.Release();
  std::lock_guard lock(mutex_);
  pending_.push_back({std::move(temporary), std::move(target)});
  pendingBytes_ += size;
}

void AtomicFileBatch::Commit() {
  std::vector<Entry> entries;
  {
    std::lock_guard lock(mutex_);
    entries.swap(pending_);
    pendingBytes_ = 0;
  }
  if (entries.empty()) return;
  std::size_t renamed = 0;
  try {
    // One sync of the file system the first temporary lies on covers every file of the batch that lies
    // there too; the rest (and a file system that cannot sync as a whole) get a flush each.
    const std::filesystem::path firstFolder = FolderOf(entries.front().temporary);
    const int fd =
        ::open(firstFolder.empty() ? "." : firstFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat first {};
    const bool synced = fd >= 0 && ::fstat(fd, &first) == 0 && ::syncfs(fd) == 0;
    const int syncError = errno;
    if (fd >= 0) ::close(fd);
    if (!synced && (syncError == ENOSPC || syncError == EDQUOT || syncError == EIO))
      Fail(entries.front().target, syncError);
    std::filesystem::path lastFolder;
    bool lastOnFirst = false;
    for (const Entry& e : entries) {
      if (synced) {
        // Temporaries of one folder lie on one file system: one look per folder.
        std::filesystem::path folder = FolderOf(e.temporary);
        if (lastFolder.empty() || folder != lastFolder) {
          struct stat info {};
          lastOnFirst =
              ::stat(folder.empty() ? "." : folder.c_str(), &info) == 0 && info.st_dev == first.st_dev;
          lastFolder = std::move(folder);
        }
        if (lastOnFirst) continue;
      }
      SyncFile(e.temporary, e.target);
    }
    Step("durable");
    std::set<std::filesystem::path> folders;
    for (; renamed < entries.size(); ++renamed) {
      const Entry& e = entries[renamed];
      if (::rename(e.temporary.c_str(), e.target.c_str()) != 0) Fail(e.target, errno);
      folders.insert(FolderOf(e.target));
    }
    Step("renamed");
    for (const std::filesystem::path& folder : folders) SyncFolder(folder);
  } catch (...) {
    Remove(entries, renamed);
    throw;
  }
}

void ReplaceFileAtomically(const std::string& source, const std::string& target) {
  if (const int error = TakeInjectedFailure()) Fail(target, error);
  SyncFile(source, target);
  Step("durable");
  if (::rename(source.c_str(), target.c_str()) != 0) Fail(target, errno);
  Step("renamed");
  SyncFolder(FolderOf(target));
}

void SetCommitStepHook(void (*hook)(const char* step)) {
  commitStepHook = hook;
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
