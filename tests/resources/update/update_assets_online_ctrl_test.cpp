#include "resources/update/update_assets_online_ctrl.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/device.h"
#include "engine/thread/work_item_pool.h"
#include "foundation/config/user_config.h"
#include "foundation/services/recording_notices.h"
#include "resources/update/custom_prefs.h"
#include "support/update_package.h"
#include "tests/resources/update/held_writes.h"

namespace {

using zr5::test::Archive;
using zr5::test::Md5;
using zr5::test::StepUntil;

// The start-up driver as far as the extraction needs one.
class FakeHost : public Brimwick::IUpdateHost {
 public:
  void OnResourceInited() override { ++resourceInited; }
  void OnUpdateFailed(const std::string& errorMsg) override { failures.push_back(errorMsg); }
  void RetryUpdateOnTap() override {}
  std::int64_t GetTotalDownloadSize(const std::vector<std::string>&) override { return 0; }
  const std::vector<std::string>& NeedDownloadFiles() const override { return none; }
  void SetMd5(const std::string& name, const std::string& md5, bool) override {
    CustomPrefs::SetString(CustomPrefs::Md5Key(name), md5);
  }
  bool DownloadAll() const override { return downloadAll; }
  void SetDownloadAll(bool on) override { downloadAll = on; }
  std::int64_t PackVersion() const override { return packVersion; }
  void SetLocalVersion(std::int64_t version) override { localVersion = version; }
  bool InReview() const override { return review; }

  int resourceInited = 0;
  bool review = false;
  std::vector<std::string> failures;
  std::vector<std::string> none;
  bool downloadAll = false;
  std::int64_t packVersion = 100;
  std::int64_t localVersion = -1;
};

class RoutineHost : public engine::Component {
  ZR5_TYPE(RoutineHost, engine::Component, "Test.RoutineHost")
};

class ExtractionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    notices.Sink().tips = zr5::test::UpdateTipTable();
    UpdateAssetsOnlineCtrl::host.Install([this]() -> Brimwick::IUpdateHost* { return &host; });
    package.Put("config.txt", "[download]\nupdate_mode=0\n[appsetting]\nlocalization=EN\n");
  }
  void TearDown() override { engine::Engine::Reset(); }

  // Runs the extraction routine to its finish event.
  void Extract() {
    UpdateAssetsOnlineCtrl& ctrl = UpdateAssetsOnlineCtrl::Instance();
    ctrl.onExtractFinish.Add([this] { ++finished; });
    auto* runner = engine::SceneObject::Create("runner")->AddComponent<RoutineHost>();
    runner->StartRoutine(ctrl.OnExtractResources());
    ASSERT_TRUE(StepUntil([this] { return finished > 0; }, 1.0f / 30));
  }
  // Runs the extraction on a device that is full after `writes` writes.
  void ExtractOnADeviceFullAfter(int writes) {
    notices.Clear();
    finished = 0;
    engine::InjectWriteFailure(ENOSPC, writes);
    Extract();
    engine::InjectWriteFailure(0);
    UpdateAssetsOnlineCtrl::Instance().onExtractFinish.Clear();
  }
  // The disk-full notice shows; the next start, with space, extracts every file and marks it complete.
  void ExpectTheNoticeThenAWholeExtraction(const std::map<std::string, std::string>& expected) {
    ASSERT_TRUE(StepUntil([&] { return !notices.Shown().empty(); }));
    EXPECT_EQ(notices.Texts().front(), "tip: extract error：tip: disk full");
    EXPECT_EQ(host.localVersion, 100) << "start-up goes on";
    finished = 0;
    Extract();
    UpdateAssetsOnlineCtrl::Instance().onExtractFinish.Clear();
    EXPECT_EQ(package.DataText("extract.txt"), "100");
    for (const auto& [name, bytes] : expected) EXPECT_EQ(package.DataText(name), bytes) << name;
  }

  zr5::test::UpdatePackage package;
  zr5::test::RecordedNotices notices;
  FakeHost host;
  int finished = 0;
};

