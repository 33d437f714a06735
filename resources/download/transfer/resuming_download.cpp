#include "resources/download/transfer/resuming_download.h"

#include <time.h>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "resources/download/contract/exceptions.h"

namespace Vellor::Downloader::Business::Download {
namespace {

using Contract::Enums::DownloadState;
using Contract::Enums::DownloadStopType;
namespace Events = Contract::Events;

// The steady clock at the resolution of the system's tick, read for every piece: a few nanoseconds where
// the precise clock costs tens, and a tick is nothing beside a heartbeat period. Both clocks count from the
// same origin, the coarse one at most a tick behind.
std::chrono::steady_clock::time_point CoarseNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(now.tv_sec) +
                                                                      std::chrono::nanoseconds(now.tv_nsec)));
}

std::optional<int> HttpStatusOf(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const engine::HttpError& e) {
    return e.StatusCode();
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace

ResumingDownload::ResumingDownload(std::string url_, std::int32_t bufferSize_,
                                   std::optional<std::int64_t> offset_,
                                   std::optional<std::int64_t> maxReadBytes_, std::int32_t timeForHeartbeat_,
                                   std::int32_t timeToRetry_, std::optional<std::int32_t> maxRetries_,
                                   std::shared_ptr<Contract::IDownloadBuilder> downloadBuilder_)
    : AbstractDownload(std::move(url_), bufferSize_, offset_, maxReadBytes_, nullptr, nullptr),
      timeForHeartbeat(timeForHeartbeat_),
      timeToRetry(timeToRetry_),
      maxRetries(maxRetries_),
      downloadBuilder(std::move(downloadBuilder_)) {
  if (timeForHeartbeat <= 0) throw engine::ArgumentError("timeForHeartbeat <= 0");
  if (timeToRetry <= 0) throw engine::ArgumentError("timeToRetry <= 0");
  if (!downloadBuilder) throw engine::ArgumentError("downloadBuilder");
}

void ResumingDownload::OnStart() {
  StartThread([this] { StartDownload(); }, "StartDownload");
  StartThread([this] { CheckHeartbeat(); }, "CheckHeartbeat");
}

void ResumingDownload::StartDownload() {
  std::lock_guard lock(monitor);
  currentOffset = offset.value_or(0);
  BuildDownload();
}

void ResumingDownload::BuildDownload() {
  std::lock_guard lock(monitor);
  if (DoStopIfNecessary()) return;
  std::optional<std::int64_t> remaining;
  if (maxReadBytes) remaining = *maxReadBytes - sumOfBytesRead;
  requestOffset = restartFromZero ? 0 : currentOffset;
  std::shared_ptr<Contract::IDownload> inner =
      downloadBuilder->Build(url, bufferSize, requestOffset, remaining);
  currentDownload = inner;

  std::weak_ptr<ResumingDownload> weak = std::static_pointer_cast<ResumingDownload>(shared_from_this());
  inner->DownloadStarted().Subscribe([weak](const Events::DownloadStartedEventArgs& a) {
    if (auto self = weak.lock()) self->OnInnerStarted(a);
  });
  inner->DownloadCancelled().Subscribe([weak](const Events::DownloadCancelledEventArgs& a) {
    if (auto self = weak.lock()) self->OnInnerCancelled(a);
  });
  inner->DownloadCompleted().Subscribe([weak](const Events::DownloadEventArgs& a) {
    if (auto self = weak.lock()) self->OnInnerCompleted(a);
  });
  inner->DataReceived().Subscribe([weak](const Events::DownloadDataReceivedEventArgs& a) {
    if (auto self = weak.lock()) self->OnInnerDataReceived(a);
  });
  StartThread([inner] { inner->Start(); }, "inner Start");
}

void ResumingDownload::SleepThenBuildDownload() {
  Pause(std::chrono::milliseconds(timeToRetry));
  BuildDownload();
}

void ResumingDownload::OnInnerStarted(const Events::DownloadStartedEventArgs& args) {
  bool raise = false;
  std::int64_t already = args.AlreadyDownloadedSize;
  {
    std::lock_guard lock(monitor);
    if (args.Download != currentDownload.get()) return;
    if (already < currentOffset) {
      // The server sent the file from an earlier byte than asked (a 200 with the whole body, or a start
      // over after a refused range): the file is written again from there, and the observers start over.
      engine::Log::Warning(
          "{}: the server sent the file from byte {} instead of {}; writing starts again there", url, already,
          currentOffset);
      sumOfBytesRead -= currentOffset - already;
      currentOffset = already;
      raise = true;
    } else if (!downloadStartedNotified) {
      raise = true;
    }
    downloadStartedNotified = true;
    restartFromZero = false;
  }
  if (raise) OnDownloadStarted(Events::DownloadStartedEventArgs(this, args.CheckResult, already));
}

void ResumingDownload::OnInnerDataReceived(const Events::DownloadDataReceivedEventArgs& args) {
  std::int64_t at = 0;
  {
    std::lock_guard lock(monitor);
    if (args.Download != currentDownload.get()) return;
    if (DoStopIfNecessary()) return;
    at = currentOffset;
    lastHeartbeat = CoarseNow();
    currentOffset += args.Count;
    sumOfBytesRead += args.Count;
  }
  OnDataReceived(Events::DownloadDataReceivedEventArgs(this, args.Data, at, args.Count));
}

void ResumingDownload::OnInnerCompleted(const Events::DownloadEventArgs& args) {
  {
    std::lock_guard lock(monitor);
    if (args.Download != currentDownload.get()) return;
    CloseDownload();
    state = DownloadState::Finished;
    stopping = true;
  }
  WakeSleepers();
  OnDownloadCompleted(Events::DownloadEventArgs(this));
}

void ResumingDownload::OnInnerCancelled(const Events::DownloadCancelledEventArgs& args) {
  std::lock_guard lock(monitor);
  if (args.Download != currentDownload.get()) return;
  if (HttpStatusOf(args.Exception) == 416 && requestOffset > 0) {
    // The server has nothing from that offset on: the partial file does not belong to the file it serves.
    engine::Log::Warning("{}: the server refused the range from byte {}; downloading the file again", url,
                         requestOffset);
    restartFromZero = true;
    currentDownload.reset();
    StartThread([this] { BuildDownload(); }, "BuildDownload");
    return;
  }
  engine::Log::Warning("{}: download from byte {} failed: {}", url, requestOffset, args.Message());
  CountRetryAndCancelIfMaxRetriesReached();
  if (currentDownload) {
    currentDownload.reset();
    StartThread([this] { SleepThenBuildDownload(); }, "SleepThenBuildDownload");
  }
}

void ResumingDownload::CheckHeartbeat() {
  const std::chrono::milliseconds period(timeForHeartbeat);
  for (;;) {
    Pause(period);
    std::lock_guard lock(monitor);
    if (DoStopIfNecessary()) return;
    auto now = std::chrono::steady_clock::now();
    if (lastHeartbeat == std::chrono::steady_clock::time_point::min() || now - lastHeartbeat > period) {
      CountRetryAndCancelIfMaxRetriesReached();
      if (currentDownload) {
        CloseDownload();
        StartThread([this] { BuildDownload(); }, "BuildDownload");
      }
    } else if (currentRetry > 0) {
      currentRetry = 0;
    }
  }
}

void ResumingDownload::CountRetryAndCancelIfMaxRetriesReached() {
  std::lock_guard lock(monitor);
  if (maxRetries && currentRetry >= *maxRetries) {
    state = DownloadState::Cancelled;
    // Stopped before the event: a subscriber (or a thread it wakes) that looks at the download finds it
    // in its final state.
    DoStop(DownloadStopType::WithoutNotification);
    try {
      OnDownloadCancelled(Events::DownloadCancelledEventArgs(
          this, std::make_exception_ptr(Contract::Exceptions::TooManyRetriesException(
                    "Too many retries, please check your network status"))));
    } catch (const std::exception& e) {
      engine::Log::Exception("{}: DownloadCancelled subscriber: {}", url, e.what());
    }
  }
  currentRetry += 1;
}

void ResumingDownload::CloseDownload() {
  std::lock_guard lock(monitor);
  if (!currentDownload) return;
  std::shared_ptr<Contract::IDownload> inner = std::move(currentDownload);
  currentDownload.reset();
  inner->DetachAllHandlers();
  inner->Stop();
}

bool ResumingDownload::DoStopIfNecessary() {
  std::lock_guard lock(monitor);
  if (stopping) {
    CloseDownload();
    state = DownloadState::Stopped;
  }
  return stopping;
}

void ResumingDownload::OnStop() {
  {
    std::lock_guard lock(monitor);
    stopping = true;
    DoStopIfNecessary();
  }
  WakeSleepers();
}

void ResumingDownload::Pause(std::chrono::milliseconds time) {
  std::unique_lock lock(sleepMutex);
  sleepWake.wait_for(lock, time, [&] { return ended; });
}

void ResumingDownload::WakeSleepers() {
  std::lock_guard lock(sleepMutex);
  ended = true;
  sleepWake.notify_all();
}

}  // namespace Vellor::Downloader::Business::Download
