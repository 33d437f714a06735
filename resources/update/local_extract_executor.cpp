#include "resources/update/local_extract_executor.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/constants.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/thread/work_item_pool.h"
#include "foundation/crypto/md5.h"
#include "foundation/crypto/md5_context.h"
#include "foundation/paths/safe_path.h"
#include "resources/update/archive_records.h"
#include "resources/update/zstd_frame.h"

namespace {

// Refused records logged by name; the rest of a run of them is one count.
constexpr std::size_t kRefusedNamesLogged = 5;
// A batch is made durable once it holds this many files or bytes, so its list stays small.
constexpr std::size_t kBatchFiles = 65536;
constexpr std::uint64_t kBatchBytes = std::uint64_t{256} << 20;
// Records up to this size gather in chunks of this size (or of kChunkFiles records), each written and
// digested by whichever is free of the job's thread and one helper on the shared pool, while the job's
// thread unwraps the next; larger records stream into their file as they unwrap.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
constexpr std::size_t kChunkFiles = 64;
// Chunks waiting at most: beyond, the job's thread writes one itself, so memory stays a few chunks.
constexpr std::size_t kChunksQueued = 4;
// A helper that finds no chunk waits this long for the next before it gives its worker back.
constexpr auto kHelperLinger = std::chrono::milliseconds(2);
// Each time this much more is written, the helper flushes the file system ahead of the batch's own sync,
// so the device drains its cache while the next records unwrap and that sync waits for little.
constexpr std::uint64_t kSyncAheadBytes = std::uint64_t{8} << 20;

struct Chunk {
  struct File {
    std::string path;
    std::string name;
    std::size_t offset = 0;
    std::size_t size = 0;
  };
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t used = 0;
  std::vector<File> files;
};

// What the job's thread shares with its helper. The helper holds it, so one that starts late finds it
// still there; the batch it writes into belongs to the job, touched only while a chunk is running, and
// the job waits for those before it ends.
struct Finishing {
  explicit Finishing(const std::string& folder)
      : folder(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~Finishing() {
    if (folder >= 0) ::close(folder);
  }
  Finishing(const Finishing&) = delete;
  Finishing& operator=(const Finishing&) = delete;

  // The data folder, for the flushes ahead; none where it cannot be opened.
  const int folder;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Chunk> queued;
  std::vector<std::unique_ptr<std::uint8_t[]>> spare;
  int running = 0;
  bool helperQueued = false;
  bool helperActive = false;
  bool closed = false;
  std::uint64_t unsynced = 0;
  // The first failure of a chunk, until the job's thread takes it; after one, no chunk is written.
  std::exception_ptr failure;
  bool failed = false;
  engine::AtomicFileBatch* batch = nullptr;
  // Files added to the batch, by the number the batch gave them: their names and digests.
  std::unordered_map<std::uint64_t, std::pair<std::string, std::string>> written;

  // Writes and digests the front chunk, the lock released meanwhile.
  void RunOne(std::unique_lock<std::mutex>& lock) {
    Chunk chunk = std::move(queued.front());
    queued.pop_front();
    ++running;
    const bool skip = failed;
    lock.unlock();
    std::exception_ptr error;
    if (!skip) {
      try {
        Write(chunk);
      } catch (...) {
        error = std::current_exception();
      }
    }
    lock.lock();
    if (error && !failed) {
      failed = true;
      failure = error;
    }
    unsynced += chunk.used;
    if (spare.size() < kChunksQueued + 2) spare.push_back(std::move(chunk.bytes));
    --running;
    changed.notify_all();
  }

  void Write(Chunk& chunk) {
    foundation::Md5Context digest;
    for (Chunk::File& file : chunk.files) {
      const std::span<const std::uint8_t> bytes(chunk.bytes.get() + file.offset, file.size);
      engine::AtomicFileWriter writer(std::move(file.path));
      if (!bytes.empty()) writer.Write(bytes);
      std::string md5 = Quillmore::MD5::ToString(digest.Digest(bytes));
      const std::uint64_t number = batch->Add(writer);
      std::lock_guard lock(mutex);
      written.insert_or_assign(number, std::pair(std::move(file.name), std::move(md5)));
    }
  }

  static void Help(const std::shared_ptr<Finishing>& self) {
    Finishing& s = *self;
    std::unique_lock lock(s.mutex);
    s.helperQueued = false;
    s.helperActive = true;
    for (;;) {
      if (s.closed) break;
      const bool idle = s.queued.empty();
      // The flush ahead waits for the device: the helper takes it when it has nothing else to do, or
      // when it has fallen far behind.
      if (s.folder >= 0 && s.unsynced >= (idle ? kSyncAheadBytes : 4 * kSyncAheadBytes)) {
        // Only a head start: a failure here tells nothing the batch's own sync will not.
        s.unsynced = 0;
        lock.unlock();
        ::syncfs(s.folder);
        lock.lock();
        continue;
      }
      if (!idle) {
        s.RunOne(lock);
        continue;
      }
      if (!s.changed.wait_for(lock, kHelperLinger, [&] { return !s.queued.empty() || s.closed; })) break;
    }
    s.helperActive = false;
  }
};

// Writes the records of one archive as they unwrap.
class RecordWriter : public Brimwick::ArchiveRecordSink {
 public:
  RecordWriter(const LocalExtractExecutor& job, std::map<std::string, std::string>& digests)
      : job_(job),
        digests_(digests),
        batch_(job.Order, job.Rank),
        finishing_(std::make_shared<Finishing>(job.LocalPath)) {
    finishing_->batch = &batch_;
  }
  ~RecordWriter() override {
    std::unique_lock lock(finishing_->mutex);
    finishing_->closed = true;
    finishing_->queued.clear();
    finishing_->changed.notify_all();
    finishing_->changed.wait(lock, [&] { return finishing_->running == 0; });
  }
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  void Begin(std::string_view name, std::uint32_t length) override {
    job_.Cancel.ThrowIfCancelled();
    std::optional<std::string> path = Brimwick::SafeJoin(job_.LocalPath, name);
    if (!path) {
      if (refused_.size() < kRefusedNamesLogged) {
        engine::Log::Error("Refused the record {} of {}: it would leave the data folder", name,
                           job_.FileName);
        refused_.emplace_back(name);
      }
      ++refusedCount_;
      return;
    }
    // The same name again while its earlier copy waits: the later copy takes its place.
    if (pendingNames_.count(std::string(name))) Supersede(name);
    const std::filesystem::path folder = std::filesystem::path(*path).parent_path();
    if (folders_.insert(folder).second) std::filesystem::create_directories(folder);
    name_ = name;
    if (length <= kChunkBytes) {
      if (chunk_.bytes && (chunk_.used + length > kChunkBytes || chunk_.files.size() >= kChunkFiles))
        Submit();
      if (!chunk_.bytes) chunk_.bytes = NewBuffer();
      chunk_.files.push_back({std::move(*path), std::string(name), chunk_.used, 0});
      inChunk_ = true;
      return;
    }
    writer_ = std::make_unique<engine::AtomicFileWriter>(std::move(*path));
    digest_.Begin();
    streamed_ = 0;
  }
  void Bytes(std::span<const std::uint8_t> bytes) override {
    if (inChunk_) {
      if (bytes.size() > kChunkBytes - chunk_.used)
        throw engine::FormatError(fmt::format("The archive record \"{}\" is longer than it states", name_));
      std::memcpy(chunk_.bytes.get() + chunk_.used, bytes.data(), bytes.size());
      chunk_.used += bytes.size();
      chunk_.files.back().size += bytes.size();
      return;
    }
    if (!writer_) return;
    job_.Cancel.ThrowIfCancelled();
    digest_.Update(bytes);
    writer_->Write(bytes);
    streamed_ += bytes.size();
  }
  void End() override {
    if (inChunk_) {
      inChunk_ = false;
      Noted(chunk_.files.back().size);
    } else if (writer_) {
      std::string md5 = Quillmore::MD5::ToString(digest_.Finish());
      const std::uint64_t number = batch_.Add(*writer_);
      writer_.reset();
      {
        std::lock_guard lock(finishing_->mutex);
        finishing_->written.insert_or_assign(number, std::pair(name_, std::move(md5)));
      }
      Noted(std::exchange(streamed_, 0));
    } else {
      return;
    }
    if (pendingFiles_ >= kBatchFiles || pendingBytes_ >= kBatchBytes) Commit();
  }

