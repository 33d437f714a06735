#include "resources/download/transfer/multi_part_download.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "resources/download/contract/exceptions.h"

namespace Vellor::Downloader::Business::Download {
namespace {

using Contract::DownloadRange;
using Contract::Enums::DownloadState;
namespace Events = Contract::Events;
namespace Exceptions = Contract::Exceptions;

}  // namespace

MultiPartDownload::MultiPartDownload(std::string url_, std::int32_t bufferSize_, std::int32_t numberOfParts_,
                                     std::optional<std::int64_t> offset_,
                                     std::shared_ptr<Contract::IDownloadBuilder> downloadBuilder_,
                                     std::shared_ptr<Contract::IWebRequestBuilder> requestBuilder_,
                                     std::shared_ptr<Contract::IDownloadChecker> downloadChecker_,
                                     std::shared_ptr<SharedDownloadRanges> alreadyDownloadedRanges_)
    : AbstractDownload(std::move(url_), bufferSize_, offset_, std::nullopt, std::move(requestBuilder_),
                       std::move(downloadChecker_)),
      numberOfParts(numberOfParts_),
      downloadBuilder(std::move(downloadBuilder_)),
      alreadyDownloadedRanges(alreadyDownloadedRanges_ ? std::move(alreadyDownloadedRanges_)
                                                       : std::make_shared<SharedDownloadRanges>()) {
  if (numberOfParts <= 0) throw engine::ArgumentError("numberOfParts <= 0");
  if (!downloadBuilder) throw engine::ArgumentError("downloadBuilder");
  engine::Http::RaiseConnectionLimit(numberOfParts);
}

std::vector<DownloadRange> MultiPartDownload::AlreadyDownloadedRanges() const {
  std::lock_guard lock(alreadyDownloadedRanges->mutex);
  return alreadyDownloadedRanges->ranges;
}

void MultiPartDownload::SetAlreadyDownloadedRanges(std::vector<DownloadRange> ranges) {
  std::lock_guard lock(alreadyDownloadedRanges->mutex);
  alreadyDownloadedRanges->ranges = std::move(ranges);
}

std::vector<DownloadRange> MultiPartDownload::ToDoRanges() const {
  std::lock_guard lock(monitor);
  return toDoRanges;
}

void MultiPartDownload::SetToDoRanges(std::vector<DownloadRange> ranges) {
  std::lock_guard lock(monitor);
  toDoRanges = std::move(ranges);
}

void MultiPartDownload::OnStart() {
  if (!requestBuilder) throw Exceptions::InvalidOperationException("requestBuilder");
  if (!downloadChecker) throw Exceptions::InvalidOperationException("downloadChecker");
  Contract::DownloadCheckResult check = downloadChecker->CheckDownload(url, *requestBuilder);
  if (!check.Success) {
    std::string status = check.StatusCode ? std::to_string(*check.StatusCode) : "";
    throw Exceptions::DownloadCheckNotSuccessfulException(
        "Download check was not successful. HTTP status code: " + status, check.Exception, check);
  }
  if (!check.SupportsResume) throw Exceptions::ResumingNotSupportedException();
  // Without a length there is nothing to split.
  if (check.Size < 0) throw Exceptions::InvalidOperationException("The server gives no length for " + url);

  std::vector<DownloadRange> done = AlreadyDownloadedRanges();
  std::int64_t already =
      std::accumulate(done.begin(), done.end(), std::int64_t{0},
                      [](std::int64_t sum, const DownloadRange& r) { return sum + r.Length; });
  OnDownloadStarted(Events::DownloadStartedEventArgs(this, check, already));

  std::vector<DownloadRange> first;
  {
    std::lock_guard lock(monitor);
    toDoRanges = {DownloadRange(0, check.Size)};
    for (const DownloadRange& doneRange : done) {
      std::vector<DownloadRange> next;
      for (const DownloadRange& todo : toDoRanges) {
        if (downloadRangeHelper.RangesCollide(todo, doneRange)) {
          auto rest = downloadRangeHelper.RangeDifference(todo, doneRange);
          next.insert(next.end(), rest.begin(), rest.end());
        } else {
          next.push_back(todo);
        }
      }
      toDoRanges = std::move(next);
    }
    // Empty ranges have no byte that could ever arrive for them.
    std::erase_if(toDoRanges, [](const DownloadRange& r) { return r.Length <= 0; });
    while (!toDoRanges.empty() && toDoRanges.size() < static_cast<std::size_t>(numberOfParts)) {
      auto largest = std::max_element(
          toDoRanges.begin(), toDoRanges.end(),
          [](const DownloadRange& a, const DownloadRange& b) { return a.Length < b.Length; });
      if (largest->Length < 2) break;
      DownloadRange range = *largest;
      toDoRanges.erase(largest);
      std::int64_t half = range.Length / 2;
      toDoRanges.emplace_back(range.Start, half);
      toDoRanges.emplace_back(range.Start + half, range.Length - half);
    }
    first.assign(toDoRanges.begin(),
                 toDoRanges.begin() +
                     std::min<std::size_t>(toDoRanges.size(), static_cast<std::size_t>(numberOfParts)));
  }
  // Parts may run their whole pass inside their Start, so each planned range is checked again first.
  for (const DownloadRange& range : first) {
    {
      std::lock_guard lock(monitor);
      if (stopping || ended) return;
      if (std::find(toDoRanges.begin(), toDoRanges.end(), range) == toDoRanges.end() ||
          CollidesWithPart(range)) {
        continue;
      }
    }
    StartPart(range);
  }
  StartNextRange();
}

void MultiPartDownload::StartPart(const DownloadRange& range) {
  std::shared_ptr<Contract::IDownload> part =
      downloadBuilder->Build(url, bufferSize, range.Start, range.Length);
  std::weak_ptr<MultiPartDownload> weak = std::static_pointer_cast<MultiPartDownload>(shared_from_this());
  part->DataReceived().Subscribe([weak](const Events::DownloadDataReceivedEventArgs& a) {
    if (auto self = weak.lock()) self->OnPartDataReceived(a);
  });
  part->DownloadCancelled().Subscribe([weak](const Events::DownloadCancelledEventArgs& a) {
    if (auto self = weak.lock()) self->OnPartCancelled(a);
  });
  part->DownloadCompleted().Subscribe([weak](const Events::DownloadEventArgs& a) {
    if (auto self = weak.lock()) self->OnPartCompleted(a);
  });
  {
    // Registered before it starts: a part may end inside its own Start.
    std::lock_guard lock(monitor);
    downloads[part.get()] = {part, range};
  }
  part->Start();
}

bool MultiPartDownload::CollidesWithPart(const DownloadRange& range) const {
  for (const auto& [raw, entry] : downloads) {
    if (downloadRangeHelper.RangesCollide(range, entry.second)) return true;
  }
  return false;
}

void MultiPartDownload::OnPartDataReceived(const Events::DownloadDataReceivedEventArgs& args) {
  {
    std::lock_guard lock(monitor);
    DownloadRange piece(args.Offset, args.Count);
    std::vector<std::size_t> hits;
    for (std::size_t i = 0; i < toDoRanges.size(); ++i) {
      if (downloadRangeHelper.RangesCollide(toDoRanges[i], piece)) hits.push_back(i);
    }
    if (hits.size() != 1) {
      throw Exceptions::InvalidOperationException(
          fmt::format("A piece ({}, {}) of {} matches {} ranges still to do", piece.Start, piece.Length, url,
                      hits.size()));
    }
    DownloadRange todo = toDoRanges[hits[0]];
    toDoRanges.erase(toDoRanges.begin() + static_cast<std::ptrdiff_t>(hits[0]));
    auto rest = downloadRangeHelper.RangeDifference(todo, piece);
    toDoRanges.insert(toDoRanges.end(), rest.begin(), rest.end());

    std::lock_guard rangesLock(alreadyDownloadedRanges->mutex);
    auto& done = alreadyDownloadedRanges->ranges;
    auto before = std::find_if(done.begin(), done.end(),
                               [&](const DownloadRange& r) { return r.End() + 1 == piece.Start; });
    DownloadRange result = piece;
    if (before == done.end()) {
      done.push_back(piece);
    } else {
      before->Length += piece.Length;
      result = *before;
    }
    auto after = std::find_if(done.begin(), done.end(),
                              [&](const DownloadRange& r) { return r.Start == result.End() + 1; });
    if (after != done.end()) {
      const DownloadRange following = *after;
      DownloadRange merged(result.Start, result.Length + following.Length);
      std::erase_if(done, [&](const DownloadRange& r) { return r == result || r == following; });
      done.push_back(merged);
    }
  }
  OnDataReceived(Events::DownloadDataReceivedEventArgs(this, args.Data, args.Offset, args.Count));
}

void MultiPartDownload::OnPartCompleted(const Events::DownloadEventArgs& args) {
  {
    std::lock_guard lock(monitor);
    downloads.erase(args.Download);
  }
  StartNextRange();
}

void MultiPartDownload::OnPartCancelled(const Events::DownloadCancelledEventArgs& args) {
  {
    std::lock_guard lock(monitor);
    auto it = downloads.find(args.Download);
    if (it == downloads.end()) return;
    DownloadRange range = it->second.second;
    // Unregistered, so that what is left of its range can be asked for again, a bounded number of times.
    downloads.erase(it);
    lastPartError = args.Exception;
    for (const DownloadRange& todo : toDoRanges) {
      if (!downloadRangeHelper.RangesCollide(todo, range)) continue;
      if (++failuresByStart[todo.Start] > kMaxPartRetries) givenUp.insert(todo.Start);
    }
    engine::Log::Warning("{}: part from byte {} failed: {}", url, range.Start, args.Message());
  }
  StartNextRange();
}

void MultiPartDownload::StartNextRange() {
  std::optional<DownloadRange> next;
  {
    std::lock_guard lock(monitor);
    if (stopping || ended) return;
    for (const DownloadRange& todo : toDoRanges) {
      if (!givenUp.contains(todo.Start) && !CollidesWithPart(todo)) {
        next = todo;
        break;
      }
    }
  }
  if (next) StartPart(*next);

  bool complete = false;
  std::exception_ptr failure;
  {
    std::lock_guard lock(monitor);
    if (stopping || ended || !downloads.empty()) return;
    // A range may still be startable after the part above ended inside its Start.
    bool startable = std::any_of(toDoRanges.begin(), toDoRanges.end(),
                                 [&](const DownloadRange& todo) { return !givenUp.contains(todo.Start); });
    if (!startable) {
      ended = true;
      if (toDoRanges.empty()) {
        state = DownloadState::Finished;
        complete = true;
      } else {
        state = DownloadState::Cancelled;
        failure = lastPartError
                      ? lastPartError
                      : std::make_exception_ptr(Exceptions::InvalidOperationException("Parts failed"));
      }
    }
  }
  if (!complete && !failure) {
    StartNextRange();
    return;
  }
  if (complete) {
    OnDownloadCompleted(Events::DownloadEventArgs(this));
  } else {
    OnDownloadCancelled(Events::DownloadCancelledEventArgs(this, failure));
  }
}

void MultiPartDownload::OnStop() {
  std::vector<std::shared_ptr<Contract::IDownload>> parts;
  {
    std::lock_guard lock(monitor);
    for (auto& [raw, entry] : downloads) parts.push_back(entry.first);
  }
  for (auto& part : parts) {
    part->DetachAllHandlers();
    part->Stop();
  }
  std::lock_guard lock(monitor);
  state = DownloadState::Stopped;
}

}  // namespace Vellor::Downloader::Business::Download