TEST_F(ExtractionTest, RebuildsTheDataFolderFromLooseFilesAndArchives) {
  package.PutData("stale.txt", "from an older package");
  package.PutData("config.txt", "[download]\nupdate_mode=1\n");
  const std::string version = package.Put("version.txt", "120");
  const std::string map = package.Put("bundlemap.txt", "ui/login|ui/login.ab|0\n");
  const std::string archive =
      package.Put("lua.bin", Archive({{"lua/md5.txt", "names"}, {"lua/x.ormbund", "bundle"}}));
  package.Put("mult_fr.txt", "another language");
  package.PackList({"version.txt|" + version, "", "  bundlemap.txt|" + map + "  ", "lua.bin|" + archive,
                    "mult_fr.txt|" + Md5("another language"),
                    "mult_en.txt|" + package.Put("mult_en.txt", "en")});

  Extract();

  // The folder was emptied and rebuilt; the packaged configuration is in place and loaded.
  EXPECT_FALSE(package.HasData("stale.txt"));
  EXPECT_EQ(package.DataText("config.txt"), "[download]\nupdate_mode=0\n[appsetting]\nlocalization=EN\n");
  EXPECT_EQ(Config::User_Config::update, 0);
  EXPECT_EQ(package.DataText("version.txt"), "120");
  EXPECT_EQ(package.DataText("bundlemap.txt"), "ui/login|ui/login.ab|0\n");
  EXPECT_EQ(package.DataText("lua/md5.txt"), "names");
  EXPECT_EQ(package.DataText("lua/x.ormbund"), "bundle");
  EXPECT_EQ(package.DataText("mult_en.txt"), "en");
  // A line of another language is not extracted; the empty lines (one inside, one after the last line
  // feed) only advanced the count.
  EXPECT_FALSE(package.HasData("mult_fr.txt"));
  EXPECT_EQ(UpdateAssetsOnlineCtrl::Instance().curSingleStreamingIndex, 6);
  EXPECT_EQ(UpdateAssetsOnlineCtrl::Instance().totalSingleStreamingCount, 6);

  // Every file's digest is recorded, and saved.
  CustomPrefs::Unload();
  CustomPrefs::Init();
  EXPECT_EQ(CustomPrefs::GetString("version.txt_md5"), version);
  EXPECT_EQ(CustomPrefs::GetString("bundlemap.txt_md5"), map);
  EXPECT_EQ(CustomPrefs::GetString("lua/md5.txt_md5"), Md5("names"));
  EXPECT_EQ(CustomPrefs::GetString("lua/x.ormbund_md5"), Md5("bundle"));
  EXPECT_EQ(CustomPrefs::GetString("lua.bin_md5"), "");

  // The marker holds the pack version; the local version comes from the extracted version.txt.
  EXPECT_EQ(package.DataText("extract.txt"), "100");
  EXPECT_EQ(host.localVersion, 120);
  EXPECT_TRUE(notices.Shown().empty());
  EXPECT_EQ(UpdateAssetsOnlineCtrl::Instance().totalExtractCount, 1);
}

TEST_F(ExtractionTest, BrokenArchivesAndRefusedNamesAreBoxedAndTheRestGoesOn) {
  engine::LogCapture log;
  // A record that would leave the data folder, between two good ones.
  const std::string escaping =
      package.Put("escaping.bin", Archive({{"a.txt", "a"}, {"../../outside.txt", "x"}, {"b.txt", "b"}}));
  // A record cut off after a good one.
  std::string cut = Archive({{"first.txt", "1"}});
  {
    std::vector<Brimwick::ArchiveRecord> records = {{"first.txt", {'1'}}};
    std::vector<std::uint8_t> content = Brimwick::ArchiveRecords::Encode(records);
    content.push_back(9);  // a name length, and no name
    std::string frame(ZSTD_compressBound(content.size()), '\0');
    frame.resize(ZSTD_compress(frame.data(), frame.size(), content.data(), content.size(), 3));
    cut = frame;
  }
  const std::string cutMd5 = package.Put("cut.bin", cut);
  const std::string notZstd = package.Put("garbage.bin", "this is no zstd frame");
  const std::string kept = package.Put("kept.txt", "kept");
  package.PackList({"escaping.bin|" + escaping, "cut.bin|" + cutMd5, "garbage.bin|" + notZstd,
                    "../../../etc/passwd|" + Md5("x"), "missing.txt|" + Md5("x"), "kept.txt|" + kept});

  Extract();

  EXPECT_EQ(package.DataText("a.txt"), "a");
  EXPECT_EQ(package.DataText("b.txt"), "b");
  EXPECT_FALSE(zr5::test::Exists(package.PersistentPath() / "outside.txt"));
  EXPECT_FALSE(zr5::test::Exists(package.Folder().Path() / "outside.txt"));
  EXPECT_EQ(package.DataText("first.txt"), "1");
  EXPECT_EQ(package.DataText("kept.txt"), "kept");
  EXPECT_EQ(CustomPrefs::GetString("a.txt_md5"), Md5("a"));
  EXPECT_EQ(CustomPrefs::GetString("first.txt_md5"), Md5("1"));
  EXPECT_EQ(CustomPrefs::GetString("missing.txt_md5"), "");
  // One notice per failed archive; the unreadable and the refused list entries are logged.
  ASSERT_TRUE(StepUntil([&] { return notices.Shown().size() >= 3; }, 1.0f / 30));
  EXPECT_EQ(notices.Texts(), std::vector<std::string>(3, "tip: extract error"));
  for (const Brimwick::Notice& notice : notices.Shown())
    EXPECT_EQ(notice.code, Brimwick::NoticeCode::ExtractError);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "../../outside.txt"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "../../../etc/passwd"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "missing.txt"));
  // The extraction still completed.
  EXPECT_EQ(package.DataText("extract.txt"), "100");
  EXPECT_EQ(host.localVersion, 100);
}

