#pragma once
// One process at a time on a folder: an exclusive lock held for the life of the process. The lock is an
// advisory lock (flock) on a lock file the caller names, beside the folder rather than in it, so that
// emptying or replacing the folder never drops it. The system releases it when the process ends, however
// it ends (a crash or a kill included), so a stale lock never outlives its holder.

#include <optional>
#include <string>
#include <utility>

namespace engine {

class FolderLock {
 public:
  // Takes the lock on `lockFile` (created with its folders when missing) without waiting, and writes this
  // process's id into it. None when another process holds it; `holder` then receives the id that process
  // wrote (0 when it wrote none yet). A lock file that cannot be opened or locked for another reason
  // throws engine::IoError naming it.
  static std::optional<FolderLock> TryTake(const std::string& lockFile, long* holder = nullptr);

  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // Releases the lock; the lock file stays (removing it would race with the next holder).
  ~FolderLock();

  const std::string& Path() const { return path_; }

 private:
  FolderLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};

}  // namespace engine
