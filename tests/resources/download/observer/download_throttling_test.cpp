/*
 * Checks how DownloadThrottling slows a download by sleeping inside the data event when pieces
 * arrive faster than the byte limit allows. Clock and sleep are passed in as functions, so the
 * test sets the time and records the waits without really waiting.
 */
#include "resources/download/observer/download_throttling.h"

#include <gtest/gtest.h>

#include "engine/log/error.h"
#include "tests/resources/download/download_test_support.h"

namespace Vellor::Downloader::Business::Observer {
namespace {

using namespace std::chrono_literals;

TEST(DownloadThrottling, WaitsForTheDifferenceToTheExpectedInterval) {
  auto now = std::chrono::system_clock::time_point(1000s);
  std::vector<std::chrono::milliseconds> sleeps;
  auto throttle = std::make_shared<DownloadThrottling>(
      102400, 10, [&] { return now; }, [&](std::chrono::milliseconds t) { sleeps.push_back(t); });
  auto download = std::make_shared<test::ManualDownload>();
  throttle->Attach(download);
  const std::string piece(2048, 'x');
  download->RaiseData(0, piece);
  EXPECT_TRUE(sleeps.empty());  // one sample: no wait
  now += 10ms;
  // 2048 bytes at 102400 bytes per second should take 20 ms. Only 10 ms have passed since the
  // first piece, so the other 10 ms are slept.
  download->RaiseData(2048, piece);
  ASSERT_EQ(sleeps.size(), 1u);
  EXPECT_EQ(sleeps[0], 10ms);  // 20 ms expected, 10 ms seen
  // A single 10 ms wait gives 6.0, so this figure is smoothed and is not simply the last wait.
  EXPECT_DOUBLE_EQ(throttle->FloatingWaitingTimeInMilliseconds(), 6.0);

  throttle->Detach(download);
  now += 10ms;
  download->RaiseData(4096, piece);
  EXPECT_EQ(sleeps.size(), 1u);
}

TEST(DownloadThrottling, ConstructorAndAttachChecks) {
  EXPECT_THROW(DownloadThrottling(0, 10), engine::ArgumentError);
  EXPECT_THROW(DownloadThrottling(100, 1), engine::ArgumentError);
  // Two samples are the smallest window accepted, as an interval needs two ends.
  auto throttle = std::make_shared<DownloadThrottling>(100, 2);
  EXPECT_THROW(throttle->Attach(nullptr), engine::ArgumentError);
  auto a = std::make_shared<test::ManualDownload>();
  auto b = std::make_shared<test::ManualDownload>();
  throttle->Attach(a);
  throttle->Attach(b);
  throttle->DetachAll();
  EXPECT_EQ(a->data.Count() + b->data.Count(), 0u);
}

}  // namespace
}  // namespace Vellor::Downloader::Business::Observer