TEST_F(ExtractionTest, AtMostTwoArchiveJobsAreInFlight) {
  // Both workers of the shared pool wait at a gate, so the archive jobs queue up behind them.
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    void Open() {
      std::lock_guard lock(mutex);
      open = true;
      changed.notify_all();
    }
    ~Gate() { Open(); }
  };
  auto gate = std::make_shared<Gate>();
  for (int i = 0; i < 2; ++i)
    engine::WorkItemPool::QueueShared([gate] {
      std::unique_lock lock(gate->mutex);
      gate->changed.wait(lock, [&] { return gate->open; });
    });
  std::vector<std::string> lines;
  for (const char* name : {"one", "two", "three"})
    lines.push_back(std::string(name) + ".bin|" +
                    package.Put(std::string(name) + ".bin", Archive({{std::string(name) + ".txt", name}})));
  package.PackList(lines);

  UpdateAssetsOnlineCtrl& ctrl = UpdateAssetsOnlineCtrl::Instance();
  ctrl.onExtractFinish.Add([this] { ++finished; });
  auto* runner = engine::SceneObject::Create("runner")->AddComponent<RoutineHost>();
  runner->StartRoutine(ctrl.OnExtractResources());
  ASSERT_TRUE(StepUntil([&] { return ctrl.extractFiles.size() == 2; }, 1.0f / 30));
  for (int i = 0; i < 20; ++i) engine::Engine::Get().Step(1.0f / 30);
  EXPECT_EQ(ctrl.extractFiles, (std::vector<std::string>{"one.bin", "two.bin"}));
  ASSERT_FALSE(ctrl.extractLeftFiles.empty());
  EXPECT_TRUE(ctrl.extractLeftFiles.front().starts_with("three.bin|"));
  EXPECT_EQ(ctrl.totalExtractCount, 2);
  gate->Open();
  ASSERT_TRUE(StepUntil([this] { return finished > 0; }, 1.0f / 30));
  EXPECT_EQ(ctrl.totalExtractCount, 3);
  EXPECT_EQ(package.DataText("three.txt"), "three");
}

TEST_F(ExtractionTest, TheSplitSwitchSkipsTheCopying) {
  package.Put("split.txt", "1");
  package.PackList({"version.txt|" + package.Put("version.txt", "120")});
  Extract();
  EXPECT_TRUE(host.downloadAll);
  EXPECT_FALSE(package.HasData("version.txt"));
  EXPECT_TRUE(package.HasData("config.txt"));
  EXPECT_EQ(package.DataText("extract.txt"), "100");
}

// The desktop copy: the game's kinds of file, missing or different ones only, with their records, then the
// extraction's completion.
TEST_F(ExtractionTest, TheDesktopCopyTakesTheGamesFilesThatDifferAndCompletes) {
  const std::filesystem::path source = package.PackagePath() / "StreamingAssets" / "Android";
  auto write = [](const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  };
  write(source / "ui/a.ab", "bundle a");
  write(source / "version.txt", "120");
  write(source / "same.bytes", "kept");
  write(source / "notes.md", "not the game's");
  write(package.Data() / "same.bytes", "kept");
  const auto kept = std::filesystem::last_write_time(package.Data() / "same.bytes");
  UpdateAssetsOnlineCtrl& ctrl = UpdateAssetsOnlineCtrl::Instance();
  const auto token = ctrl.onExtractFinish.Add([this] { ++finished; });
  auto* runner = engine::SceneObject::Create("runner")->AddComponent<RoutineHost>();
  runner->StartRoutine(ctrl.OnCopyBundleResourcesToGamePath());
  const bool done = StepUntil([this] { return finished > 0; }, 1.0f / 30);
  ctrl.onExtractFinish.Remove(token);
  ASSERT_TRUE(done);
  EXPECT_EQ(package.DataText("ui/a.ab"), "bundle a");
  EXPECT_EQ(CustomPrefs::GetString(CustomPrefs::Md5Key("ui/a.ab")), Md5("bundle a"));
  EXPECT_EQ(package.DataText("version.txt"), "120");
  EXPECT_FALSE(package.HasData("notes.md"));
  EXPECT_EQ(std::filesystem::last_write_time(package.Data() / "same.bytes"), kept);
  EXPECT_EQ(CustomPrefs::GetString(CustomPrefs::Md5Key("same.bytes")), "");
  EXPECT_EQ(package.DataText("extract.txt"), "100");
  EXPECT_EQ(host.localVersion, 120);
  EXPECT_TRUE(package.HasData("config.txt"));
}

