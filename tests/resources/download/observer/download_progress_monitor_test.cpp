/*
 * Raises download events by hand on a ManualDownload and checks the figures a
 * DownloadProgressMonitor derives from them. Progress begins at the offset given by the started
 * event, grows by the size of each piece and is divided by the announced total. Figures are looked
 * up by the raw download pointer and fall back to zero after a detach.
 */
#include "resources/download/observer/download_progress_monitor.h"

#include <gtest/gtest.h>

#include "tests/resources/download/download_test_support.h"

namespace Vellor::Downloader::Business::Observer {
namespace {

TEST(DownloadProgressMonitor, CountsFromTheResumeOffsetAndEndsAtExactlyOne) {
  auto monitor = std::make_shared<DownloadProgressMonitor>();
  auto download = std::make_shared<test::ManualDownload>();
  monitor->Attach(download);
  // Attached but not started: the queries answer zero instead of failing.
  EXPECT_EQ(monitor->GetCurrentProgressPercentage(download.get()), 0.0f);
  EXPECT_EQ(monitor->GetTotalFilesizeInBytes(download.get()), 0);
  download->RaiseStarted(3000, 1000);
  EXPECT_EQ(monitor->GetCurrentProgressInBytes(download.get()), 1000);
  download->RaiseData(1000, std::string(500, 'x'));
  EXPECT_EQ(monitor->GetCurrentProgressInBytes(download.get()), 1500);
  EXPECT_FLOAT_EQ(monitor->GetCurrentProgressPercentage(download.get()), 0.5f);
  EXPECT_EQ(monitor->GetTotalFilesizeInBytes(download.get()), 3000);
  // 1500 + 1499 = 2999 of 3000 bytes, so a plain division stays just below 1. The exact 1.0 has to
  // come from the completed event.
  download->RaiseData(1500, std::string(1499, 'x'));
  download->RaiseCompleted();
  EXPECT_EQ(monitor->GetCurrentProgressPercentage(download.get()), 1.0f);

  monitor->Detach(download);
  EXPECT_EQ(monitor->GetCurrentProgressPercentage(download.get()), 0.0f);
  EXPECT_EQ(monitor->GetCurrentProgressInBytes(download.get()), 0);
  EXPECT_EQ(monitor->GetTotalFilesizeInBytes(download.get()), 0);
}

TEST(DownloadProgressMonitor, UnknownOrEmptySizesGiveZero) {
  // Neither size can serve as a divisor: the total is reported as 0 and the percentage stays 0,
  // while the three received bytes still count.
  for (std::int64_t size : {0, -1}) {
    auto monitor = std::make_shared<DownloadProgressMonitor>();
    auto download = std::make_shared<test::ManualDownload>();
    monitor->Attach(download);
    download->RaiseStarted(size, 0);
    download->RaiseData(0, "abc");
    EXPECT_EQ(monitor->GetCurrentProgressPercentage(download.get()), 0.0f) << size;
    EXPECT_EQ(monitor->GetTotalFilesizeInBytes(download.get()), 0) << size;
    EXPECT_EQ(monitor->GetCurrentProgressInBytes(download.get()), 3) << size;
  }
}

TEST(DownloadProgressMonitor, AnAttachmentTwiceCountsTwiceAndADetachUndoesOne) {
  auto monitor = std::make_shared<DownloadProgressMonitor>();
  auto download = std::make_shared<test::ManualDownload>();
  monitor->Attach(download);
  monitor->Attach(download);
  EXPECT_EQ(download->data.Count(), 2u);
  monitor->Detach(download);
  EXPECT_EQ(download->data.Count(), 1u);
  monitor->DetachAll();
  EXPECT_EQ(download->data.Count(), 0u);
  EXPECT_EQ(download->started.Count(), 0u);
  EXPECT_EQ(download->completed.Count(), 0u);
}

TEST(DownloadProgressMonitor, AMonitorThatIsGoneIsNoLongerCalled) {
  auto download = std::make_shared<test::ManualDownload>();
  {
    auto monitor = std::make_shared<DownloadProgressMonitor>();
    monitor->Attach(download);
  }
  // The block held the only strong reference. Handlers owning the monitor would have kept it alive
  // and this count at 1.
  EXPECT_EQ(download->data.Count(), 0u);
  download->RaiseData(0, "x");
}

}  // namespace
}  // namespace Vellor::Downloader::Business::Observer
