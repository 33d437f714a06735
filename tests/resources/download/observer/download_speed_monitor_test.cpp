/*
 * Checks the transfer rate that DownloadSpeedMonitor computes from a bounded window of recent
 * pieces. The rate is the sum of the kept samples divided by the time from the oldest kept sample
 * to the moment of the query, so it falls while no data arrives. Fewer than two samples, or no
 * elapsed time, give 0.
 */
#include "resources/download/observer/download_speed_monitor.h"

#include <gtest/gtest.h>

#include "engine/log/error.h"
#include "tests/resources/download/download_test_support.h"

namespace Vellor::Downloader::Business::Observer {
namespace {

using namespace std::chrono_literals;

// Time that moves only when a test changes now. The returned function captures this, so the object
// must stay in place and outlive every monitor using it.
struct SteppedClock {
  std::chrono::system_clock::time_point now = std::chrono::system_clock::time_point(1000s);
  DownloadClock Clock() {
    return [this] { return now; };
  }
};

TEST(DownloadSpeedMonitor, RateOverTheKeptSamplesUpToNow) {
  SteppedClock time;
  auto monitor = std::make_shared<DownloadSpeedMonitor>(3, time.Clock());
  auto download = std::make_shared<test::ManualDownload>();
  monitor->Attach(download);
  EXPECT_EQ(monitor->GetCurrentBytesPerSecond(), 0);
  download->RaiseData(0, std::string(1000, 'x'));
  EXPECT_EQ(monitor->GetCurrentBytesPerSecond(), 0);  // one sample
  time.now += 500ms;
  download->RaiseData(1000, std::string(1000, 'x'));
  EXPECT_EQ(monitor->GetCurrentBytesPerSecond(), 4000);  // 2000 bytes in 0.5 s
  time.now += 500ms;
  EXPECT_EQ(monitor->GetCurrentBytesPerSecond(), 2000);  // the window reaches to the query
  download->RaiseData(2000, std::string(500, 'x'));
  // The window holds three samples, so the first 1000 bytes drop out: 1000 + 500 + 700 = 2200
  // bytes over the 0.5 s since the second sample.
  download->RaiseData(2500, std::string(700, 'x'));  // the oldest sample leaves
  EXPECT_EQ(monitor->SampleCount(), 3u);
  EXPECT_EQ(monitor->GetCurrentBytesPerSecond(), 4400);  // 2200 bytes since the second sample
  // No time since the oldest kept sample.
  auto still = std::make_shared<DownloadSpeedMonitor>(2, time.Clock());
  still->Attach(download);
  download->RaiseData(0, "ab");
  download->RaiseData(2, "cd");
  EXPECT_EQ(still->GetCurrentBytesPerSecond(), 0);
}

TEST(DownloadSpeedMonitor, KeepsTheLatestSamplesOnly) {
  auto monitor = std::make_shared<DownloadSpeedMonitor>(128);
  auto download = std::make_shared<test::ManualDownload>();
  monitor->Attach(download);
  for (int i = 0; i < 129; ++i) download->RaiseData(i, "x");
  EXPECT_EQ(monitor->SampleCount(), 128u);
  monitor->Detach(download);
  download->RaiseData(0, "x");
  EXPECT_EQ(monitor->SampleCount(), 128u);
  // The full window would hide one more sample, so the handler count is what proves the detach.
  EXPECT_EQ(download->data.Count(), 0u);
  EXPECT_THROW(DownloadSpeedMonitor(1), engine::ArgumentError);
  EXPECT_THROW(monitor->Attach(nullptr), engine::ArgumentError);
}

}  // namespace
}  // namespace Vellor::Downloader::Business::Observer
