#include "resources/update/local_extract_executor.h"

#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <set>
#include <unordered_set>
#include <utility>

#include "core/constants.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "foundation/detail/md5_context.h"
#include "foundation/md5.h"
#include "foundation/safe_path.h"
#include "resources/update/archive_records.h"
#include "resources/update/zstd_frame.h"

namespace {

// Refused records logged by name; the rest of a run of them is one count.
constexpr std::size_t kRefusedNamesLogged = 5;
// A batch is made durable once it holds this many files or bytes, so its list stays small.
constexpr std::size_t kBatchFiles = 65536;
constexpr std::uint64_t kBatchBytes = std::uint64_t{256} << 20;

// Writes the records of one archive as they unwrap.
class RecordWriter : public Brimwick::ArchiveRecordSink {
 public:
  RecordWriter(const LocalExtractExecutor& job, std::map<std::string, std::string>& digests)
      : job_(job), digests_(digests) {}

  void Begin(std::string_view name, std::uint32_t) override {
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
    // The same name twice: the first copy goes to its place before the second is written.
    if (pendingNames_.count(std::string(name))) Commit();
    const std::filesystem::path folder = std::filesystem::path(*path).parent_path();
    if (folders_.insert(folder).second) std::filesystem::create_directories(folder);
    name_ = name;
    writer_ = std::make_unique<engine::AtomicFileWriter>(std::move(*path));
    digest_.Begin();
  }
  void Bytes(std::span<const std::uint8_t> bytes) override {
    if (!writer_) return;
    digest_.Update(bytes);
    writer_->Write(bytes);
  }
  void End() override {
    if (!writer_) return;
    batch_.Add(*writer_);
    writer_.reset();
    pending_.emplace_back(name_, Quillmore::MD5::ToString(digest_.Finish()));
    pendingNames_.insert(name_);
    if (batch_.Pending() >= kBatchFiles || batch_.PendingBytes() >= kBatchBytes) Commit();
  }

  // Makes the files written so far durable under their names, and only then lists their digests.
  void Commit() {
    batch_.Commit();
    for (auto& [name, md5] : pending_) digests_[std::move(name)] = std::move(md5);
    pending_.clear();
    pendingNames_.clear();
  }
  // A record cut off by a failure is not written.
  void Abandon() { writer_.reset(); }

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
  const LocalExtractExecutor& job_;
  std::map<std::string, std::string>& digests_;
  engine::AtomicFileBatch batch_;
  std::vector<std::pair<std::string, std::string>> pending_;
  std::unordered_set<std::string> pendingNames_;
  std::set<std::filesystem::path> folders_;
  std::unique_ptr<engine::AtomicFileWriter> writer_;
  std::string name_;
  foundation::detail::Md5Context digest_;
  std::vector<std::string> refused_;
  std::size_t refusedCount_ = 0;
};

}  // namespace

void LocalExtractExecutor::ExecuteThreadedWork() {
  SubFileMD5Dic.clear();
  FileMD5.clear();
  std::string failure;
  std::error_code cause;
  RecordWriter records(*this, SubFileMD5Dic);
  try {
    Brimwick::ArchiveRecords::Reader reader(records);
    Brimwick::ZstdFrame::Unwrap(FileBytes, [&](std::span<const std::uint8_t> piece) { reader.Feed(piece); });
    reader.Finish();
    records.Commit();
    failure = records.RefusedText();
  } catch (const std::exception& e) {
    failure = e.what();
    cause = engine::ErrorCodeOf(e);
    // The records complete before the failure stay, as the files before it would have.
    records.Abandon();
    try {
      records.Commit();
    } catch (const std::exception& second) {
      engine::Log::Exception("Cannot keep the records of {} before its failure: {}", FileName, second.what());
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
