/*
 * Checks the background download of pack files against a local content server: how list lines are
 * parsed, how the lists are built, and how a pass fetches, unwraps, verifies and reports. The pass
 * tests put a served file and its list line in place, start the pass, then step the engine until a
 * flag, a list or a callback shows the result. The digest of a stored file is recorded in
 * CustomPrefs under its name plus _md5, and tests both plant such records and read them back.
 */
#include "startup/pack_download.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/error.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/device.h"
#include "engine/thread/work_item_pool.h"
#include "foundation/config/user_config.h"
#include "foundation/paths/util.h"
#include "foundation/services/recording_notices.h"
#include "resources/update/custom_prefs.h"
#include "resources/update/update_test_support.h"
#include "resources/update/zstd_test_support.h"
#include "support/update_package.h"

namespace Brimwick {
namespace {

using Quillmore::MessageBox::DialogResult;
using zr5::test::Md5;
using zr5::test::StepUntil;

// Has no behaviour of its own; the download is built on a component, and the list-reading routine
// is started on it.
class PackHost : public engine::Component {
  ZR5_TYPE(PackHost, engine::Component, "Test.PackHost")
};

// A pack download hosted by a plain component, fetching from a content server on 127.0.0.1.
class PackDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // CustomPrefs is set up before the download exists, because digest records are read and
    // written there.
    CustomPrefs::Init();
    Config::User_Config::web_url = content.Server().Url("/content/Android");
    host = engine::SceneObject::Create("host")->AddComponent<PackHost>();
    pack = std::make_shared<BackgroundPackDownload>(*host);
    // The listeners write into the fixture's own vectors, which stay alive until after TearDown
    // has dropped the download.
    pack->AddDownloadPackProgressListener([this](double p) { progress.push_back(p); });
    pack->AddOnePackDownloadListener([this](const std::string& name) { downloaded.push_back(name); });
  }
  void TearDown() override {
    // The order matters: worker jobs get time to finish first, so that none is still writing to
    // the package folder, then the download goes while the host it was built on is alive, and the
    // engine reset comes last.
    engine::WorkItemPool::Shared()->WaitForIdle(std::chrono::seconds(20));
    pack.reset();
    engine::Engine::Reset();
  }
  // A pack file the server serves as `served` and the list describes by `stored` (the file as kept).
  void Pack(const std::string& name, const std::string& served, const std::string& stored, int order) {
    content.Put("/content/Android/" + name, served);
    // Digest and size describe the file as kept, not as sent, because a compressed file is checked
    // after unwrapping. For pack/plain.txt, kept as "plain bytes", the line carries size 11 and
    // order:1.
    pack->needDownloadPackFiles.Add(PackData::ParseData(name + "|" + Md5(stored) + "|" +
                                                        std::to_string(stored.size()) +
                                                        "|AssetType:1|order:" + std::to_string(order)));
    // Added by hand because the list is filled directly here and not read from a packaged list.
    pack->totalNeedDownloadSize += static_cast<std::int64_t>(stored.size());
  }
  int Gets(const std::string& name) {
    int n = 0;
    // The "?v=" closes the name in the match, so a longer name with the same beginning is not
    // counted.
    for (const auto& r : content.Server().Requests())
      if (r.method == "GET" && r.target.starts_with("/content/Android/" + name + "?v=")) ++n;
    return n;
  }

  zr5::test::UpdatePackage package;
  zr5::test::ContentServer content;
  zr5::test::RecordedNotices notices{{"BACKGROUND_DOWNLOADING_ERROR", "tip: background error"},
                                     {"DISK_FULL", "tip: disk full"},
                                     {"NO_WIFI_DOWNLOADING", "tip: no wifi"}};
  PackHost* host = nullptr;
  std::shared_ptr<BackgroundPackDownload> pack;
  std::vector<double> progress;
  std::vector<std::string> downloaded;
};