// An iOS SDK package under review finishes the update at once, without asking for the file list; any
// other combination asks (here the list cannot come, so the game starts with the local files).
TEST_F(ExtractionTest, TheReviewModeOfAnIosSdkPackageFinishesTheUpdateAtOnce) {
  const int sdk = Config::User_Config::internal_sdk;
  const engine::RuntimePlatform platform = engine::Device::Facts().platform;
  std::filesystem::create_directories(package.Data());
  struct Case {
    engine::RuntimePlatform platform;
    int internalSdk;
    bool review;
    bool finishesAtOnce;
  } cases[] = {
      {engine::RuntimePlatform::IPhonePlayer, 1, true, true},
      {engine::RuntimePlatform::IPhonePlayer, 1, false, false},
      {engine::RuntimePlatform::IPhonePlayer, 0, true, false},
      {engine::RuntimePlatform::Android, 1, true, false},
  };
  UpdateAssetsOnlineCtrl& ctrl = UpdateAssetsOnlineCtrl::Instance();
  int updated = 0;
  const auto token = ctrl.onUpdateFinish.Add([&] { ++updated; });
  auto* runner = engine::SceneObject::Create("runner")->AddComponent<RoutineHost>();
  for (const Case& c : cases) {
    engine::Device::Facts().platform = c.platform;
    Config::User_Config::internal_sdk = c.internalSdk;
    host.review = c.review;
    updated = 0;
    host.resourceInited = 0;
    runner->StopAllRoutines();
    runner->StartRoutine(ctrl.OnUpdateResource());
    ASSERT_TRUE(StepUntil([&] { return updated + host.resourceInited > 0; }, 1.0f / 30));
    EXPECT_EQ(updated, c.finishesAtOnce ? 1 : 0) << c.internalSdk << c.review;
    EXPECT_EQ(host.resourceInited, c.finishesAtOnce ? 0 : 1) << c.internalSdk << c.review;
    EXPECT_EQ(package.HasData("files.txt"), c.finishesAtOnce) << c.internalSdk << c.review;
    std::filesystem::remove(package.Data() / "files.txt");
  }
  runner->StopAllRoutines();
  ctrl.onUpdateFinish.Remove(token);
  EXPECT_TRUE(host.failures.empty());
  engine::Device::Facts().platform = platform;
  Config::User_Config::internal_sdk = sdk;
}

TEST_F(ExtractionTest, AMissingPackagedConfigurationShowsTheQuitBoxAndTheExtractionGoesOn) {
  std::filesystem::remove(package.Platform() / "config.txt");
  package.PackList({"version.txt|" + package.Put("version.txt", "120")});
  Config::User_Config::update = 7;
  Extract();
  EXPECT_FALSE(package.HasData("config.txt"));
  // Reloading from no text changes no setting.
  EXPECT_EQ(Config::User_Config::update, 7);
  ASSERT_EQ(notices.Texts(), std::vector<std::string>{"tip: no config"});
  EXPECT_EQ(notices.Shown()[0].code, Brimwick::NoticeCode::NoConfig);
  EXPECT_EQ(package.DataText("version.txt"), "120");
  EXPECT_FALSE(engine::Engine::Get().QuitRequested());
  EXPECT_TRUE(notices.Answer(0, Quillmore::MessageBox::DialogResult::OK));
  EXPECT_TRUE(engine::Engine::Get().QuitRequested());
}

TEST_F(ExtractionTest, WhereTheFolderIsKeptRecordedFilesAreNotReadAgain) {
  engine::Device::Facts().platform = engine::RuntimePlatform::WindowsPlayer;
  const std::string listed = package.Put("kept.txt", "packaged");
  package.PutData("kept.txt", "local copy");
  CustomPrefs::Init();
  CustomPrefs::SetString("kept.txt_md5", listed);
  // An archive line without a digest matches its removed record: skipped, yet counted as a job done.
  package.Put("empty.bin", Archive({{"e.txt", "e"}}));
  package.PackList({"kept.txt|" + listed, "empty.bin|"});
  Extract();
  EXPECT_EQ(package.DataText("kept.txt"), "local copy");
  EXPECT_FALSE(package.HasData("e.txt"));
  EXPECT_EQ(UpdateAssetsOnlineCtrl::Instance().totalExtractCount, 1);
}

