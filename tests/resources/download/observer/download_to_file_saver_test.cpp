#include "resources/download/observer/download_to_file_saver.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/log/error.h"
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
  download->RaiseStarted(12, 3);
  download->RaiseData(3, "abc");
  download->RaiseData(6, "def");
  EXPECT_EQ(failures, 0) << "gathered, not written yet";
  saver->Flush();
  EXPECT_EQ(failures, 1);
  EXPECT_NE(message.find("/dev/full"), std::string::npos) << message;
  // Once a write failed, every piece is written at once, so each failure is told with its piece.
  download->RaiseData(9, "ghi");
  download->RaiseData(12, "jkl");
  EXPECT_EQ(failures, 3);

  zr5::test::TempFolder folder;
  int openFailures = 0;
  auto nowhere = std::make_shared<DownloadToFileSaver>((folder.Path() / "missing/dir/a.tmp").string(),
                                                       [&](std::exception_ptr) { ++openFailures; });
  nowhere->Attach(download);
  download->RaiseData(0, "x");
  download->RaiseData(1, "y");
  EXPECT_EQ(openFailures, 2);
}

// Small pieces are gathered and written together: the file holds only received bytes at every moment, and
// all of them once the download has ended, whatever the order of the pieces.
TEST(DownloadToFileSaver, PiecesAreGatheredAndWrittenByCompletionStopAndFlush) {
  zr5::test::TempFolder folder;
  auto file = folder.Write("a.tmp", "0123");
  auto saver = std::make_shared<DownloadToFileSaver>(file);
  auto download = std::make_shared<test::ManualDownload>();
  saver->Attach(download);
  download->RaiseStarted(20, 4);
  download->RaiseData(4, "abcd");
  download->RaiseData(8, "efgh");
  EXPECT_EQ(ReadFile(file), "0123") << "gathered";
  saver->Flush();
  EXPECT_EQ(ReadFile(file), "0123abcdefgh");
  // A piece that does not follow the gathered ones sends them first.
  download->RaiseData(12, "ij");
  download->RaiseData(16, "mn");
  EXPECT_EQ(ReadFile(file).substr(0, 14), std::string("0123abcdefghij"));
  // Pieces larger than the buffer go straight to the file.
  const std::string large(DownloadToFileSaver::BufferSize + 5, 'L');
  download->RaiseData(18, large);
  download->Stop();
  const std::string all = ReadFile(file);
  EXPECT_EQ(all.substr(0, 14), "0123abcdefghij");
  EXPECT_EQ(all.substr(16, 2), "mn");
  EXPECT_EQ(all.substr(18), large);

  // A download that starts over from the first byte: what was gathered goes first, then the file is cut.
  auto again = std::make_shared<test::ManualDownload>();
  auto fresh = std::make_shared<DownloadToFileSaver>(file);
  fresh->Attach(again);
  again->RaiseStarted(6, 2);
  again->RaiseData(2, "xy");
  again->RaiseStarted(6, 0);
  again->RaiseData(0, "uvw");
  again->RaiseCompleted();
  EXPECT_EQ(ReadFile(file), "uvw");
}

TEST(DownloadToFileSaver, ConstructorsCheckTheName) {
  EXPECT_THROW(DownloadToFileSaver("", nullptr), engine::ArgumentError);
  EXPECT_THROW(DownloadToFileSaver(std::filesystem::path()), engine::ArgumentError);
}

}  // namespace
}  // namespace Vellor::Downloader::Business::Observer