TEST(PackDataTest, ParsesTheFiveFieldsAndRefusesTheRest) {
  zr5::test::TempPackage package;
  // The label before the last colon is free and a trailing carriage return is dropped, so the last
  // field gives order 3.
  const PackData data =
      PackData::ParseData("pack/a.ab|" + std::string(32, 'a') + "|2048|AssetType:1|label:3\r");
  EXPECT_EQ(data.fileName, "pack/a.ab");
  EXPECT_EQ(data.fileSize, 2048);
  EXPECT_EQ(data.downloadOrder, 3);
  EXPECT_EQ(data.localFile, Util::DataPath() + "pack/a.ab");
  // Four fields, a size that is no number and a last field without a colon are each a FormatError.
  // A path that climbs out of the data folder is an ArgumentError instead.
  EXPECT_THROW(PackData::ParseData("a.ab|m|1|AssetType:1"), engine::FormatError);
  EXPECT_THROW(PackData::ParseData("a.ab|m|x|AssetType:1|o:1"), engine::FormatError);
  EXPECT_THROW(PackData::ParseData("a.ab|m|1|AssetType:1|o"), engine::FormatError);
  EXPECT_THROW(PackData::ParseData("../a.ab|m|1|AssetType:1|o:1"), engine::ArgumentError);
  // A negative size, 2147483648, which is one above the largest size allowed, and the largest
  // signed 64-bit value.
  for (const char* size : {"-5", "2147483648", "9223372036854775807"}) {
    EXPECT_THROW(PackData::ParseData(std::string("a.ab|m|") + size + "|AssetType:1|o:1"), engine::FormatError)
        << size;
  }
  EXPECT_EQ(BackgroundPackDownload::GetSizeString(1536), "1.50KB");
}

// Sizes the server lists are refused when negative or above the bound: they count nothing in the total
// (the update fails those lines), a pack line with one stays out of the pack list, and the total of the
// largest sizes allowed does not wrap.
TEST_F(PackDownloadTest, RefusedSizesCountNothingAndTheTotalDoesNotWrap) {
  std::vector<std::string> files = {"neg.txt|n|-5", "huge.txt|h|9223372036854775807", "over.txt|o|2147483648",
                                    "neg.ab|p|-5|AssetType:1|o:1", "ok.txt|k|7"};
  for (int i = 0; i < 3; ++i) files.push_back("big" + std::to_string(i) + ".txt|b|2147483647");
  // 7 + 3 * 2147483647 is 6442450948, which does not fit in 32 bits.
  EXPECT_EQ(pack->GetTotalDownloadSize(files), 7 + 3 * std::int64_t{2147483647});
  EXPECT_EQ(pack->needDownloadFiles.size(), files.size() - 1)
      << "all but the pack line are fetched or failed";
  EXPECT_FALSE(pack->needDownloadPackFiles.Contains("neg.ab"));
}

TEST_F(PackDownloadTest, ThePackagedListGivesTheTypeOneLinesInDownloadOrder) {
  package.Put("files.txt",
              "late.ab|l|3|AssetType:1|o:2\r\nfirst.txt|f|5|AssetType:0|o:0\nearly.ab|e|4|AssetType:12|o:1\n"
              "broken.ab|b|x|AssetType:1|o:1\nsame.ab|s|1|AssetType:1|o:1\nno type line\n");
  host->StartRoutine(pack->ReadPackageList());
  ASSERT_TRUE(StepUntil([&] { return pack->needDownloadPackFiles.Count() == 3; }, 0.01f));
  std::vector<std::string> names;
  for (const PackData& d : pack->needDownloadPackFiles.Items()) names.push_back(d.fileName);
  // "AssetType:12" is type 1: one character only. Equal orders keep their file order.
  EXPECT_EQ(names, (std::vector<std::string>{"early.ab", "same.ab", "late.ab"}));
  // late.ab (3), early.ab (4) and same.ab (1) make 8. first.txt is type 0, broken.ab has no
  // readable size and the last line has no type, so none of them counts.
  EXPECT_EQ(pack->totalNeedDownloadSize, 8);
}

