#pragma once
// Whole-file replacement that never leaves a half-written file behind. Every write that replaces a stored
// file goes through here, so a crash or a full disk keeps the old file intact.
//
// One file at a time (AtomicFileWriter::Commit, WriteFileAtomically) pays a flush of the file and of its
// folder per file. Many files at once (an archive's records, a group of unwrapped downloads) go through an
// AtomicFileBatch instead: every temporary is written first, then all of them are made durable in one
// pass, renamed, and each folder flushed once. The promise per file is the same.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// The mode a replaced file gets unless the caller asks for another: 0644.
inline constexpr std::filesystem::perms kDefaultFileMode =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
    std::filesystem::perms::group_read | std::filesystem::perms::others_read;

class AtomicFileBatch;

// A whole-file replacement written in pieces, for content too large to hold at once. The constructor
// creates the writer's own temporary fresh with `mode` (narrowed by the process umask): "<target>.new",
// or "<target>.new.<n>" while another writer of this process holds that name, so two writers of one
// target never touch each other's bytes. A file found under such a name that no writer of this process
// holds is a leftover of an interrupted run (or a link planted there) and is removed, never followed or
// reused: one process at a time writes into a folder (the data folder's lock sees to that for the data
// folder). Write appends; Commit flushes the temporary to the device, renames it over the target and
// flushes the folder, so a reader sees the old file or the new one, never a part. Destroyed without a
// Commit (a failure, an exception on the caller's side), it removes its temporary and the target stays as
// it was. The folder must exist. Every step throws engine::IoError naming the target on failure, with the
// system's error code (std::errc::no_space_on_device, or EDQUOT, when the device has no space left; its
// message then starts with "Disk full"). One thread at a time.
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
  // The writer's temporary, "<target>.new" or "<target>.new.<n>".
  const std::string& Temporary() const { return temporary_.Path(); }

 private:
  friend class AtomicFileBatch;

  // A temporary's name, held by one writer (or the batch it was handed to) of this process until the
  // file is renamed or removed.
  class TemporaryName {
   public:
    TemporaryName() = default;
    // Holds the first of "<target>.new", "<target>.new.1", ... that nobody of this process holds.
    explicit TemporaryName(const std::string& target);
    ~TemporaryName();
    TemporaryName(TemporaryName&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    TemporaryName& operator=(TemporaryName&& other) noexcept;
    const std::string& Path() const { return path_; }

   private:
    std::string path_;
  };

  // Closes the temporary without flushing it and hands it over: the writer then removes nothing.
  TemporaryName Release();

  std::string target_;
  TemporaryName temporary_;
  int fd_ = -1;
  std::uint64_t written_ = 0;
  bool committed_ = false;
};

// The order of the stores of one run that several batches (and threads) make: each file stored under it
// has a rank (the first-run extraction: the position of its entry in the list), and the file of the
// highest rank wins a target that several store, whatever order their commits run in. Once a target holds
// a file of some rank, a batch commit drops a pending file of a lower rank for it. Thread-safe.
class StoreOrder {
 public:
  StoreOrder() = default;
  StoreOrder(const StoreOrder&) = delete;
  StoreOrder& operator=(const StoreOrder&) = delete;

 private:
  friend class AtomicFileBatch;
  std::mutex mutex_;
  std::unordered_map<std::string, std::uint64_t> ranks_;  // guarded by mutex_
};

// A group of whole-file replacements made durable together. Add writes or takes a complete temporary;
// a later Add for a target still pending replaces the earlier file there (its temporary goes), so a
// target written twice costs one replacement. Commit makes every pending temporary durable in one pass
// (one file-system sync, or one flush per file where that sync is not available), renames each over its
// target in the order added, then flushes each folder once, so each target holds its old bytes or all of
// its new ones, never a part. Commit reports each file it put in place (by the number Add gave it) only
// once that file is durable under its name, also when it then fails for a later one; whatever the caller
// records from those reports describes durable files. Destroyed, or failing, with temporaries still
// pending, it removes them and their targets stay. Errors as AtomicFileWriter's (a failed Commit leaves
// the targets renamed before the failure in place, complete, and reported). With a StoreOrder, files of a
// lower rank than a target already holds are dropped at Commit, unreported. Add and Commit may come from
// several threads: a Commit covers what was added before it began, and files added meanwhile wait for
// the next one.
class AtomicFileBatch {
 public:
  // Receives each file a Commit put in place: the number its Add returned, and its target.
  using Stored = std::function<void(std::uint64_t entry, const std::string& target)>;

  // Files added go in under `order` (none: in every case) with the rank set last (`rank` at first).
  explicit AtomicFileBatch(std::shared_ptr<StoreOrder> order = nullptr, std::uint64_t rank = 0)
      : order_(std::move(order)), rank_(rank) {}
  ~AtomicFileBatch();
  AtomicFileBatch(const AtomicFileBatch&) = delete;
  AtomicFileBatch& operator=(const AtomicFileBatch&) = delete;

  // The rank of the files added from now on.
  void SetRank(std::uint64_t rank);
  // Writes `content` to a temporary now (its folder must exist); it replaces the target at Commit.
  // Returns the file's number in this batch, increasing with each Add.
  std::uint64_t Add(const std::string& target, std::span<const std::uint8_t> content,
                    std::filesystem::perms mode = kDefaultFileMode);
  // Takes the complete temporary of `writer` (not committed); it replaces its target at Commit.
  std::uint64_t Add(AtomicFileWriter& writer);
  // Temporaries waiting for Commit, and their bytes.
  std::size_t Pending() const;
  std::uint64_t PendingBytes() const;
  // `stored`, when given, hears of each file put in place (on the committing thread).
  void Commit(const Stored& stored = nullptr);

 private:
  struct Entry {
    AtomicFileWriter::TemporaryName temporary;
    std::string target;
    std::uint64_t number = 0;
    std::uint64_t rank = 0;
    std::uint64_t size = 0;
  };
  static void Remove(std::vector<Entry>& entries, std::size_t from);
  // Renames the entry over its target unless the order holds the target for a higher rank; whether it
  // did.
  bool PutInPlace(const Entry& entry);

  const std::shared_ptr<StoreOrder> order_;
  mutable std::mutex mutex_;
  std::vector<Entry> pending_;                                 // guarded by mutex_
  std::unordered_map<std::string, std::size_t> pendingIndex_;  // target -> pending_ index, by mutex_
  std::uint64_t pendingBytes_ = 0;                             // guarded by mutex_
  std::uint64_t rank_ = 0;                                     // guarded by mutex_
  std::uint64_t nextNumber_ = 1;                               // guarded by mutex_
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
// Test seam: called on the writing thread before each write that InjectWriteFailure counts, so a test can
// hold a job in the middle of its files. None by default and after an engine reset.
void SetWriteHook(void (*hook)());

}  // namespace engine