  // Makes the files written so far durable under their names, and lists the digest of each file that is
  // there, and of no other: a commit that fails part-way lists the files it put in place before the
  // failure, and what it dropped is forgotten with it.
  void Commit() {
    if (!chunk_.files.empty()) Submit(false);
    Drain();
    std::unordered_map<std::uint64_t, std::pair<std::string, std::string>> written;
    {
      std::lock_guard lock(finishing_->mutex);
      written.swap(finishing_->written);
    }
    pendingNames_.clear();
    pendingFiles_ = 0;
    pendingBytes_ = 0;
    batch_.Commit([&](std::uint64_t number, const std::string&) {
      auto file = written.find(number);
      if (file != written.end()) digests_[std::move(file->second.first)] = std::move(file->second.second);
    });
  }
  // A record cut off by a failure is not written; the complete ones before it are.
  void Abandon() {
    writer_.reset();
    if (inChunk_) {
      inChunk_ = false;
      chunk_.used = chunk_.files.back().offset;
      chunk_.files.pop_back();
    }
  }

  // The failure text of the refused names, none when there were none.
  std::string RefusedText() const {
    if (refusedCount_ == 0) return {};
    std::string names;
    for (const std::string& n : refused_) names += (names.empty() ? "" : ", ") + n;
    if (refusedCount_ > refused_.size()) {
      engine::Log::Error("{} more records of {} were refused: they would leave the data folder",
                         refusedCount_ - refused_.size(), job_.FileName);
      return fmt::format("Refused {} record names: {} and {} more", refusedCount_, names,
                         refusedCount_ - refused_.size());
    }
    return fmt::format("Refused record names: {}", names);
  }