TEST_F(PackDownloadTest, FileStatusesFollowTheTypeTheFileAndItsRecord) {
  package.PutData("present.txt", "present");
  const std::string present = (package.Data() / "present.txt").string();
  const std::string missing = (package.Data() / "missing.txt").string();
  struct Case {
    std::string file;
    std::string line;
    bool downloadAll;
    int status;
  };
  // Status 1 means the file is to be fetched now, 3 that a missing type 1 file is left to the pack
  // download, and 0 that nothing is to be done. With downloadAll set, the missing type 1 file
  // moves from 3 to 1. A file that is present but differs from its listed digest gives 1 even for
  // type 1.
  const std::vector<Case> cases = {
      {missing, "missing.txt|m|1", false, 1},
      {missing, "missing.txt|m|1|AssetType:1|o:1", false, 3},
      {missing, "missing.txt|m|1|AssetType:1|o:1", true, 1},
      {missing, "missing.txt|m|1|AssetType:3", false, 0},
      {present, "present.txt|" + Md5("present") + "|7|AssetType:3", false, 0},
      {present, "present.txt|" + Md5("present") + "|7\r", false, 0},
      {present, "present.txt|" + Md5("other") + "|7|AssetType:1|o:1", false, 1},
      // Six fields: type 0.
      {missing, "missing.txt|m|1|AssetType:1|o:1|x", false, 1},
  };
  for (const Case& c : cases) {
    pack->downloadAll = c.downloadAll;
    EXPECT_EQ(pack->GetFileStatus(c.file, c.line), c.status) << c.line;
  }
  // The present file's digest was computed once and recorded.
  EXPECT_EQ(CustomPrefs::GetString("present.txt_md5"), Md5("present"));
}

TEST_F(PackDownloadTest, TheDownloadListIsBuiltAnewAndKeepsThePackListInStep) {
  pack->needDownloadPackFiles.Add(PackData::ParseData("gone.ab|g|5|AssetType:1|o:1"));
  pack->needDownloadPackFiles.Add(PackData::ParseData("kept.ab|k|5|AssetType:1|o:1"));
  const std::vector<std::string> files = {"a.txt|x|10",
                                          "kept.ab|k2|6|AssetType:1|o:4",
                                          "p.ab|p|7|AssetType:1|o:2",
                                          "q.ab|q|8|AssetType:1",
                                          "n.txt|n|9|AssetType:3",
                                          "",
                                          "b.txt|y|xx"};
  // Run twice to show that the lists are replaced, not added to. Only a.txt counts, with its 10:
  // b.txt has an unreadable size and adds 0 but stays listed, the type 1 lines do not count here,
  // and n.txt is type 3.
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(pack->GetTotalDownloadSize(files), 10);
    EXPECT_EQ(pack->needDownloadFiles, (std::vector<std::string>{"a.txt|x|10", "b.txt|y|xx"}));
  }
  const PackFileList& packs = pack->needDownloadPackFiles;
  EXPECT_FALSE(packs.Contains("gone.ab"));
  ASSERT_TRUE(packs.Contains("kept.ab"));
  EXPECT_EQ(packs.Find("kept.ab")->md5, "k2");
  EXPECT_EQ(packs.Find("kept.ab")->downloadOrder, 4);
  EXPECT_TRUE(packs.Contains("p.ab"));
  // A pack line without its order field cannot be listed.
  EXPECT_FALSE(packs.Contains("q.ab"));
}

