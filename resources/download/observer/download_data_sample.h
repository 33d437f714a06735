#pragma once
// One received piece: when it came and how many bytes it had.

#include <chrono>
#include <cstdint>
#include <functional>

namespace Vellor::Downloader::Business::Observer {

struct DownloadDataSample {
  DownloadDataSample() = default;
  DownloadDataSample(std::chrono::system_clock::time_point timestamp, std::int32_t count)
      : Timestamp(timestamp), Count(count) {}

  std::chrono::system_clock::time_point Timestamp;  // UTC
  std::int32_t Count = 0;
};

// The clock the observers read (the system clock by default; tests step their own).
using DownloadClock = std::function<std::chrono::system_clock::time_point()>;

inline DownloadClock SystemDownloadClock() {
  return [] { return std::chrono::system_clock::now(); };
}

}  // namespace Vellor::Downloader::Business::Observer
