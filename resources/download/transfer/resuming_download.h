#pragma once
// Fetches one file from a byte offset through a succession of inner downloads: when one fails or stalls,
// the next asks again from the first byte not yet passed on, a bounded number of times. A watchdog checks
// at a fixed period that bytes are still arriving.
//
// Work runs on the shared work-item pool: the watchdog holds one worker for the whole download, the inner
// pass the other; builds and retry waits are further items.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "resources/download/transfer/abstract_download.h"

namespace Vellor::Downloader::Business::Download {

class ResumingDownload : public AbstractDownload {
 public:
  // The base checks (no request builder, no checker), then: timeForHeartbeat <= 0 "timeForHeartbeat <= 0";
  // timeToRetry <= 0 "timeToRetry <= 0"; downloadBuilder missing "downloadBuilder".
  // timeForHeartbeat: watchdog period and the longest healthy time without bytes, in ms.
  // timeToRetry: wait after a failed inner download before the next one, in ms.
  // maxRetries: failures allowed in a row; none means no limit.
  ResumingDownload(std::string url, std::int32_t bufferSize, std::optional<std::int64_t> offset,
                   std::optional<std::int64_t> maxReadBytes, std::int32_t timeForHeartbeat,
                   std::int32_t timeToRetry, std::optional<std::int32_t> maxRetries,
                   std::shared_ptr<Contract::IDownloadBuilder> downloadBuilder);

 protected:
  // Queues the first build and the watchdog; returns at once.
  void OnStart() override;
  // Closes the inner download; the state becomes Stopped.
  void OnStop() override;

 private:
  void StartDownload();
  void BuildDownload();
  void SleepThenBuildDownload();
  void CheckHeartbeat();
  void OnInnerStarted(const Contract::Events::DownloadStartedEventArgs& args);
  void OnInnerDataReceived(const Contract::Events::DownloadDataReceivedEventArgs& args);
  void OnInnerCompleted(const Contract::Events::DownloadEventArgs& args);
  void OnInnerCancelled(const Contract::Events::DownloadCancelledEventArgs& args);
  void CountRetryAndCancelIfMaxRetriesReached();
  void CloseDownload();
  bool DoStopIfNecessary();
  // Waits `time` or until the download ends.
  void Pause(std::chrono::milliseconds time);
  void WakeSleepers();

  const std::int32_t timeForHeartbeat;
  const std::int32_t timeToRetry;
  const std::optional<std::int32_t> maxRetries;
  const std::shared_ptr<Contract::IDownloadBuilder> downloadBuilder;

  // Working fields, guarded by `monitor`.
  bool downloadStartedNotified = false;
  std::int64_t currentOffset = 0;  // position in the file of the next byte expected
  std::int64_t sumOfBytesRead = 0;
  std::shared_ptr<Contract::IDownload> currentDownload;
  std::chrono::steady_clock::time_point lastHeartbeat = std::chrono::steady_clock::time_point::min();
  std::int32_t currentRetry = 0;
  // The offset the current inner download asked from, and whether the next one starts the file over
  // (after the server refused the range with 416).
  std::int64_t requestOffset = 0;
  bool restartFromZero = false;

  std::mutex sleepMutex;
  std::condition_variable sleepWake;
  bool ended = false;  // guarded by sleepMutex
};

}  // namespace Vellor::Downloader::Business::Download