TEST_F(PackDownloadTest, APassFetchesPlainAndCompressedPackFilesAndVerifiesThem) {
  package.PutData("present.txt", "here");
  // The matching record lets the pass take the file as already in place, so no request for it is
  // expected below.
  CustomPrefs::SetString("present.txt_md5", Md5("here"));
  Pack("present.txt", "here", "here", 0);
  Pack("pack/plain.txt", "plain bytes", "plain bytes", 1);
  const std::string unwrapped = zr5::test::Prose(5000);
  Pack("pack/model.ab", zr5::test::ZstdCompress(unwrapped), unwrapped, 2);
  EXPECT_DOUBLE_EQ(pack->GetDownloadPackProgress(), 0);
  pack->StartPackPass();
  ASSERT_TRUE(StepUntil([&] { return pack->finishedBackgroundDownloading; }, 0.25f));
  // Waited for separately, because unwrapping model.ab may still be under way when the fetching is
  // marked finished.
  ASSERT_TRUE(StepUntil([&] { return !progress.empty() && progress.back() == 1; }, 0.25f));

  EXPECT_EQ(package.DataText("pack/plain.txt"), "plain bytes");
  EXPECT_EQ(package.DataText("pack/model.ab"), unwrapped);
  EXPECT_EQ(CustomPrefs::GetString("pack/model.ab_md5"), Md5(unwrapped));
  // Names are reported without folder and extension, and present.txt, which was not fetched, is
  // not reported.
  EXPECT_EQ(downloaded, (std::vector<std::string>{"plain", "model"}));
  EXPECT_EQ(Gets("present.txt"), 0);
  EXPECT_FALSE(pack->IsDownloadError());
  EXPECT_DOUBLE_EQ(pack->GetDownloadPackProgress(), 1);
  EXPECT_EQ(pack->curDownloadedSize, pack->totalNeedDownloadSize);
  EXPECT_FLOAT_EQ(pack->GetExtractingPercent(), 1);
  EXPECT_TRUE(notices.Shown().empty());
  // A second pass does not start while the first one's mark stands.
  pack->StartPackPass();
  for (int i = 0; i < 10; ++i) engine::Engine::Get().Step(0.25f);
  EXPECT_EQ(Gets("pack/plain.txt"), 1);
}

TEST_F(PackDownloadTest, AFileThatNeverVerifiesEndsAfterFourPassesWithTheErrorFlag) {
  Pack("pack/good.txt", "good", "good", 0);
  content.Put("/content/Android/pack/bad.txt", "not what the list says");
  pack->needDownloadPackFiles.Add(
      PackData::ParseData("pack/bad.txt|" + Md5("expected") + "|8|AssetType:1|order:0"));
  pack->StartPackPass();
  ASSERT_TRUE(StepUntil([&] { return pack->finishedBackgroundDownloading; }, 0.25f));
  // A new pass fetches only what failed: four requests for bad.txt, one for good.txt. The first
  // three failures each start another pass, hence the three reports of 0 below; the fourth ends
  // with the error flag.
  EXPECT_EQ(Gets("pack/bad.txt"), 4);
  EXPECT_EQ(Gets("pack/good.txt"), 1);
  EXPECT_TRUE(pack->IsDownloadError());
  EXPECT_FALSE(package.HasData("pack/bad.txt"));
  EXPECT_EQ(package.DataText("pack/good.txt"), "good");
  // Each failed check reported the progress anew from 0.
  EXPECT_EQ(std::count(progress.begin(), progress.end(), 0.0), 3);
}

// A compressed pack file that unwraps to other bytes than listed never takes the place of the bundle
// there, which the bundle manager may have open: it stays byte-exact until the completion check.
TEST_F(PackDownloadTest, ABadCompressedPackFileLeavesTheOldBundleByteExact) {
  const std::string listed = zr5::test::Prose(4000);
  package.PutData("pack/model.ab", "the old bundle");
  // The served file unwraps without error, but to Prose(4001) where Prose(4000) is listed, so it
  // takes the comparison with the list to refuse it.
  Pack("pack/model.ab", zr5::test::ZstdCompress(zr5::test::Prose(4001)), listed, 0);
  pack->StartPackPass();
  bool alwaysOld = true;
  ASSERT_TRUE(StepUntil(
      [&] {
        if (package.HasData("pack/model.ab"))
          alwaysOld = alwaysOld && package.DataText("pack/model.ab") == "the old bundle";
        // An empty extractFiles alone also holds before the download has arrived; the count of 1
        // shows that the unwrap job was really queued.
        return pack->totalExtractCount == 1 && pack->extractFiles.empty();
      },
      0.01f));
  EXPECT_TRUE(alwaysOld);
  EXPECT_EQ(package.DataText("pack/model.ab"), "the old bundle");
  EXPECT_FALSE(package.HasData("pack/model.ab.new"));
  EXPECT_NE(CustomPrefs::GetString("pack/model.ab_md5"), Md5(zr5::test::Prose(4001)));
  EXPECT_TRUE(downloaded.empty());
}

