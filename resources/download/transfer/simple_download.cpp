#include "resources/download/transfer/simple_download.h"

#include <fmt/format.h>

#include <charconv>
#include <vector>

#include "engine/net/http.h"
#include "resources/download/contract/exceptions.h"

namespace Vellor::Downloader::Business::Download {
namespace {

using Contract::Enums::DownloadState;
using Contract::Exceptions::InvalidOperationException;

// The first byte of a "Content-Range: bytes <first>-<last>/<size>" header, when it has that form.
std::optional<std::int64_t> ContentRangeStart(const engine::HttpResponse& response) {
  auto value = response.Header("Content-Range");
  if (!value || !value->starts_with("bytes ")) return std::nullopt;
  std::int64_t first = -1;
  const char* begin = value->data() + 6;
  auto [end, ec] = std::from_chars(begin, value->data() + value->size(), first);
  if (ec != std::errc() || end == begin || *end != '-') return std::nullopt;
  return first;
}

}  // namespace

void SimpleDownload::OnStart() {
  // Subscribers may drop the owner's reference while the pass runs.
  auto self = weak_from_this().lock();
  bool completed = false;
  try {
    if (!requestBuilder) throw InvalidOperationException("requestBuilder");
    if (!downloadChecker) throw InvalidOperationException("downloadChecker");
    auto request = requestBuilder->CreateRequest(url, offset);
    {
      std::lock_guard lock(monitor);
      activeRequest = request;
    }
    auto response = request->GetResponse();
    const int status = response->StatusCode();
    if (!(status == 200 || (status == 206 && offset))) {
      throw InvalidOperationException(
          fmt::format("Invalid HTTP status code: {}", engine::HttpStatusName(status)));
    }
    Contract::DownloadCheckResult check = downloadChecker->CheckDownload(*response);

    // Only a 206 answers for the offset; a 200 is the whole file, whatever the server announces, so its
    // bytes must be reported from 0 or they would land at the wrong place in the file.
    std::int64_t effectiveOffset = 0;
    if (status == 206) {
      effectiveOffset = offset.value_or(0);
      if (auto first = ContentRangeStart(*response); first && *first != effectiveOffset) {
        throw InvalidOperationException(
            fmt::format("The server answered the range from {} with bytes from {}", effectiveOffset, *first));
      }
    }
    check.Size += effectiveOffset;
    OnDownloadStarted(Contract::Events::DownloadStartedEventArgs(this, check, effectiveOffset));

    // The pieces are lent from the response's own buffer, up to bufferSize bytes each: no copy of each.
    const auto pieceSize = static_cast<std::size_t>(bufferSize);
    std::int64_t position = effectiveOffset;
    std::int64_t delivered = 0;
    for (;;) {
      if (stopping) {
        std::lock_guard lock(monitor);
        activeRequest.reset();
        state = DownloadState::Stopped;
        return;
      }
      const std::span<const std::uint8_t> piece = response->ReadSome(pieceSize);
      const std::size_t n = piece.size();
      if (n == 0) {
        if (position < check.Size)
          throw InvalidOperationException("Downloading is interrupted by unknown operations");
        break;
      }
      const auto count = static_cast<std::int64_t>(n);
      std::int64_t pass = count;
      if (maxReadBytes && delivered + count > *maxReadBytes) pass = *maxReadBytes - delivered;
      if (pass >= 1) {
        OnDataReceived(Contract::Events::DownloadDataReceivedEventArgs(this, piece, position,
                                                                       static_cast<std::int32_t>(pass)));
      }
      position += count;
      delivered += count;
      if (maxReadBytes && delivered >= *maxReadBytes) break;
    }
    std::lock_guard lock(monitor);
    activeRequest.reset();
    state = DownloadState::Finished;
    completed = true;
  } catch (...) {
    // The response is released by now, also on failure.
    std::exception_ptr error = std::current_exception();
    {
      std::lock_guard lock(monitor);
      activeRequest.reset();
      if (stopping) {
        // The stop aborted the request: the pass ends as stopped, with no event.
        state = DownloadState::Stopped;
        return;
      }
      state = DownloadState::Cancelled;
    }
    OnDownloadCancelled(Contract::Events::DownloadCancelledEventArgs(this, error));
    return;
  }
  // Outside the pass's error handling: a failing completion subscriber must not add a cancellation.
  if (completed) OnDownloadCompleted(Contract::Events::DownloadEventArgs(this));
}

void SimpleDownload::OnStop() {
  std::lock_guard lock(monitor);
  if (activeRequest) activeRequest->Abort();
}

}  // namespace Vellor::Downloader::Business::Download