// What each failure notice of the executors and archive jobs shows; a full device is told by the code.
TEST_F(ExtractionTest, FailureNoticesBecomeBoxesByTheirKindAndCause) {
  using Brimwick::NoticeCode;
  const std::error_code full = std::make_error_code(std::errc::no_space_on_device);
  const std::error_code io = std::make_error_code(std::errc::io_error);
  struct Case {
    const char* evName;
    std::string extParam;
    std::error_code cause;
    std::optional<NoticeCode> code;  // none: nothing is shown
    std::string text;
  };
  const Case cases[] = {
      {"UpdateExtractFailed", "Not a zstd frame", io, NoticeCode::ExtractError, "tip: extract error"},
      {"UpdateExtractFailed", "Disk full: could not write", full, NoticeCode::ExtractError,
       "tip: extract error：tip: disk full"},
      // The wording alone never tells of a full device.
      {"UpdateExtractFailed", "disk full", {}, NoticeCode::ExtractError, "tip: extract error"},
      {"DownloadExtractFailed", "Broken zstd frame", io, std::nullopt, ""},
      {"DownloadExtractFailed", "Disk full: could not write", full, NoticeCode::ExtractError,
       "tip: extract error：tip: disk full"},
      {"UpdateFailed", "tip: failed a.ab", {}, NoticeCode::UpdateFailed, "tip: failed a.ab"},
      {"UpdateCancelled", "tip: cancelled：tip: disk full", full, NoticeCode::UpdateCancelled,
       "tip: cancelled：tip: disk full"},
      {"DownloadExtract", "/data/a.ab", {}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.evName) + " " + c.extParam);
    notices.Clear();
    UpdateAssetsOnlineCtrl::Instance().OnUpdateChangeStatus(
        Brimwick::NotiData(c.evName, "a.ab", c.extParam, c.cause));
    engine::Engine::Get().Step(1.0f / 30);
    if (!c.code) {
      EXPECT_TRUE(notices.Shown().empty());
      continue;
    }
    ASSERT_EQ(notices.Shown().size(), 1u);
    EXPECT_EQ(notices.Shown()[0].code, *c.code);
    EXPECT_EQ(notices.Shown()[0].text, c.text);
    EXPECT_EQ(notices.Shown()[0].cause, c.cause);
  }
}

// An archive whose batch cannot be committed whole ("ok/a.txt", then "ok" as a file where "ok" is a
// folder, then "ok/after.txt"): the records describe the files that are there, never the ones it could not
// store.
TEST_F(ExtractionTest, AnArchiveThatFailsAtItsCommitRecordsOnlyTheFilesItStored) {
  const std::string archive =
      package.Put("ok.bin", Archive({{"ok/a.txt", "a"}, {"ok", "a file"}, {"ok/after.txt", "after"}}));
  package.PackList({"ok.bin|" + archive});
  Extract();
  EXPECT_EQ(package.DataText("ok/a.txt"), "a");
  EXPECT_FALSE(package.HasData("ok/after.txt"));
  const auto prefs = nlohmann::json::parse(package.DataText("custom_prefs.json"));
  EXPECT_EQ(prefs, nlohmann::json({{"ok/a.txt_md5", Md5("a")}})) << prefs.dump();
  ASSERT_TRUE(StepUntil([&] { return !notices.Shown().empty(); }));
  EXPECT_EQ(notices.Texts(), std::vector<std::string>{"tip: extract error"});
  // The archive's content is at fault, not the device: another run would meet it again, so the
  // extraction is complete and the update fetches what is missing.
  EXPECT_EQ(package.DataText("extract.txt"), "100");
}

// Two archives holding the same 2,000 names, a loose file sharing a name with both, and one that
// repeats a name of the first archive after it: every shared name ends with the copy of the entry that
// comes last in the list, whole, with its record, whichever job finishes first.
TEST_F(ExtractionTest, ALaterEntryOfTheListWinsTheNamesItShares) {
  std::vector<std::pair<std::string, std::string>> first, second;
  for (int i = 0; i < 2000; ++i) {
    const std::string name = "shared/f" + std::to_string(i) + ".bytes";
    first.emplace_back(name, "first " + std::to_string(i) + std::string(i % 97, 'x'));
    second.emplace_back(name, "second " + std::to_string(i));
  }
  first.emplace_back("only-first.txt", "1");
  first.emplace_back("loose-later.txt", "from the first archive");
  second.emplace_back("loose-earlier.txt", "from the second archive");
  package.PackList({"loose-earlier.txt|" + package.Put("loose-earlier.txt", "loose"),
                    "first.bin|" + package.Put("first.bin", Archive(first)),
                    "second.bin|" + package.Put("second.bin", Archive(second)),
                    "loose-later.txt|" + package.Put("loose-later.txt", "loose")});
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    finished = 0;
    Extract();
    std::map<std::string, std::string> expected(second.begin(), second.end());
    expected["only-first.txt"] = "1";
    expected["loose-earlier.txt"] = "from the second archive";
    expected["loose-later.txt"] = "loose";
    const auto prefs = nlohmann::json::parse(package.DataText("custom_prefs.json"));
    std::size_t wrong = 0;
    for (const auto& [name, bytes] : expected) {
      const bool whole = package.HasData(name) && package.DataText(name) == bytes;
      const auto record = prefs.find(name + "_md5");
      wrong += !whole || record == prefs.end() || *record != Md5(bytes);
    }
    EXPECT_EQ(wrong, 0u) << "of " << expected.size() << " names";
    EXPECT_EQ(prefs.size(), expected.size());
    EXPECT_TRUE(notices.Shown().empty());
    std::size_t files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(package.Data()))
      files += e.is_regular_file();
    EXPECT_EQ(files, expected.size() + 3) << "config.txt, custom_prefs.json, extract.txt and no temporary";
    UpdateAssetsOnlineCtrl::Instance().onExtractFinish.Clear();
  }
}