// Only a full device is told to the player, by the error code the unwrap job reports.
TEST_F(PackDownloadTest, AFullDeviceWhileStoringACompressedPackFileIsToldThePlayer) {
  const std::string unwrapped = zr5::test::Prose(3000);
  Pack("pack/model.ab", zr5::test::ZstdCompress(unwrapped), unwrapped, 0);
  // The worker's write is the next whole-file replace of the run.
  engine::InjectWriteFailure(ENOSPC);
  pack->StartPackPass();
  ASSERT_TRUE(StepUntil([&] { return !notices.Shown().empty(); }, 0.25f));
  // Taken back so that later writes do not meet the injected error.
  engine::InjectWriteFailure(0);
  const Notice& notice = notices.Shown()[0];
  EXPECT_EQ(notice.code, NoticeCode::BackgroundDownloadError);
  EXPECT_EQ(notice.text, "tip: background error，tip: disk full");
  EXPECT_EQ(notice.cause, std::make_error_code(std::errc::no_space_on_device));
  EXPECT_FALSE(notice.onAnswer);
  EXPECT_FALSE(package.HasData("pack/model.ab"));
}

TEST_F(PackDownloadTest, ResumingOffWifiAsksAndTheAnswerReachesTheScriptsCallbacks) {
  // Device facts are shared by the whole process, so the last line of the test sets the
  // reachability to the local network again.
  engine::Device::Facts().networkReachability = engine::Reachability::Carrier;
  int yes = 0, no = 0;
  pack->MessageBoxYes = [&] { ++yes; };
  pack->MessageBoxNo = [&] { ++no; };
  EXPECT_TRUE(pack->IsStopped()) << "off Wi-Fi without consent";
  pack->setPauseDownloading(true);
  EXPECT_TRUE(notices.Shown().empty()) << "pausing asks nothing";
  pack->setPauseDownloading(false);
  EXPECT_FALSE(pack->pauseDownloading()) << "the value is taken at once";
  ASSERT_EQ(notices.Shown().size(), 1u);
  EXPECT_EQ(notices.Shown()[0].code, NoticeCode::NoWifiDownloading);
  EXPECT_EQ(notices.Shown()[0].text, "tip: no wifi");
  EXPECT_EQ(notices.Shown()[0].buttons, Quillmore::MessageBox::MessageBoxButtons::YesNo);
  EXPECT_TRUE(notices.Answer(0, DialogResult::Yes));
  EXPECT_EQ(yes, 1);
  EXPECT_FALSE(pack->IsStopped());
  pack->setPauseDownloading(true);
  EXPECT_TRUE(pack->IsStopped());
  // Resuming off Wi-Fi asks anew, so this is notice 1. A No withdraws the consent given before:
  // IsStopped turns true though nothing is paused.
  pack->setPauseDownloading(false);
  EXPECT_TRUE(notices.Answer(1, DialogResult::No));
  EXPECT_EQ(no, 1);
  EXPECT_TRUE(pack->IsStopped());
  // An answer after the download is gone does nothing.
  pack->setPauseDownloading(false);
  // The third question is still open when the download goes. The notice must neither keep it alive
  // nor touch it afterwards: the answer is taken, but yes stays 1.
  pack.reset();
  EXPECT_TRUE(notices.Answer(2, DialogResult::Yes));
  EXPECT_EQ(yes, 1);
  engine::Device::Facts().networkReachability = engine::Reachability::LocalAreaNetwork;
}

}  // namespace
}  // namespace Brimwick
