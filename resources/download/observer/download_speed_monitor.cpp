/*
 * Estimates one combined byte rate from a sliding window of timed pieces. New pieces enter at the
 * back of the queue and the oldest leaves once the limit is passed. The rate is worked out only
 * when asked for, against the clock at that moment.
 */
#include "resources/download/observer/download_speed_monitor.h"

#include "engine/log/error.h"

namespace Vellor::Downloader::Business::Observer {

DownloadSpeedMonitor::DownloadSpeedMonitor(std::int32_t maxSampleCount_, DownloadClock clock_)
    : maxSampleCount(maxSampleCount_), clock(std::move(clock_)) {
  if (maxSampleCount < 2) throw engine::ArgumentError("maxSampleCount < 2");
}

void DownloadSpeedMonitor::OnAttach(const std::shared_ptr<Contract::IDownload>& download) {
  ListenToPieces(*download);
}

void DownloadSpeedMonitor::OnPiece(const Contract::Events::DownloadDataReceivedEventArgs& args) {
  samples.emplace_back(clock(), args.Count);
  if (samples.size() > static_cast<std::size_t>(maxSampleCount)) samples.pop_front();
}

std::int32_t DownloadSpeedMonitor::GetCurrentBytesPerSecond() const {
  std::lock_guard lock(monitor);
  if (samples.size() < 2) return 0;
  std::uint32_t sum = 0;  // 32-bit, wrapping
  for (const auto& sample : samples) sum += static_cast<std::uint32_t>(sample.Count);
  // Ticks of 100 ns, 10,000,000 to the second. Measuring up to now lets the rate sink while no
  // piece arrives: pieces of 1000 and 3000 bytes, the older one 2 s ago, give 4000 bytes over
  // 20,000,000 ticks, about 2000 per second.
  auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
                   clock() - samples.front().Timestamp)
                   .count();
  if (ticks <= 0) return 0;
  double rate =
      static_cast<double>(static_cast<std::int32_t>(sum)) / static_cast<double>(ticks) * 10000.0 * 1000.0;
  return static_cast<std::int32_t>(rate);
}

std::size_t DownloadSpeedMonitor::SampleCount() const {
  std::lock_guard lock(monitor);
  return samples.size();
}

}  // namespace Vellor::Downloader::Business::Observer
