/*
 * Brings one file from its URL to a local path, either in one synchronous transfer or as ranges
 * kept in part files. On the ranged path GetSize stores the length, Cut turns that length and any
 * leftover part files into a block list, and the OnLoadBlock call that finds every block complete
 * joins the parts and reports through Complete. The synchronous transfers use none of this state.
 * mutex_ is not recursive, so it is released before any step that calls another locking method,
 * such as the join or the `done` callback.
 */
#include "resources/update/download_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>

#include "engine/core/text.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "engine/net/local_url.h"
#include "engine/platform/atomic_file.h"
#include "foundation/paths/util.h"
#include "resources/update/download_util.h"
#include "resources/update/http_download.h"
#include "resources/update/http_download_file_block.h"

namespace Dravon {
namespace {

// Bytes per read. Load and the join reuse one buffer of this size, so their memory need does not
// grow with the file.
constexpr std::size_t kPiece = 2048;

bool IsHttp(std::string_view url) {
  return engine::AsciiLower(url.substr(0, 4)) == "http";
}

// -1 marks a path whose length cannot be read, which keeps a missing part apart from an empty one
// of length 0.
std::int64_t FileLength(const std::string& path) {
  std::error_code ec;
  auto length = std::filesystem::file_size(path, ec);
  return ec ? -1 : static_cast<std::int64_t>(length);
}

// Failures leave as exceptions, which both callers catch and log. A negative cap sets no limit:
// Load streams to disk and passes -1, DownloadHttp passes the in-memory limit.
std::unique_ptr<engine::HttpResponse> Get(const std::string& url, std::int64_t cap) {
  auto request = Brimwick::Util::MakeWebRequest(url);
  if (!request) throw engine::ArgumentError(fmt::format("Not an HTTP address: {}", url));
  if (cap >= 0) request->SetMaxBodyBytes(cap);
  return request->GetResponse();
}

// Appends the rest of `in` to `out`, one piece at a time.
void CopyInPieces(std::ifstream& in, const std::string& name, engine::AtomicFileWriter& out,
                  std::vector<std::uint8_t>& piece, const engine::CancelToken& cancel = {}) {
  auto* buffer = reinterpret_cast<char*>(piece.data());
  // The last, short read puts the stream in its fail state but still delivers bytes, so gcount has
  // to be tested as well: 5000 bytes arrive as 2048, 2048 and 904.
  while (in.read(buffer, static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
    cancel.ThrowIfCancelled();
    out.Write(std::span(piece).first(static_cast<std::size_t>(in.gcount())));
  }
  // End of file and a read error both end the loop. Throwing on the error keeps the caller from
  // committing a shortened copy.
  if (in.bad()) throw engine::IoError("Cannot read " + name);
}

}  // namespace

DownloadFile::DownloadFile(std::string url_, std::string localPath_)
    : url(std::move(url_)), localPath(std::move(localPath_)) {}

bool DownloadFile::Load() {
  try {
    DownloadUtil::CheckDir(localPath);
    std::vector<std::uint8_t> piece(kPiece);
    if (IsHttp(url)) {
      auto response = Get(url, -1);
      // A partly written target would pass for the file: the old one stays until the body is complete.
      engine::AtomicFileWriter out(localPath);
      while (std::size_t n = response->Read(piece)) out.Write(std::span(piece).first(n));
      // A body that stops early ends the read loop just as a complete one does, so this test has
      // to come before Commit.
      if (response->EndedEarly())
        throw engine::HttpError(engine::HttpErrorKind::ReceiveFailure, "The body was cut short");
      out.Commit();
      return true;
    }
    std::string fileUrl = url;
    if (auto at = fileUrl.find("file:////"); at != std::string::npos) fileUrl.replace(at, 9, "file:///");
    std::ifstream in(engine::LocalUrl::ToPath(fileUrl), std::ios::binary);
    // The source is checked before the writer exists, so a missing source ends the call with no
    // replacement begun.
    if (!in) throw engine::IoError("Cannot read " + fileUrl);
    engine::AtomicFileWriter out(localPath);
    CopyInPieces(in, fileUrl, out, piece);
    out.Commit();
    return true;
  } catch (const std::exception& e) {
    engine::Log::Error("{}", e.what());
    return false;
  }
}

std::optional<std::vector<std::uint8_t>> DownloadFile::DownloadHttp() {
  try {
    auto response = Get(url, engine::Http::Settings().maxInMemoryBytes);
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> piece(kPiece);
    while (std::size_t n = response->Read(piece)) bytes.insert(bytes.end(), piece.begin(), piece.begin() + n);
    if (response->EndedEarly())
      throw engine::HttpError(engine::HttpErrorKind::ReceiveFailure, "The body was cut short");
    // An empty body comes back as a present but empty vector, so a caller can tell it from a
    // failure.
    return bytes;
  } catch (const std::exception& e) {
    engine::Log::Error("{}", e.what());
    return std::nullopt;
  }
}

// The queues hold shared pointers, so the file must already be owned by a shared_ptr; otherwise
// shared_from_this throws std::bad_weak_ptr.
void DownloadFile::AsyncLoad() {
  state = StateType::Wait;
  HttpDownload::Add(shared_from_this());
}

// Resuming is queuing afresh: a size learned earlier spares the length query, and Cut counts what
// the part files already hold.
void DownloadFile::AsyncContinue() {
  state = StateType::Wait;
  HttpDownload::Add(shared_from_this());
}

// Pausing deletes no part file here, which is what a later AsyncContinue builds on. AsyncRemove
// differs only in the state it sets.
void DownloadFile::AsyncPause() {
  state = StateType::Pause;
  HttpDownload::Remove(shared_from_this());
}

void DownloadFile::AsyncRemove() {
  state = StateType::None;
  HttpDownload::Remove(shared_from_this());
}

float DownloadFile::progress() const {
  std::lock_guard lock(mutex_);
  // Covers a size not known yet (0) and a response without a length (-1), and keeps the division
  // from meeting zero.
  if (size_ <= 0) return 0.0f;
  return static_cast<float>(static_cast<double>(loadedSize_) / static_cast<double>(size_));
}

// Takes mutex_, so it must not be called with that lock held.
std::string DownloadFile::ToString() const {
  std::lock_guard lock(mutex_);
  return fmt::format("[DownloadFile: url={0}, localPath={1}, size={2}, loadSize={3}, blockCount={4}]", url,
                     localPath, size_, loadedSize_, blockList.size());
}

void DownloadFile::GetSize(const std::atomic<bool>& cancel, std::function<void()> done) {
  std::shared_ptr<engine::HttpRequest> request;
  try {
    request = Brimwick::Util::MakeWebRequest(url);
    if (!request) throw engine::ArgumentError(fmt::format("Not an HTTP address: {}", url));
  } catch (const std::exception& e) {
    engine::Log::Error("{}", e.what());
    // Always later, on the HTTP thread: the worker that waits for it never recurses.
    engine::Http::RunOnHttpThread(std::move(done));
    return;
  }
  // Ended by this query itself once the head is in: the length is all it asks for.
  auto headSeen = std::make_shared<std::atomic<bool>>(false);
  // The handlers do not keep the file alive. If it is gone, the length is dropped and `done` still
  // runs.
  std::weak_ptr<DownloadFile> self = weak_from_this();
  engine::HttpHandlers handlers;
  handlers.onHead = [self, headSeen](const engine::HttpHead& head) {
    if (auto file = self.lock()) {
      std::lock_guard lock(file->mutex_);
      file->size_ = head.contentLength;
    }
    *headSeen = true;
    return false;
  };
  handlers.onDone = [self, headSeen, done = std::move(done)](const std::optional<engine::HttpError>& error) {
    // Ending the transfer at the head can itself be reported as an error; once the head was seen
    // the length is stored, so only earlier errors are logged.
    if (error && !*headSeen) engine::Log::Error("{}", error->what());
    if (auto file = self.lock()) {
      std::lock_guard lock(file->mutex_);
      file->httpRequest.reset();
    }
    // Called with mutex_ released, because the size worker's callback goes straight on to Cut,
    // which locks it again.
    done();
  };
  {
    std::lock_guard lock(mutex_);
    // Storing the request and testing `cancel` share the lock that AbortGetSize takes. A stop sets
    // its flag first and aborts second, so either the flag is seen here or AbortGetSize finds the
    // request.
    httpRequest = request;
    if (cancel) request->Abort();
  }
  request->Start(std::move(handlers));
}

void DownloadFile::AbortGetSize() {
  std::lock_guard lock(mutex_);
  if (httpRequest) httpRequest->Abort();
}

// Builds the plan from nothing each time, so it can run again after a pause: the loaded count is
// summed from the part files, not carried over.
void DownloadFile::Cut() {
  {
    std::lock_guard lock(mutex_);
    blockList.clear();
    loadedSize_ = 0;
    merged_ = false;
  }
  DownloadUtil::CheckDir(localPath);
  // Index of the first part file found, -1 for none. For a large file, any part at all means an
  // earlier run to continue.
  int existing = -1;
  for (int i = 0; i < ProcessorCount && existing < 0; ++i) {
    if (FileLength(DownloadUtil::GetTmpPath(localPath, i)) >= 0) existing = i;
  }
  // The length of a part file, 0 when missing. One longer than its range was not written for this file.
  auto partLength = [&](int index, std::int64_t rangeLength) -> std::int64_t {
    std::string path = DownloadUtil::GetTmpPath(localPath, index);
    std::int64_t length = FileLength(path);
    if (length < 0) return 0;
    // Equal length means a complete range, so only a longer part is refused: a range of 2621440
    // bytes keeps a part of that length and drops one of 2621441.
    if (length > rangeLength) {
      engine::Log::Warning("{} is longer than its range; it is fetched again", path);
      std::filesystem::remove(path);
      return 0;
    }
    return length;
  };
  std::vector<std::shared_ptr<HttpDownloadFileBlock>> blocks;
  const std::int64_t size = Size();
  std::weak_ptr<DownloadFile> self = weak_from_this();
  // Without a length nothing can be split or compared: one block with begin, end and loaded all 0
  // stands for the whole body, and the part found above is deleted, not continued.
  if (size <= 0) {
    if (existing >= 0) std::filesystem::remove(DownloadUtil::GetTmpPath(localPath, existing));
    blocks.push_back(
        std::make_shared<HttpDownloadFileBlock>(self, DownloadUtil::GetTmpPath(localPath, 0), 0, 0, 0));
  } else if (size >= singleTmpFileSize) {
    // Ends are inclusive and the last range takes the remainder. For 10485763 bytes q is 2621440:
    // the first range is 0 to 2621439, the last 7864320 to 10485762, three bytes longer than the
    // others.
    const std::int64_t q = size / ProcessorCount;
    for (int j = 0; j < ProcessorCount; ++j) {
      std::int64_t begin = q * j;
      std::int64_t end = j == ProcessorCount - 1 ? size - 1 : q * (j + 1) - 1;
      std::int64_t loaded = existing >= 0 ? partLength(j, end - begin + 1) : 0;
      blocks.push_back(std::make_shared<HttpDownloadFileBlock>(self, DownloadUtil::GetTmpPath(localPath, j),
                                                               begin, end, loaded));
    }
  } else {
    std::int64_t loaded = partLength(0, size);
    blocks.push_back(std::make_shared<HttpDownloadFileBlock>(self, DownloadUtil::GetTmpPath(localPath, 0), 0,
                                                             size - 1, loaded));
  }
  std::lock_guard lock(mutex_);
  blockList = std::move(blocks);
  for (const auto& block : blockList) loadedSize_ += block->loadedSize;
}

void DownloadFile::OnLoadBlock(const engine::CancelToken& cancel) {
  {
    std::lock_guard lock(mutex_);
    if (merged_) return;
    for (const auto& block : blockList) {
      if (!block->IsComplete()) return;
    }
    // Claimed under the lock, so one call alone goes on to the join, which itself runs unlocked
    // because MergeFile calls Size().
    merged_ = true;
  }
  try {
    MergeFile(cancel);
  } catch (...) {
    // Gives the claim back; left set, it would make each later call return early with the parts
    // never joined.
    std::lock_guard lock(mutex_);
    merged_ = false;
    throw;
  }
  Complete();
}

void DownloadFile::MergeFile(const engine::CancelToken& cancel) {
  const std::int64_t size = Size();
  // Has to divide the cases as Cut does: below the threshold, unknown lengths included, there is a
  // single part and a rename is enough.
  if (size < singleTmpFileSize) {
    // The rename replaces an existing target in one step: there is never a moment without one.
    std::filesystem::rename(DownloadUtil::GetTmpPath(localPath, 0), localPath);
    return;
  }
  {
    // The parts are joined under "<target>.new": a failure or a kill on the way leaves the old target and
    // every part file, so the join can run again.
    engine::AtomicFileWriter out(localPath);
    std::vector<std::uint8_t> piece(kPiece);
    // Index order is file order, since Cut assigned rising ranges to rising indices.
    for (int i = 0; i < ProcessorCount; ++i) {
      const std::string part = DownloadUtil::GetTmpPath(localPath, i);
      std::ifstream in(part, std::ios::binary);
      if (!in) throw engine::IoError("Cannot read " + part);
      CopyInPieces(in, part, out, piece, cancel);
    }
    out.Commit();
  }
  for (int i = 0; i < ProcessorCount; ++i) std::filesystem::remove(DownloadUtil::GetTmpPath(localPath, i));
}

// Runs on the thread that did the join, so the callback is not called here: the file goes on the
// owner's finished list, which OnUpdate empties. Without a callback, or once the queues are gone,
// the End state is the only sign.
void DownloadFile::Complete() {
  state = StateType::End;
  engine::Log::Info("DownloadFile Complete {0}", ToString());
  if (!completeCallback) return;
  if (auto queues = owner_.lock()) {
    std::lock_guard lock(queues->loadedFileMutex);
    queues->loadedFileList.push_back(shared_from_this());
  }
}

void DownloadFile::AddLoadedSize(std::int64_t bytes) {
  std::lock_guard lock(mutex_);
  loadedSize_ += bytes;
}

// Held weakly because the queues hold files by shared pointer; a strong pointer back would form a
// cycle.
void DownloadFile::AttachTo(std::weak_ptr<HttpDownloadQueues> queues) {
  std::lock_guard lock(mutex_);
  owner_ = std::move(queues);
}

std::int64_t DownloadFile::Size() const {
  std::lock_guard lock(mutex_);
  return size_;
}

// A size above 0 set before queuing makes the size worker skip the length query.
void DownloadFile::SetSize(std::int64_t size) {
  std::lock_guard lock(mutex_);
  size_ = size;
}

std::int64_t DownloadFile::LoadedSize() const {
  std::lock_guard lock(mutex_);
  return loadedSize_;
}

// Returns a copy of the list, so callers can walk it unlocked while Cut replaces the original; the
// blocks themselves are shared.
std::vector<std::shared_ptr<HttpDownloadFileBlock>> DownloadFile::Blocks() const {
  std::lock_guard lock(mutex_);
  return blockList;
}

}  // namespace Dravon
