/*
 * Runs MicrophoneMgr against a simulated microphone and a temporary package, and checks the files,
 * the clip cache and the playback that result. A recording goes through StartRecord,
 * Microphone::Feed and SaveRecord, which leaves a .wav in RecordClips; PlayRecord later loads that
 * file, caches the clip and runs its callback before it returns. The manager, the engine and the
 * device list outlive a single test unless TearDown resets them.
 */
#include "network/voice/microphone_mgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/microphone.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "support/temp_package.h"

namespace {

namespace fs = std::filesystem;
using engine::Microphone;

class MicrophoneMgrTest : public ::testing::Test {
 protected:
  void SetUp() override { Microphone::SetDevices({"Built-in"}); }
  void TearDown() override {
    engine::Engine::Reset();
    Microphone::Reset();
  }
  fs::path Folder() const { return package_.PersistentPath() / "RecordClips"; }
  // Records `seconds` of a tone and saves it as `id`.
  static std::optional<Micdata> Record(MicrophoneMgr& mgr, const std::string& id, double seconds) {
    // No StopRecord follows: a successful SaveRecord ends the recording itself, and the test with
    // refused ids stops its own.
    mgr.StartRecord();
    // The cast drops a fraction of a sample; 2.5 s at 14100 Hz gives 35250 samples.
    std::vector<float> heard(static_cast<std::size_t>(seconds * MicrophoneMgr::kFrequency));
    for (std::size_t i = 0; i < heard.size(); ++i) heard[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
    Microphone::Feed(heard);
    return mgr.SaveRecord(id);
  }
  // What Python's wave module reads from the file: "channels width rate frames".
  static std::string PythonWave(const fs::path& file) {
    // A reader independent of the engine checks the header, so a mistake shared by the engine's
    // writer and loader would still show. It needs python3; without it the output is empty and the
    // comparison fails.
    const std::string command =
        "python3 -c \"import sys, wave; w = wave.open(sys.argv[1], 'rb'); print(w.getnchannels(), "
        "w.getsampwidth(), w.getframerate(), w.getnframes(), w.getcomptype())\" '" +
        file.string() + "'";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
      ::pclose(pipe);
    }
    return out;
  }

  // Built before SetUp and destroyed after TearDown, so the folder is there for as long as the
  // engine may use it.
  zr5::test::TempPackage package_;
};

TEST_F(MicrophoneMgrTest, TheFirstUseEmptiesTheFolderOfEarlierRuns) {
  zr5::test::TempFolder outside;
  outside.Write("keep.wav", "x");
  // A folder, a plain file and a link to a folder: each kind of leftover has to go.
  fs::create_directories(Folder() / "old");
  std::ofstream(Folder() / "old.wav") << "x";
  fs::create_directory_symlink(outside.Path(), Folder() / "link");
  // Must come after the leftovers are in place, because creating the manager is what empties the
  // folder.
  MicrophoneMgr* mgr = MicrophoneMgr::Inst();
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(mgr->GetSceneObject()->Name(), "MicManager");
  EXPECT_EQ(MicrophoneMgr::micArray, std::vector<std::string>{"Built-in"});
  EXPECT_TRUE(fs::is_directory(Folder()));
  EXPECT_TRUE(fs::is_empty(Folder()));
  EXPECT_TRUE(fs::exists(outside.Path() / "keep.wav"));  // the link went, not what it points to
  EXPECT_EQ(MicrophoneMgr::Inst(), mgr);
}

TEST_F(MicrophoneMgrTest, TwoAndAHalfSecondsSaveAsA14100HertzPcmFile) {
  MicrophoneMgr& mgr = *MicrophoneMgr::Inst();
  const std::optional<Micdata> saved = Record(mgr, "rec_1", 2.5);
  ASSERT_TRUE(saved);
  // Whole seconds only: 2.5 is reported as 2.
  EXPECT_EQ(saved->time, 2);
  EXPECT_EQ(fs::path(saved->recordedAudioPath), Folder() / "rec_1.wav");
  EXPECT_FALSE(Microphone::IsRecording(""));
  ASSERT_TRUE(mgr.audio()->GetClip());
  EXPECT_EQ(mgr.audio()->GetClip()->Samples(), 35250);
  // One channel, two bytes per sample, 14100 frames a second, 35250 frames, no compression.
  EXPECT_EQ(PythonWave(saved->recordedAudioPath), "1 2 14100 35250 NONE\n");
}

TEST_F(MicrophoneMgrTest, ASaveBeforeAnythingWasHeardGivesNoneAndKeepsRecording) {
  MicrophoneMgr& mgr = *MicrophoneMgr::Inst();
  mgr.StartRecord();
  // Nothing was fed, so the save gives no record, writes no file and leaves the microphone
  // running.
  EXPECT_FALSE(mgr.SaveRecord("early"));
  EXPECT_TRUE(Microphone::IsRecording(""));
  mgr.StopRecord();
  EXPECT_FALSE(Microphone::IsRecording(""));
  EXPECT_TRUE(fs::is_empty(Folder()));
}

TEST_F(MicrophoneMgrTest, RecordIdsThatCouldNameOtherFilesAreRefused) {
  MicrophoneMgr& mgr = *MicrophoneMgr::Inst();
  // The 65 letters are one more than the longest id accepted below. The last id needs its explicit
  // length of 3, as a plain literal would end at the NUL and be just "a".
  const std::vector<std::string> refused = {
      "../x", "", "a/b", "a.b", "x y", std::string(65, 'a'), std::string("a\0b", 3)};
  for (const std::string& id : refused) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(Record(mgr, id, 0.5));
    bool called = false;
    mgr.PlayRecord(id, "", [&] { called = true; });
    EXPECT_FALSE(called);
    // Ends the recording that Record started, so the next id begins with an idle microphone.
    mgr.StopRecord();
  }
  EXPECT_TRUE(Record(mgr, std::string(64, 'a'), 0.5));
  EXPECT_FALSE(fs::exists(package_.PersistentPath() / "x.wav"));
  // Exactly one file, the one for the 64-letter id: no refused id left anything in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 1);
}

