#pragma once
// Slows the attached downloads to a byte rate by sleeping on their reading threads after each piece.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "resources/download/contract/interfaces.h"
#include "resources/download/observer/download_data_sample.h"

namespace Vellor::Downloader::Business::Observer {

class DownloadThrottling : public Contract::IDownloadObserver,
                           public std::enable_shared_from_this<DownloadThrottling> {
 public:
  using Sleeper = std::function<void(std::chrono::milliseconds)>;

  // maxBytesPerSecond <= 0 throws engine::ArgumentError "maxBytesPerSecond <= 0", then maxSampleCount < 2
  // "sampleCount < 2". The clock and the sleeper default to the system's.
  DownloadThrottling(std::int32_t maxBytesPerSecond, std::int32_t maxSampleCount,
                     DownloadClock clock = SystemDownloadClock(), Sleeper sleeper = {});
  ~DownloadThrottling() override;

  // A missing download throws engine::ArgumentError "download".
  void Attach(std::shared_ptr<Contract::IDownload> download) override;
  void Detach(const std::shared_ptr<Contract::IDownload>& download) override;
  void DetachAll() override;
  void Dispose() override { DetachAll(); }

  // Records a piece of `count` bytes now and returns the milliseconds to wait before the next read.
  std::int32_t AddSampleAndComputeWait(std::int32_t count);
  double FloatingWaitingTimeInMilliseconds() const;

 private:
  void OnDataReceived(const Contract::Events::DownloadDataReceivedEventArgs& args);

  const std::int32_t maxBytesPerSecond;
  std::vector<std::shared_ptr<Contract::IDownload>> downloads;
  const std::int32_t maxSampleCount;
  std::deque<DownloadDataSample> samples;  // oldest first
  double floatingWaitingTimeInMilliseconds = 0;
  mutable std::recursive_mutex monitor;
  const DownloadClock clock;
  const Sleeper sleeper;
  std::multimap<Contract::IDownload*,
                Contract::Events::DownloadEvent<Contract::Events::DownloadDataReceivedEventArgs>::Token>
      tokens;
};

}  // namespace Vellor::Downloader::Business::Observer