// Loose files alone store in a fixed order, so each write of the run, the records' own save included, is
// the one that finds the device full in one case: whichever it is, the disk-full notice shows and the
// extraction stays incomplete until a start with space.
TEST_F(ExtractionTest, AFullDeviceAtAnyWriteOfTheLooseFilesShowsTheNoticeAndLeavesTheExtractionIncomplete) {
  std::vector<std::string> lines;
  std::map<std::string, std::string> expected;
  for (int i = 0; i < 4; ++i) {
    const std::string name = "loose/l" + std::to_string(i) + ".txt";
    expected[name] = "loose " + std::to_string(i);
    lines.push_back(name + "|" + package.Put(name, expected[name]));
  }
  package.PackList(lines);
  for (int writesBefore = 2; writesBefore < 12; ++writesBefore) {
    SCOPED_TRACE("full after " + std::to_string(writesBefore) + " writes");
    ExtractOnADeviceFullAfter(writesBefore);
    if (package.HasData("extract.txt")) continue;  // every write of the run came before the full one
    ExpectTheNoticeThenAWholeExtraction(expected);
  }
}

// A device that fills up at the n-th write, in the loose files or in an archive: the notice says the disk
// is full and start-up goes on, but the extraction is not marked complete; the next start, with space,
// extracts again and completes with every file.
TEST_F(ExtractionTest, AnExtractionTheDeviceCouldNotTakeIsNotMarkedComplete) {
  std::vector<std::string> lines;
  std::map<std::string, std::string> expected;
  for (int i = 0; i < 6; ++i) {
    const std::string name = "loose/l" + std::to_string(i) + ".txt";
    expected[name] = "loose " + std::to_string(i);
    lines.push_back(name + "|" + package.Put(name, expected[name]));
  }
  std::vector<std::pair<std::string, std::string>> records;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "lua/m" + std::to_string(i) + ".bytes";
    expected[name] = std::string(2000 + i, static_cast<char>('a' + i % 26));
    records.emplace_back(name, expected[name]);
  }
  lines.push_back("lua.bin|" + package.Put("lua.bin", Archive(records)));
  package.PackList(lines);
  // The first writes are config.txt and custom_prefs.json; then six loose files, then the archive's.
  for (int writesBefore : {2, 5, 9, 30}) {
    SCOPED_TRACE("full after " + std::to_string(writesBefore) + " writes");
    ExtractOnADeviceFullAfter(writesBefore);
    EXPECT_FALSE(package.HasData("extract.txt"));
    ExpectTheNoticeThenAWholeExtraction(expected);
  }
}

// The records of an earlier extraction go with the data folder: a second extraction whose list no longer
// names an archive keeps neither its files nor their records.
TEST_F(ExtractionTest, ReExtractingForgetsTheRecordsOfTheEmptiedFolder) {
  CustomPrefs::Init();
  package.PackList({"old.bin|" + package.Put("old.bin", Archive({{"old/x.txt", "x"}})),
                    "kept.txt|" + package.Put("kept.txt", "kept")});
  Extract();
  ASSERT_EQ(CustomPrefs::GetString("old/x.txt_md5"), Md5("x"));
  UpdateAssetsOnlineCtrl::Instance().onExtractFinish.Clear();

  package.PackList({"kept.txt|" + package.Put("kept.txt", "kept")});
  finished = 0;
  Extract();
  EXPECT_FALSE(package.HasData("old/x.txt"));
  EXPECT_EQ(CustomPrefs::GetString("old/x.txt_md5"), "");
  const auto prefs = nlohmann::json::parse(package.DataText("custom_prefs.json"));
  EXPECT_FALSE(prefs.contains("old/x.txt_md5")) << prefs.dump();
  EXPECT_EQ(prefs.value("kept.txt_md5", ""), Md5("kept"));
}

