#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <set>
#include <unordered_set>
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

std::atomic<void (*)()> writeHook{nullptr};

// The error of the injected failure when it strikes at this write, 0 otherwise.
int TakeInjectedFailure() {
  if (void (*hook)() = writeHook.load()) hook();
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

// ---- Temporary names ----

namespace {

// The temporaries that writers and batches of this process hold, by path.
struct HeldNames {
  std::mutex mutex;
  std::unordered_set<std::string> paths;
};

HeldNames& Held() {
  static HeldNames held;
  return held;
}

}  // namespace

AtomicFileWriter::TemporaryName::TemporaryName(const std::string& target) {
  HeldNames& held = Held();
  std::lock_guard lock(held.mutex);
  std::string candidate = target + ".new";
  for (unsigned n = 1; !held.paths.insert(candidate).second; ++n)
    candidate = fmt::format("{}.new.{}", target, n);
  path_ = std::move(candidate);
}

AtomicFileWriter::TemporaryName::~TemporaryName() {
  if (path_.empty()) return;
  HeldNames& held = Held();
  std::lock_guard lock(held.mutex);
  held.paths.erase(path_);
}

AtomicFileWriter::TemporaryName& AtomicFileWriter::TemporaryName::operator=(TemporaryName&& other) noexcept {
  if (this != &other) {
    TemporaryName released(std::move(*this));
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

// ---- AtomicFileWriter ----

AtomicFileWriter::AtomicFileWriter(std::string target, std::filesystem::perms mode)
    : target_(std::move(target)), temporary_(target_) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  const char* path = temporary_.Path().c_str();
  fd_ = ::open(path, kFlags, static_cast<mode_t>(mode));
  if (fd_ < 0 && errno == EEXIST) {
    // No writer of this process holds the name: a temporary left by an interrupted run (or a link in
    // its place), replaced, never reused with whatever mode it had.
    if (::unlink(path) != 0 && errno != ENOENT) Fail(target_, errno);
    fd_ = ::open(path, kFlags, static_cast<mode_t>(mode));
  }
  if (fd_ < 0) Fail(target_, errno);
}

AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temporary_.Path().c_str());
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
  if (::rename(temporary_.Path().c_str(), target_.c_str()) != 0) Fail(target_, errno);
  committed_ = true;
  // Nothing lies under the name any more: another writer may take it.
  temporary_ = TemporaryName();
  Step("renamed");
  SyncFolder(std::filesystem::path(target_).parent_path());
}

AtomicFileWriter::TemporaryName AtomicFileWriter::Release() {
  if (fd_ < 0) throw IoError(fmt::format("Could not write file {}: it is committed already", target_));
  if (::close(std::exchange(fd_, -1)) != 0) Fail(target_, errno);
  committed_ = true;
  return std::move(temporary_);
}

// ---- AtomicFileBatch ----

AtomicFileBatch::~AtomicFileBatch() {
  Remove(pending_, 0);
}

void AtomicFileBatch::Remove(std::vector<Entry>& entries, std::size_t from) {
  for (std::size_t i = from; i < entries.size(); ++i) ::unlink(entries[i].temporary.Path().c_str());
}

std::size_t AtomicFileBatch::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

std::uint64_t AtomicFileBatch::PendingBytes() const {
  std::lock_guard lock(mutex_);
  return pendingBytes_;
}

void AtomicFileBatch::SetRank(std::uint64_t rank) {
  std::lock_guard lock(mutex_);
  rank_ = rank;
}

std::uint64_t AtomicFileBatch::Add(const std::string& target, std::span<const std::uint8_t> content,
                                   std::filesystem::perms mode) {
  AtomicFileWriter writer(target, mode);
  writer.Write(content);
  return Add(writer);
}

std::uint64_t AtomicFileBatch::Add(AtomicFileWriter& writer) {
  std::string target = writer.Target();
  const std::uint64_t size = writer.written_;
  // The device starts on a large file's bytes now, while the next files are written, so Commit waits for
  // less; for small files the call costs more than it saves.
  if (writer.fd_ >= 0 && size >= (64 << 10)) ::sync_file_range(writer.fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
  AtomicFileWriter::TemporaryName temporary = writer.Release();
  std::lock_guard lock(mutex_);
  const std::uint64_t number = nextNumber_++;
  auto [at, added] = pendingIndex_.try_emplace(target, pending_.size());
  if (!added) {
    // The target is written again before its first file went in: the later file takes its place.
    Entry& earlier = pending_[at->second];
    ::unlink(earlier.temporary.Path().c_str());
    pendingBytes_ -= earlier.size;
    earlier.temporary = std::move(temporary);
    earlier.number = number;
    earlier.rank = rank_;
    earlier.size = size;
  } else {
    pending_.push_back({std::move(temporary), std::move(target), number, rank_, size});
  }
  pendingBytes_ += size;
  return number;
}

bool AtomicFileBatch::PutInPlace(const Entry& entry) {
  const char* temporary = entry.temporary.Path().c_str();
  if (!order_) {
    if (::rename(temporary, entry.target.c_str()) != 0) Fail(entry.target, errno);
    return true;
  }
  // The look at the target's rank and the rename are one step, or a lower rank could rename last.
  std::lock_guard lock(order_->mutex_);
  auto [at, first] = order_->ranks_.try_emplace(entry.target, entry.rank);
  if (!first && at->second > entry.rank) {
    ::unlink(temporary);
    return false;
  }
  if (::rename(temporary, entry.target.c_str()) != 0) {
    const int error = errno;
    if (first) order_->ranks_.erase(at);
    Fail(entry.target, error);
  }
  at->second = entry.rank;
  return true;
}

void AtomicFileBatch::Commit(const Stored& stored) {
  std::vector<Entry> entries;
  {
    std::lock_guard lock(mutex_);
    entries.swap(pending_);
    pendingIndex_.clear();
    pendingBytes_ = 0;
  }
  if (entries.empty()) return;
  // Entries handled (put in place or dropped by the order); those put in place.
  std::size_t handled = 0;
  std::vector<std::size_t> placed;
  std::set<std::filesystem::path> folders;
  std::exception_ptr failure;
  try {
    // One sync of the file system the first temporary lies on covers every file of the batch that lies
    // there too; the rest (and a file system that cannot sync as a whole) get a flush each.
    const std::filesystem::path firstFolder = FolderOf(entries.front().temporary.Path());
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
        std::filesystem::path folder = FolderOf(e.temporary.Path());
        if (lastFolder.empty() || folder != lastFolder) {
          struct stat info {};
          lastOnFirst =
              ::stat(folder.empty() ? "." : folder.c_str(), &info) == 0 && info.st_dev == first.st_dev;
          lastFolder = std::move(folder);
        }
        if (lastOnFirst) continue;
      }
      SyncFile(e.temporary.Path(), e.target);
    }
    Step("durable");
    placed.reserve(entries.size());
    for (; handled < entries.size(); ++handled) {
      if (!PutInPlace(entries[handled])) continue;
      placed.push_back(handled);
      folders.insert(FolderOf(entries[handled].target));
    }
    Step("renamed");
  } catch (...) {
    failure = std::current_exception();
  }
  // What went in before a failure is made durable and reported like the rest.
  for (const std::filesystem::path& folder : folders) SyncFolder(folder);
  Remove(entries, handled);
  if (stored)
    for (std::size_t i : placed) stored(entries[i].number, entries[i].target);
  if (failure) std::rethrow_exception(failure);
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

void SetWriteHook(void (*hook)()) {
  writeHook = hook;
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
                                                  writeHook = nullptr;
                                                }),
                                                true);

}  // namespace

}  // namespace engine
