#pragma once
// Keeps the byte counts of the latest pieces of all attached downloads, with their times.

#include <deque>

#include "resources/download/observer/abstract_download_observer.h"
#include "resources/download/observer/download_data_sample.h"

namespace Vellor::Downloader::Business::Observer {

class DownloadSpeedMonitor : public AbstractDownloadObserver {
 public:
  // Fewer than 2 samples throws engine::ArgumentError "maxSampleCount < 2".
  explicit DownloadSpeedMonitor(std::int32_t maxSampleCount, DownloadClock clock = SystemDownloadClock());

  // The bytes of the kept samples divided by the time from the oldest sample to now, truncated; 0 with
  // fewer than 2 samples or when no time has passed.
  std::int32_t GetCurrentBytesPerSecond() const;
  std::size_t SampleCount() const;

 protected:
  void OnAttach(const std::shared_ptr<Contract::IDownload>& download) override;
  void OnPiece(const Contract::Events::DownloadDataReceivedEventArgs& args) override;

 private:
  const std::int32_t maxSampleCount;
  const DownloadClock clock;
  std::deque<DownloadDataSample> samples;  // oldest first
};

}  // namespace Vellor::Downloader::Business::Observer
