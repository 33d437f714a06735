#pragma once
// Whole-file replacement that never leaves a half-written file behind. Every write that replaces a stored
// file goes through here, so a crash or a full disk keeps the old file intact.
//
// One file at a time (AtomicFileWriter::Commit, WriteFileAtomically) pays a flush of the file and of its
// folder per file. Many files at once (an archive's records, a group of unwrapped downloads) go through an
// AtomicFileBatch instead: every "<target>.new" is written first, then all of them are made durable in one
// pass, renamed, and each folder flushed once. The promise per file is the same.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The mode a replaced file gets unless the caller asks for another: 0644.
inline constexpr std::filesystem::perms kDefaultFileMode =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
    std::filesystem::perms::group_read | std::filesystem::perms::others_read;

class AtomicFileBatch;

// A whole-file replacement written in pieces, for content too large to hold at once. The constructor
// creates "<target>.new" fresh with `mode` (narrowed by the process umask; a leftover temporary or a link
// in its place is removed, never followed or reused); Write appends; Commit flushes it to the device,
// renames it over the target and flushes the folder, so a reader sees the old file or the new one, never
// a part. Destroyed without a Commit (a failure, an exception on the caller's side), it removes
// "<target>.new" and the target stays as it was. The folder must exist. Every step throws engine::IoError
// naming the target on failure, with the system's error code (std::errc::no_space_on_device, or EDQUOT,
// when the device has no space left; its message then starts with "Disk full"). One thread at a time.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string target, std::filesystem::perms mode = kDefaultFileMode);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void Write(std::span<const std::uint8_t> bytes);
  void Write(std::string_view text);
  // Puts the new file under the target's name; later writes and commits are errors.
  void Commit();

  const std::string& Target() const { return target_; }

 private:
  friend class AtomicFileBatch;
  // Closes the temporary without flushing it and hands it over: the writer then removes nothing.
  std::string Release();

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  std::uint64_t written_ = 0;
  bool committed_ = false;
};

// A group of whole-file replacements made durable together. Add writes or takes a complete
// "<target>.new"; Commit makes every pending temporary durable in one pass (one file-system sync, or one
// flush per file where that sync is not available), renames each over its target in the order added, then
// flushes each folder once, so each target holds its old bytes or all of its new ones, never a part, and
// whatever the caller records after Commit describes durable files. Destroyed, or failing, with
// temporaries still pending, it removes them and their targets stay. Errors as AtomicFileWriter's (a
// failed Commit leaves the targets renamed before the failure in place, complete). Add and Commit may come
// from several threads: a Commit covers what was added before it began, and files added meanwhile wait
// for the next one.
class AtomicFileBatch {
 public:
  AtomicFileBatch() = default;
  ~AtomicFileBatch();
  AtomicFileBatch(const AtomicFileBatch&) = delete;
  AtomicFileBatch& operator=(const AtomicFileBatch&) = delete;

  // Writes `content` to "<target>.new" now (its folder must exist); it replaces the target at Commit.
  void Add(const std::string& target, std::span<const std::uint8_t> content,
           std::filesystem::perms mode = kDefaultFileMode);
  // Takes the complete temporary of `writer` (not committed); it replaces its target at Commit.
  void Add(AtomicFileWriter& writer);
  // Temporaries waiting for Commit, and their bytes.
  std::size_t Pending() const;
  std::uint64_t PendingBytes() const;
  void Commit();

 private:
  struct Entry {
    std::string temporary;
    std::string target;
  };
  static void Remove(const std::vector<Entry>& entries, std::size_t from);
  mutable std::mutex mutex_;
  std::vector<Entry> pending_;  // guarded by mutex_
  std::uint64_t pendingBytes_ = 0;
};

// Replaces `target` with `content` in one AtomicFileWriter: the same promises and errors.
void WriteFileAtomically(const std::string& target, std::string_view content,
                         std::filesystem::perms mode = kDefaultFileMode);

// Puts the complete file `source` in the place of `target` (same folder or file system): flushes it to the
// device, renames it over the target and flushes the folder, so the target holds its old bytes or all of
// `source`'s, and `source` is gone only once the target holds it. Errors as AtomicFileWriter's; on a
// failure both files stay as they were. For a file built where it lies (a finished download).
void ReplaceFileAtomically(const std::string& source, const std::string& target);

// Test seam: a later write fails as if the device had reported `errorNumber` (an errno value such as
// ENOSPC): the write after `writesBefore` successful ones, counted over every AtomicFileWriter (each Write,
// each WriteFileAtomically and each ReplaceFileAtomically is one write: the flush of a file built in place
// is where a device that ran out of space for delayed writes tells). 0 withdraws a pending failure.
void InjectWriteFailure(int errorNumber, int writesBefore = 0);

// Test seam: called with the step name ("durable", "renamed") at each boundary of every batch Commit and
// ReplaceFileAtomically and AtomicFileWriter::Commit, so a test can stop the process exactly there. None by
// default.
void SetCommitStepHook(void (*hook)(const char* step));

}  // namespace engine
