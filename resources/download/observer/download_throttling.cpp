/*
 * Limits the combined rate of the attached downloads by delaying the thread that raises their data
 * events. A piece is added to one sample window shared by all downloads, a wait is computed from
 * that window under the lock, and the sleep follows after the lock is released. Attach and Detach
 * keep the download list and the subscription tokens in step, so a download attached twice has two
 * of each.
 */
#include "resources/download/observer/download_throttling.h"

#include <algorithm>
#include <thread>

#include "engine/log/error.h"

namespace Vellor::Downloader::Business::Observer {

DownloadThrottling::DownloadThrottling(std::int32_t maxBytesPerSecond_, std::int32_t maxSampleCount_,
                                       DownloadClock clock_, Sleeper sleeper_)
    : maxBytesPerSecond(maxBytesPerSecond_),
      maxSampleCount(maxSampleCount_),
      clock(std::move(clock_)),
      sleeper(sleeper_ ? std::move(sleeper_)
                       : Sleeper([](std::chrono::milliseconds t) { std::this_thread::sleep_for(t); })) {
  if (maxBytesPerSecond <= 0) throw engine::ArgumentError("maxBytesPerSecond <= 0");
  if (maxSampleCount < 2) throw engine::ArgumentError("sampleCount < 2");
}

DownloadThrottling::~DownloadThrottling() {
  // The list still owns the downloads here, so the raw pointers used as token keys are valid.
  for (const auto& download : downloads) {
    auto range = tokens.equal_range(download.get());
    for (auto it = range.first; it != range.second; ++it) download->DataReceived().Unsubscribe(it->second);
  }
}

void DownloadThrottling::Attach(std::shared_ptr<Contract::IDownload> download) {
  if (!download) throw engine::ArgumentError("download");
  std::weak_ptr<DownloadThrottling> weak = weak_from_this();
  if (weak.expired()) throw std::logic_error("download observers must be owned by a std::shared_ptr");
  // The handler holds only a weak pointer. The list owns the download, so a strong one would make
  // the two keep each other alive.
  auto token =
      download->DataReceived().Subscribe([weak](const Contract::Events::DownloadDataReceivedEventArgs& a) {
        if (auto self = weak.lock()) self->OnDataReceived(a);
      });
  std::lock_guard lock(monitor);
  // Must come before the move below, which leaves `download` empty.
  tokens.emplace(download.get(), token);
  downloads.push_back(std::move(download));
}

void DownloadThrottling::Detach(const std::shared_ptr<Contract::IDownload>& download) {
  if (!download) throw engine::ArgumentError("download");
  std::lock_guard lock(monitor);
  // The subscription added last for this download goes first, as the list entry does.
  auto range = tokens.equal_range(download.get());
  if (range.first != range.second) {
    // A multimap keeps entries with equal keys in insertion order, so the one before the end is
    // the newest.
    auto last = std::prev(range.second);
    download->DataReceived().Unsubscribe(last->second);
    tokens.erase(last);
  }
  auto it = std::find(downloads.begin(), downloads.end(), download);
  if (it != downloads.end()) downloads.erase(it);
}

void DownloadThrottling::DetachAll() {
  std::lock_guard lock(monitor);
  // Detach erases from `downloads`, which would invalidate a loop over the list itself. It also
  // takes the lock again, which the recursive mutex allows.
  auto copy = downloads;
  for (const auto& download : copy) Detach(download);
}

std::int32_t DownloadThrottling::AddSampleAndComputeWait(std::int32_t count) {
  std::lock_guard lock(monitor);
  samples.emplace_back(clock(), count);
  if (samples.size() > static_cast<std::size_t>(maxSampleCount)) samples.pop_front();
  if (samples.size() < 2) return 0;

  const double n = static_cast<double>(samples.size());
  double sumCount = 0;
  for (const auto& sample : samples) sumCount += sample.Count;
  const double averagePiece = sumCount / n;
  std::int64_t ticks = 0;  // 100 ns units, summed over consecutive pairs
  for (std::size_t i = 1; i < samples.size(); ++i) {
    ticks += std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
                 samples[i].Timestamp - samples[i - 1].Timestamp)
                 .count();
  }
  // n samples have n - 1 gaps between them; the early return above keeps this divisor at 1 or
  // more.
  const double meanInterval = static_cast<double>(ticks) / (n - 1) / 10000.0;
  const double expectedInterval = averagePiece / (maxBytesPerSecond / 1000.0);
  // At 1000 bytes per second, two pieces of 500 bytes 100 ms apart should be 500 ms apart, so the
  // first wait is 500 - 100 + 0 = 400 and the carried value becomes 0.6 * 400 = 240.
  const double waiting = expectedInterval - meanInterval + floatingWaitingTimeInMilliseconds;
  // The measured gaps include earlier sleeps. Once they match the expected gap, the wait equals
  // the carried value and holds there; without the carry it would drop to 0 and the rate would
  // climb again.
  floatingWaitingTimeInMilliseconds = 0.4 * floatingWaitingTimeInMilliseconds + 0.6 * waiting;
  // Negative when the pieces come slower than the limit asks for; OnDataReceived then does not
  // sleep.
  return static_cast<std::int32_t>(waiting);
}

double DownloadThrottling::FloatingWaitingTimeInMilliseconds() const {
  std::lock_guard lock(monitor);
  return floatingWaitingTimeInMilliseconds;
}

void DownloadThrottling::OnDataReceived(const Contract::Events::DownloadDataReceivedEventArgs& args) {
  std::int32_t wait = AddSampleAndComputeWait(args.Count);
  if (wait > 0) sleeper(std::chrono::milliseconds(wait));  // outside the lock, on the reading thread
}

}  // namespace Vellor::Downloader::Business::Observer