TEST_F(MicrophoneMgrTest, PlayingLoadsOnceAndTheTwentyFirstClipEvictsTheOldestWithItsFile) {
  MicrophoneMgr& mgr = *MicrophoneMgr::Inst();
  // Saving doesn't fill the cache: all 21 files exist here, and the first 20 clips enter it as
  // they are played.
  for (int i = 0; i < 21; ++i) ASSERT_TRUE(Record(mgr, "r" + std::to_string(i), 0.1));
  int calls = 0;
  for (int i = 0; i < 20; ++i) mgr.PlayRecord("r" + std::to_string(i), "", [&] { ++calls; });
  // Replaying a cached clip neither reloads nor reorders.
  mgr.PlayRecord("r0", "", [&] { ++calls; });
  EXPECT_EQ(mgr.CachedCount(), 20u);
  EXPECT_TRUE(fs::exists(Folder() / "r0.wav"));
  // The cache holds 20 clips, so r20 pushes out r0, the first one loaded, although r0 was also the
  // last one replayed. Its file is deleted with it, while r1 stays.
  mgr.PlayRecord("r20", "", [&] { ++calls; });
  // 20 first plays, one replay and r20 make 22 callbacks.
  EXPECT_EQ(calls, 22);
  EXPECT_EQ(mgr.CachedCount(), 20u);
  EXPECT_FALSE(mgr.IsCached("r0"));
  EXPECT_FALSE(fs::exists(Folder() / "r0.wav"));
  EXPECT_TRUE(mgr.IsCached("r20"));
  EXPECT_TRUE(fs::exists(Folder() / "r1.wav"));
  EXPECT_TRUE(mgr.audio()->IsPlaying());
  EXPECT_EQ(mgr.audio()->GetClip()->Name(), "r20");
}

TEST_F(MicrophoneMgrTest, AMissingOrBrokenFilePlaysNothing) {
  MicrophoneMgr& mgr = *MicrophoneMgr::Inst();
  bool called = false;
  mgr.PlayRecord("absent", "https://voice.example/", [&] { called = true; });
  std::ofstream(Folder() / "broken.wav") << "not a wave file";
  mgr.PlayRecord("broken", "", [&] { called = true; });
  EXPECT_FALSE(called);
  EXPECT_EQ(mgr.CachedCount(), 0u);
  EXPECT_EQ(mgr.audio()->PlayCount(), 0);
  EXPECT_EQ(mgr.UploadRecord("https://voice.example/", "rec", "rec.wav"), 1);
}

TEST_F(MicrophoneMgrTest, ANewInstanceAfterTheSceneWentEmptiesTheFolderAgain) {
  MicrophoneMgr* first = MicrophoneMgr::Inst();
  ASSERT_TRUE(Record(*first, "kept", 0.5));
  engine::Destroy(first->GetSceneObject());
  // Lets the engine carry out the Destroy, so that Inst() has to build a new manager.
  engine::Engine::Get().Step(0.0f);
  MicrophoneMgr* second = MicrophoneMgr::Inst();
  // The new manager may lie at the old one's address, so comparing it with `first` would prove
  // nothing; the emptied folder shows that it is new.
  EXPECT_NE(second, nullptr);
  EXPECT_TRUE(fs::is_empty(Folder()));
}

}  // namespace
