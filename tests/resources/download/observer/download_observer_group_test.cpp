#include "resources/download/observer/download_observer_group.h"

#include <gtest/gtest.h>

#include "engine/log/error.h"
#include "resources/download/observer/download_progress_monitor.h"
#include "resources/download/observer/download_speed_monitor.h"
#include "resources/download/observer/download_to_file_saver.h"
#include "support/files.h"
#include "support/temp_package.h"
#include "tests/resources/download/download_test_support.h"

namespace Vellor::Downloader::Business::Observer {
namespace {

using zr5::test::ReadFile;

// Reads the saved file each time a piece comes, as a checker of the file would.
class FileReader : public AbstractDownloadObserver {
 public:
  explicit FileReader(std::filesystem::path file) : file_(std::move(file)) {}
  std::vector<std::string> seen;

 protected:
  void OnAttach(const std::shared_ptr<Contract::IDownload>& download) override { ListenToPieces(*download); }
  void OnPiece(const Contract::Events::DownloadDataReceivedEventArgs&) override {
    seen.push_back(ReadFile(file_));
  }
  bool ReadsFile() const override { return true; }

 private:
  std::filesystem::path file_;
};

using Members = std::vector<std::shared_ptr<AbstractDownloadObserver>>;

// One subscription carries the pieces to every member; a member that reads the file after the saver finds
// every byte received so far in it, though the saver gathers its writes.
TEST(DownloadObserverGroup, OnePassServesEveryMemberAndAReaderSeesEveryReceivedByte) {
  zr5::test::TempFolder folder;
  auto file = folder.Write("a.tmp", "0123");
  auto speed = std::make_shared<DownloadSpeedMonitor>(8);
  auto progress = std::make_shared<DownloadProgressMonitor>();
  auto saver = std::make_shared<DownloadToFileSaver>(file);
  auto reader = std::make_shared<FileReader>(file);
  auto group = std::make_shared<DownloadObserverGroup>(Members{speed, progress, saver, reader});
  auto download = std::make_shared<test::ManualDownload>();
  group->Attach(download);
  EXPECT_EQ(download->data.Count(), 1u);

  download->RaiseStarted(12, 4);
  download->RaiseData(4, "abcd");
  download->RaiseData(8, "efgh");
  EXPECT_EQ(progress->GetCurrentProgressInBytes(download.get()), 12);
  EXPECT_EQ(speed->SampleCount(), 2u);
  EXPECT_EQ(reader->seen, (std::vector<std::string>{"0123abcd", "0123abcdefgh"}));
  download->RaiseCompleted();
  EXPECT_EQ(ReadFile(file), "0123abcdefgh");

  // Without a reader behind it the saver gathers as before.
  auto alone = std::make_shared<DownloadToFileSaver>(file);
  auto quiet = std::make_shared<DownloadObserverGroup>(Members{alone});
  auto again = std::make_shared<test::ManualDownload>();
  quiet->Attach(again);
  again->RaiseStarted(16, 12);
  again->RaiseData(12, "ijkl");
  EXPECT_EQ(ReadFile(file), "0123abcdefgh");
  again->RaiseCompleted();
  EXPECT_EQ(ReadFile(file), "0123abcdefghijkl");
}

// The update takes the saver out and disposes of it when a download fails: no later piece of the group's
// pass may open the file again and write to it.
TEST(DownloadObserverGroup, AMemberDisposedOrDetachedOnItsOwnGetsNoFurtherPiece) {
  zr5::test::TempFolder folder;
  auto file = folder.Path() / "a.tmp";
  auto progress = std::make_shared<DownloadProgressMonitor>();
  auto saver = std::make_shared<DownloadToFileSaver>(file);
  auto group = std::make_shared<DownloadObserverGroup>(Members{saver, progress});
  auto download = std::make_shared<test::ManualDownload>();
  group->Attach(download);
  download->RaiseStarted(8, 0);
  download->RaiseData(0, "ab");
  saver->Dispose();
  EXPECT_EQ(ReadFile(file), "ab");
  download->RaiseData(2, "cd");
  download->RaiseCompleted();
  EXPECT_EQ(ReadFile(file), "ab");
  EXPECT_EQ(progress->GetCurrentProgressInBytes(download.get()), 8) << "the others go on";

  progress->Detach(download);
  download->RaiseData(4, "ef");
  EXPECT_EQ(progress->GetCurrentProgressInBytes(download.get()), 0);

  group->DetachAll();
  EXPECT_EQ(download->data.Count(), 0u);
  EXPECT_EQ(download->started.Count(), 0u);
}

TEST(DownloadObserverGroup, MembersJoinOneGroupBeforeTheyAreAttached) {
  EXPECT_THROW(DownloadObserverGroup(Members{nullptr}), engine::ArgumentError);
  auto attached = std::make_shared<DownloadProgressMonitor>();
  attached->Attach(std::make_shared<test::ManualDownload>());
  EXPECT_THROW(DownloadObserverGroup(Members{attached}), std::logic_error);
  auto member = std::make_shared<DownloadProgressMonitor>();
  DownloadObserverGroup first(Members{member});
  EXPECT_THROW(DownloadObserverGroup(Members{member}), std::logic_error);
}

}  // namespace
}  // namespace Vellor::Downloader::Business::Observer
