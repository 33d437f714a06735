#include "resources/update/http_download_file_block.h"

#include <fmt/format.h>

#include <fstream>
#include <vector>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "foundation/util.h"
#include "resources/update/download_file.h"
#include "resources/update/http_download.h"

namespace Dravon {

HttpDownloadFileBlock::HttpDownloadFileBlock(std::weak_ptr<DownloadFile> downloadFile_, std::string tmpPath_,
                                             std::int64_t begin_, std::int64_t end_, std::int64_t loadedSize_)
    : downloadFile(std::move(downloadFile_)),
      tmpPath(std::move(tmpPath_)),
      begin(begin_),
      end(end_),
      loadedSize(loadedSize_) {}

void HttpDownloadFileBlock::Load(const std::atomic<bool>& exit) {
  _isComplete = false;
  std::shared_ptr<DownloadFile> file = downloadFile.lock();
  if (!file) return;
  if (!IsComplete()) {
    engine::Log::Info("HttpDownloadFileBlock Load downloadFile.state={0}", Dravon::ToString(file->State()));
    file->SetState(StateType::Loading);
    auto request = Brimwick::Util::MakeWebRequest(file->url);
    if (!request) throw engine::ArgumentError(fmt::format("Not an HTTP address: {}", file->url));
    const bool ranged = end > 0;
    const std::int64_t from = begin + loadedSize;
    if (ranged) {
      request->SetRange(from, end);
      // A server that sends more than the range asked for must not run past it into the next part.
      request->SetMaxBodyBytes(end - from + 1);
    }
    {
      std::lock_guard lock(mutex_);
      request_ = request;
      if (exit) request->Abort();
    }
    struct Forget {
      HttpDownloadFileBlock& block;
      ~Forget() {
        std::lock_guard lock(block.mutex_);
        block.request_.reset();
      }
    } forget{*this};

    auto response = request->GetResponse();
    if (ranged && response->StatusCode() != 206) {
      // A whole file written into a part file would corrupt the join.
      throw engine::HttpError(engine::HttpErrorKind::ProtocolError,
                              fmt::format("The server answered the range {}-{} of {} with status {}", from,
                                          end, file->url, response->StatusCode()));
    }
    // Unbuffered: every piece counted is in the part file, so an interrupted run continues from its length.
    std::ofstream out;
    out.rdbuf()->pubsetbuf(nullptr, 0);
    out.open(tmpPath, std::ios::binary | (loadedSize > 0 ? std::ios::app : std::ios::trunc));
    if (!out) throw engine::IoError("Cannot open " + tmpPath);
    std::vector<std::uint8_t> piece(2048);
    while (std::size_t n = response->Read(piece)) {
      out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(n));
      if (!out) throw engine::IoError("Cannot write " + tmpPath);
      loadedSize += static_cast<std::int64_t>(n);
      file->AddLoadedSize(static_cast<std::int64_t>(n));
    }
    out.close();
    if (!out) throw engine::IoError("Cannot write " + tmpPath);
    if (response->EndedEarly() || (ranged && begin + loadedSize <= end)) {
      throw engine::HttpError(
          engine::HttpErrorKind::ReceiveFailure,
          fmt::format("The range of {} ended at byte {} of {}", tmpPath, begin + loadedSize, end));
    }
    if (!ranged) file->SetSize(loadedSize);
  }
  _isComplete = true;
  file->OnLoadBlock();
}

void HttpDownloadFileBlock::Close() {
  std::lock_guard lock(mutex_);
  if (request_) request_->Abort();
}

float HttpDownloadFileBlock::progress() const {
  std::int64_t span = end - begin;
  if (span <= 0) return 0.0f;
  return static_cast<float>(static_cast<double>(loadedSize) / static_cast<double>(span));
}

bool HttpDownloadFileBlock::IsComplete() const {
  return _isComplete || (end > 0 && begin + loadedSize > end);
}

std::string HttpDownloadFileBlock::ToString() const {
  return fmt::format("[HttpDownloadFileBlock: IsComplete={0}, progress={1}, tmpPath={2}]",
                     IsComplete() ? "True" : "False", progress(), tmpPath);
}

}  // namespace Dravon