// The step at which a killed extraction's child ends itself, counted over every boundary of its writes.
int killAtBoundary = -1;

void CountBoundary(const char*) {
  if (killAtBoundary >= 0 && killAtBoundary-- == 0) ::raise(SIGKILL);
}

// The extraction is killed (SIGKILL) at instants drawn from a seeded generator: at a chosen boundary of
// its writes (a batch made durable, a batch renamed into place) or a chosen time after it started.
// Whatever the instant, every file in the data folder holds all of one of its packaged copies, a record
// describes only a file that is there (with that digest, or for a name a later archive replaces, with the
// digest of one of its copies), the marker stands only beside every file in its last copy, and a last run
// completes with the later archive's files and records.
TEST_F(ExtractionTest, AKilledExtractionNeverLeavesATornFileOrARecordAhead) {
  std::map<std::string, std::string> expected;
  std::vector<std::pair<std::string, std::string>> records;
  for (int i = 0; i < 600; ++i) {
    const std::string name = "lua/m" + std::to_string(i) + ".bytes";
    std::string bytes = "module " + std::to_string(i) + ";";
    while (bytes.size() < 4096) bytes += bytes;
    bytes.resize(4096 - i % 7);
    expected[name] = bytes;
    records.emplace_back(name, bytes);
  }
  std::vector<std::string> lines = {"lua.bin|" + package.Put("lua.bin", Archive(records))};
  for (int i = 0; i < 300; ++i) {
    const std::string name = "cfg/c" + std::to_string(i) + ".txt";
    const std::string bytes = std::string(3000 + i, static_cast<char>('a' + i % 26));
    expected[name] = bytes;
    lines.push_back(name + "|" + package.Put(name, bytes));
  }
  // A later archive replaces a hundred of the first one's files and one loose file: until it has, the
  // earlier copy may stand there.
  std::map<std::string, std::string> earlier;
  std::vector<std::pair<std::string, std::string>> late;
  for (int i = 0; i < 100; ++i) {
    const std::string name = "lua/m" + std::to_string(i * 6) + ".bytes";
    earlier[name] = expected[name];
    expected[name] = "replaced " + std::to_string(i) + std::string(5000, 'r');
    late.emplace_back(name, expected[name]);
  }
  earlier["cfg/c7.txt"] = expected["cfg/c7.txt"];
  expected["cfg/c7.txt"] = "replaced loose file";
  late.emplace_back("cfg/c7.txt", expected["cfg/c7.txt"]);
  lines.push_back("late.bin|" + package.Put("late.bin", Archive(late)));
  expected["config.txt"] = "[download]\nupdate_mode=0\n[appsetting]\nlocalization=EN\n";
  package.PackList(lines);
  auto isCopy = [&](const std::string& name, const std::string& bytes) {
    return bytes == expected[name] || (earlier.count(name) && bytes == earlier[name]);
  };

  std::mt19937 random(20240612);
  int interrupted = 0;
  auto round = [&](int instant) {
    {
      auto earlier = engine::WorkItemPool::Shared();
      engine::WorkItemPool::DisposeShared();
      ASSERT_TRUE(earlier->WaitForIdle(std::chrono::seconds(20)));
    }
    const bool atBoundary = instant >= 0 && instant % 2 == 0;
    const int boundary = std::uniform_int_distribution<int>(0, 12)(random);
    const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 400000)(random));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (atBoundary) {
        killAtBoundary = boundary;
        engine::SetCommitStepHook(CountBoundary);
      }
      UpdateAssetsOnlineCtrl& ctrl = UpdateAssetsOnlineCtrl::Instance();
      bool done = false;
      ctrl.onExtractFinish.Add([&] { done = true; });
      auto* runner = engine::SceneObject::Create("runner")->AddComponent<RoutineHost>();
      runner->StartRoutine(ctrl.OnExtractResources());
      ::_exit(StepUntil([&] { return done; }, 1.0f / 30) ? 0 : 3);
    }
    int status = 0;
    if (instant >= 0 && !atBoundary) {
      std::this_thread::sleep_for(delay);
      ::kill(child, SIGKILL);
    }
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (instant < 0) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    std::size_t present = 0;
    for (const auto& [name, bytes] : expected) {
      if (!package.HasData(name)) continue;
      ++present;
      EXPECT_TRUE(isCopy(name, package.DataText(name))) << "torn " << name;
    }
    if (package.HasData("extract.txt")) {
      EXPECT_EQ(present, expected.size()) << "the marker is ahead";
      for (const auto& [name, bytes] : expected)
        EXPECT_EQ(package.DataText(name), bytes) << "the marker stands beside an earlier copy of " << name;
    } else {
      ++interrupted;
    }
    if (package.HasData("custom_prefs.json")) {
      const auto prefs = nlohmann::json::parse(package.DataText("custom_prefs.json"));
      for (const auto& [key, value] : prefs.items()) {
        const std::string name = key.substr(0, key.size() - 4);
        if (!expected.count(name)) continue;
        ASSERT_TRUE(package.HasData(name)) << "a record ahead of its file: " << name;
        if (earlier.count(name)) {
          // The later archive may have replaced a recorded file and been killed before its records
          // were saved: that extraction is unmarked, and the next one starts from an empty folder.
          EXPECT_TRUE(value == Md5(expected[name]) || value == Md5(earlier[name])) << name;
        } else {
          EXPECT_EQ(value.get<std::string>(), Md5(package.DataText(name))) << name;
        }
      }
    }
  };
  for (int instant = 0; instant < 8; ++instant) {
    SCOPED_TRACE("instant " + std::to_string(instant));
    round(instant);
  }
  EXPECT_GE(interrupted, 4) << "the kills came too late to test anything";
  SCOPED_TRACE("the last run");
  round(-1);
  for (const auto& [name, bytes] : expected) EXPECT_EQ(package.DataText(name), bytes) << name;
  EXPECT_EQ(package.DataText("extract.txt"), "100");
  const auto prefs = nlohmann::json::parse(package.DataText("custom_prefs.json"));
  for (const auto& [name, bytes] : earlier)
    EXPECT_EQ(prefs.value(name + "_md5", ""), Md5(expected[name])) << name;
}

