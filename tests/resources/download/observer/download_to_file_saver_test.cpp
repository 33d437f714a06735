#include "resources/download/observer/download_to_file_saver.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/error.h"
#include "support/files.h"
#include "support/temp_package.h"
#include "tests/resources/download/download_test_support.h"

namespace Vellor::Downloader::Business::Observer {
namespace {

using zr5::test::ReadFile;

TEST(DownloadToFileSaver, WritesEachPieceAtItsOffsetAndKeepsTheBytesBefore) {
  zr5::test::TempFolder folder;
  auto file = folder.Write("a.tmp", "0123456789");
  auto saver = std::make_shared<DownloadToFileSaver>(file);
  auto download = std::make_shared<test::ManualDownload>();
  saver->Attach(download);
  download->RaiseStarted(14, 6);
  download->RaiseData(6, "abcd");
  download->RaiseData(10, "EFGH");
  download->RaiseCompleted();
  EXPECT_EQ(ReadFile(file), "012345abcdEFGH");
  // Closed by the completion; a later stop closes nothing twice.
  download->Stop();
  EXPECT_EQ(ReadFile(file), "012345abcdEFGH");
}

TEST(DownloadToFileSaver, ADownloadFromTheFirstByteWritesTheFileAnew) {
  zr5::test::TempFolder folder;
  auto file = folder.Write("a.tmp", "old content that is longer");
  auto saver = std::make_shared<DownloadToFileSaver>(file);
  auto download = std::make_shared<test::ManualDownload>();
  saver->Attach(download);
  download->RaiseStarted(3, 0);
  download->RaiseData(0, "new");
  download->RaiseCompleted();
  EXPECT_EQ(ReadFile(file), "new");
}

TEST(DownloadToFileSaver, EveryFailingWriteCallsTheHandlerAndReadingGoesOn) {
  int failures = 0;
  std::string message;
  auto saver = std::make_shared<DownloadToFileSaver>("/dev/full", [&](std::exception_ptr error) {
    ++failures;
    message = Contract::Events::ErrorMessage(error);
  });
  auto download = std::make_shared<test::ManualDownload>();
  saver->Attach(download);
  download->RaiseStarted(6, 3);
  download->RaiseData(3, "abc");
  download->RaiseData(6, "def");
  EXPECT_EQ(failures, 2);
  EXPECT_NE(message.find("/dev/full"), std::string::npos) << message;

  zr5::test::TempFolder folder;
  int openFailures = 0;
  auto nowhere = std::make_shared<DownloadToFileSaver>((folder.Path() / "missing/dir/a.tmp").string(),
                                                       [&](std::exception_ptr) { ++openFailures; });
  nowhere->Attach(download);
  download->RaiseData(0, "x");
  download->RaiseData(1, "y");
  EXPECT_EQ(openFailures, 2);
}

TEST(DownloadToFileSaver, ConstructorsCheckTheName) {
  EXPECT_THROW(DownloadToFileSaver("", nullptr), engine::ArgumentError);
  EXPECT_THROW(DownloadToFileSaver{std::filesystem::path()}, engine::ArgumentError);
}

}  // namespace
}  // namespace Vellor::Downloader::Business::Observer