 private:
  void Noted(std::size_t bytes) {
    pendingNames_.insert(name_);
    ++pendingFiles_;
    pendingBytes_ += bytes;
  }

  // A record repeats a name whose earlier copy is not in place yet. A copy in the chunk being gathered
  // is dropped from it; one handed on already is first added to the batch (the chunks before are
  // written), so that the later copy, added after it, replaces it there.
  void Supersede(std::string_view name) {
    auto earlier = std::find_if(chunk_.files.begin(), chunk_.files.end(),
                                [&](const Chunk::File& f) { return f.name == name; });
    if (earlier == chunk_.files.end()) {
      Drain();
      return;
    }
    if (std::next(earlier) == chunk_.files.end()) chunk_.used = earlier->offset;
    chunk_.files.erase(earlier);
  }

  std::unique_ptr<std::uint8_t[]> NewBuffer() {
    {
      std::lock_guard lock(finishing_->mutex);
      if (!finishing_->spare.empty()) {
        auto bytes = std::move(finishing_->spare.back());
        finishing_->spare.pop_back();
        return bytes;
      }
    }
    return std::make_unique_for_overwrite<std::uint8_t[]>(kChunkBytes);
  }

  // Hands the current chunk on; a failure of an earlier one stops the archive here.
  void Submit(bool help = true) {
    Finishing& s = *finishing_;
    std::unique_lock lock(s.mutex);
    if (s.failure) std::rethrow_exception(std::exchange(s.failure, nullptr));
    s.queued.push_back(std::move(chunk_));
    chunk_ = Chunk{};
    if (help && !s.helperQueued && !s.helperActive) {
      s.helperQueued = true;
      try {
        engine::WorkItemPool::QueueShared([self = finishing_] { Finishing::Help(self); });
      } catch (const std::exception&) {
        // No worker to be had: this thread writes every chunk.
        s.helperQueued = false;
      }
    }
    s.changed.notify_all();
    while (s.queued.size() > kChunksQueued) s.RunOne(lock);
  }

  // Writes what is still queued and waits for the chunks being written.
  void Drain() {
    Finishing& s = *finishing_;
    std::unique_lock lock(s.mutex);
    while (!s.queued.empty()) s.RunOne(lock);
    s.changed.wait(lock, [&] { return s.running == 0; });
    if (s.failure) std::rethrow_exception(std::exchange(s.failure, nullptr));
  }

  const LocalExtractExecutor& job_;
  std::map<std::string, std::string>& digests_;
  engine::AtomicFileBatch batch_;
  std::shared_ptr<Finishing> finishing_;
  Chunk chunk_;
  bool inChunk_ = false;
  std::size_t pendingFiles_ = 0;
  std::uint64_t pendingBytes_ = 0;
  std::unordered_set<std::string> pendingNames_;
  std::set<std::filesystem::path> folders_;
  std::unique_ptr<engine::AtomicFileWriter> writer_;
  std::uint64_t streamed_ = 0;
  std::string name_;
  foundation::Md5Context digest_;
  std::vector<std::string> refused_;
  std::size_t refusedCount_ = 0;
};

}  // namespace

void LocalExtractExecutor::ExecuteThreadedWork() {
  SubFileMD5Dic.clear();
  FileMD5.clear();
  FailureCause.clear();
  std::string failure;
  std::error_code cause;
  RecordWriter records(*this, SubFileMD5Dic);
  try {
    Brimwick::ArchiveRecords::Reader reader(records);
    Brimwick::ZstdFrame::Unwrap(FileBytes, [&](std::span<const std::uint8_t> piece) { reader.Feed(piece); });
    reader.Finish();
    records.Commit();
    failure = records.RefusedText();
  } catch (const engine::CancelledError&) {
    // The batch drops what it holds; the next run extracts the archive again.
    records.Abandon();
    std::vector<std::uint8_t>().swap(FileBytes);
    return;
  } catch (const std::exception& e) {
    failure = e.what();
    cause = engine::ErrorCodeOf(e);
    FailureCause = cause;
    // The records complete before the failure stay, as the files before it would have.
    records.Abandon();
    try {
      records.Commit();
    } catch (const std::exception& second) {
      engine::Log::Exception("Cannot keep the records of {} before its failure: {}", FileName, second.what());
      // A broken record followed by a device that cannot take the files before it: the device is the
      // cause a later run can do something about.
      if (!cause) FailureCause = cause = engine::ErrorCodeOf(second);
    }
  }
  std::vector<std::uint8_t>().swap(FileBytes);
  if (failure.empty() || !OnComplete) return;
  try {
    OnComplete(Brimwick::NotiData(Brimwick::NotiConst::UPDATE_EXTRACT_FAILED, FileName, failure, cause));
  } catch (const std::exception& e) {
    engine::Log::Exception("Receiver of the extraction notice of {}: {}", FileName, e.what());
  }
}