// A reset while an archive job writes: the job ends before its next record, the reset waits for it and
// goes on, the folder holds no part of the archive and no record of it, and the next run extracts it whole.
TEST_F(ExtractionTest, AResetStopsAnArchiveJobInFlightAndTheNextRunExtractsItWhole) {
  std::vector<std::pair<std::string, std::string>> records;
  for (int i = 0; i < 4; ++i) {
    // Above a chunk's size, so each record streams into its file in pieces as it unwraps.
    records.emplace_back("lua/big" + std::to_string(i) + ".bytes",
                         std::string((std::size_t{3} << 20) + i, static_cast<char>('a' + i)));
  }
  records.emplace_back("lua/small.txt", "small");
  package.PackList({"lua.bin|" + package.Put("lua.bin", Archive(records))});
  engine::LogCapture log;
  {
    zr5::test::HeldWrites held;
    UpdateAssetsOnlineCtrl& ctrl = UpdateAssetsOnlineCtrl::Instance();
    ctrl.onExtractFinish.Add([this] { ++finished; });
    auto* runner = engine::SceneObject::Create("runner")->AddComponent<RoutineHost>();
    runner->StartRoutine(ctrl.OnExtractResources());
    ASSERT_TRUE(held.StepUntilHeld(1.0f / 30));
    engine::Engine::Reset();
    EXPECT_TRUE(held.Released());
    EXPECT_EQ(held.Writes(), 1) << "the job went on after its run ended";
  }
  EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "still run"));
  EXPECT_EQ(finished, 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(package.Data())) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.starts_with("big") || name.starts_with("small")) << entry.path();
    EXPECT_EQ(name.find(".new"), std::string::npos) << entry.path();
  }
  if (package.HasData("custom_prefs.json")) {
    const auto prefs = nlohmann::json::parse(package.DataText("custom_prefs.json"));
    for (const auto& [name, bytes] : records) EXPECT_FALSE(prefs.contains(name + "_md5")) << name;
  }
  EXPECT_FALSE(package.HasData("extract.txt"));

  // The next run, on the same folders.
  package.UseFolders();
  UpdateAssetsOnlineCtrl::host.Install([this]() -> Brimwick::IUpdateHost* { return &host; });
  Extract();
  for (const auto& [name, bytes] : records) EXPECT_EQ(package.DataText(name), bytes) << name;
  EXPECT_EQ(package.DataText("extract.txt"), "100");
  const auto prefs = nlohmann::json::parse(package.DataText("custom_prefs.json"));
  for (const auto& [name, bytes] : records) EXPECT_EQ(prefs.value(name + "_md5", ""), Md5(bytes)) << name;
}

TEST(UpdateAssetsOnlineCtrlTest, SizeTexts) {
  EXPECT_EQ(UpdateAssetsOnlineCtrl::SizeText(512), "512.00B");
  EXPECT_EQ(UpdateAssetsOnlineCtrl::SizeText(1024), "1024.00B");
  EXPECT_EQ(UpdateAssetsOnlineCtrl::SizeText(1536), "1.50KB");
  EXPECT_EQ(UpdateAssetsOnlineCtrl::SizeText(1048576), "1024.00KB");
  EXPECT_EQ(UpdateAssetsOnlineCtrl::SizeText(3 * 1048576 / 2), "1.50MB");
}

}  // namespace
