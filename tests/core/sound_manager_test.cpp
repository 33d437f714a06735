/*
 * Drives a SoundManager through the engine's frame loop and checks playback, volumes, caching,
 * eviction, fades, exclusion rules and the Lua bindings. The fixture writes a sound bundle, its
 * map and a manifest into a temporary package, so a play request runs through the installed clip
 * loader into the bundle and gets its clip some frames later. Tests therefore make a request, step
 * frames, and then look at the cached record or count the objects under the sound parent.
 * Configuration values and the loader are static, so SetUp assigns them again for each test.
 */
#include "core/sound_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/asset/bundle.h"
#include "engine/asset/bundle_manifest.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "foundation/config/app_const.h"
#include "foundation/config/user_config.h"
#include "foundation/paths/util.h"
#include "resources/asset_bundle_manager.h"
#include "resources/resource_manager.h"
#include "support/files.h"
#include "support/lua_eval.h"
#include "support/temp_package.h"

namespace Brimwick {
namespace {

using Config::User_Config;
using engine::LogCapture;
using engine::LogLevel;
using zr5::test::Eval;

// The sounds of one bundle "sound.ab": short ones (0.5 s) and long ones (3 s), Ogg clips as an encoder
// wrote them.
const char* const kShort[] = {"ui/button-down", "ui/tab", "ui/close", "ui/open", "effect/hit", "talk/hello"};
const char* const kLong[] = {
    "bgm/main",  "bgm/fight", "skill/a_dazhao", "skill/b_dazhao",  "skill/slash", "talk/story", "ui/long-a",
    "ui/long-b", "ui/long-c", "effect/boom",    "effect/fire.wav", "effect/e1",   "effect/e2",  "effect/e3"};

std::string Clip(const char* file) {
  return zr5::test::ReadFile(std::string(ZR5_TEST_DATA_DIR) + "/audio/" + file);
}

class SoundManagerTest : public ::testing::Test {
 protected:
  // The order matters: the files must exist before the bundle map and manifest are loaded, and
  // Main.lua before the Lua manager starts. The volumes of 0.5 are the base of the expected
  // numbers in the tests.
  void SetUp() override {
    AppConst::LuaBundleMode = false;
    AppConst::AssetBundleMode = true;
    User_Config::isMusic = 1;
    User_Config::isSound = 1;
    User_Config::SoundVolumn = 0.5f;
    User_Config::MusicVolumn = 0.5f;
    WriteSoundBundle();
    Quillmore::AssetBundleManager::Instance()->LoadAssetbundleMap();
    Quillmore::AssetBundleManager::Instance()->LoadManifest();
    // The manager gets its clips through this static hook, which here forwards to the asynchronous
    // bundle loader. That delay is why tests call Settle before they look at a clip.
    SoundManager::clipLoader.Install([](engine::SceneObject* owner, std::string name, std::string extension) {
      return Quillmore::Resources::ResourceManager::LoadAudioClipBundleAsync(owner, name, extension);
    });
    package.Folder().Write("package/Brimwick/Lua/Main.lua", R"(
      function Main() end
      Game = { vol = {} }
      function Game.GetSoundEffectVol(name) return Game.vol[name] or 1 end
    )");
    // Main.lua supplies the volume factor that the manager asks for: 1 for a name without an entry
    // in Game.vol, so a test changes a factor by setting one key.
    lua = AppFacade::Instance().AddManager<LuaManager>();
    lua->InitStart(nullptr);
    sound = AppFacade::Instance().AddManager<SoundManager>();
    Step();  // the manager's start hook sets the cache's strategy
  }
  // The loader hook and the loaded bundles are global state and would otherwise carry over into
  // the next test.
  void TearDown() override {
    SoundManager::clipLoader.Reset();
    engine::Bundle::UnloadAll(true);
    engine::Engine::Reset();
  }

  void WriteSoundBundle() {
    engine::BundleWriter w("sound.ab");
    std::string map;
    // A name without a dot gets ".ogg"; one with a dot keeps its extension. The map key drops the
    // extension either way: "effect/fire.wav" is stored as assets/res/sound/effect/fire.wav but
    // mapped as "sound/effect/fire|sound.ab|0". Its bytes are still those of the long Ogg clip.
    auto add = [&](const char* name, const std::string& bytes) {
      std::string file = name;
      const std::string asset = file.find('.') == std::string::npos ? file + ".ogg" : file;
      w.Add("assets/res/sound/" + asset, engine::AssetType::Audio, std::string_view(bytes));
      map += "sound/" + asset.substr(0, asset.rfind('.')) + "|sound.ab|0\n";
    };
    for (const char* n : kShort) add(n, Clip("short.ogg"));
    for (const char* n : kLong) add(n, Clip("long.ogg"));
    const std::filesystem::path data = Util::DataPath();
    std::filesystem::create_directories(data);
    // The package folder takes paths relative to its root, while the data path comes from Util,
    // hence the conversion.
    auto write = [&](const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
      package.Folder().Write(std::filesystem::relative(path, package.Folder().Path()).string(),
                             std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    };
    write(data / "sound.ab", w.Finish());
    // The manifest lists sound.ab with an empty dependency list, so loading a sound needs no
    // second bundle.
    engine::BundleWriter m("Android");
    m.Add("AssetBundleManifest", engine::AssetType::Manifest,
          engine::BundleManifest::ToText({{"sound.ab", {}}}));
    write(data / "android.ab", m.Finish());
    package.Folder().Write("persistent/zr5/bundlemap.txt", map);
  }

  static void Step(float dt = 0.1f) { engine::Engine::Get().Step(dt); }
  // Frames until every pending clip has arrived.
  static void Settle() {
    for (int i = 0; i < 5; ++i) Step(0.01f);
  }
  // Steps in tenths and rounds up: 3.95 gives 40 steps, so 4 s. The 1e-4 margin keeps float error
  // in t from adding a step when the argument is a multiple of 0.1.
  static void Seconds(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.1f) Step(0.1f);
  }
  // The sound objects under "_SoundParent".
  std::size_t SoundObjects() {
    engine::SceneObject* parent = engine::SceneObject::Find("_SoundParent");
    return parent ? static_cast<std::size_t>(parent->GetTransform()->ChildCount()) : 0u;
  }
  AudioDataPtr Cached(const std::string& path) {
    AudioDataPtr data;
    sound->Sounds().TryGetValue(path, data);
    return data;
  }
  // False covers both "not cached" and "cached but silent". Where the difference matters, tests
  // also ask ContainsKey.
  bool Playing(const std::string& path) {
    AudioDataPtr data = Cached(path);
    return data && data->IsPlaying();
  }

  zr5::test::TempPackage package;
  // Both pointers come from the facade's AddManager; the fixture only borrows them and never
  // deletes them.
  LuaManager* lua = nullptr;
  SoundManager* sound = nullptr;
};

TEST_F(SoundManagerTest, ClipsFromTheBundlePlayAndEndOnTime) {
  sound->PlaySound("Sound/effect/boom.ogg", 0.0f, false);
  EXPECT_EQ(SoundObjects(), 1u) << "the object is made at once";
  EXPECT_EQ(sound->Sounds().Count(), 0) << "cached once its clip arrives";
  Settle();
  AudioDataPtr boom = Cached("Sound/effect/boom.ogg");
  ASSERT_NE(boom, nullptr);
  EXPECT_EQ(boom->go->Name(), "Audio_EFFECT_Sound/effect/boom.ogg");
  EXPECT_EQ(boom->go->GetTransform()->Parent()->GetSceneObject()->Name(), "_SoundParent");
  EXPECT_FLOAT_EQ(boom->audio->GetClip()->Length(), 3.0f);
  // 0.5 x 2 gives exactly 1, so this checks the doubling; the limit itself is not exceeded here.
  EXPECT_FLOAT_EQ(boom->audio->GetVolume(), 1.0f) << "SoundVolumn x 2, at most 1";
  EXPECT_EQ(boom->audio->GetPriority(), 128);
  EXPECT_FLOAT_EQ(boom->audio->maxDistance, 25.0f);
  EXPECT_EQ(boom->audio->rolloffMode, engine::AudioRolloffMode::Linear);
  EXPECT_TRUE(boom->audio->bypassEffects);
  EXPECT_FALSE(boom->audio->playOnAwake);
  EXPECT_TRUE(boom->IsPlaying());
  // Settle has already played up to 0.05 s, so the clip stands at 2.8 to 2.85 s here and at 3.1 to
  // 3.15 s after the next 0.3 s, on either side of its end.
  Seconds(2.8f);
  EXPECT_TRUE(boom->IsPlaying());
  Seconds(0.3f);
  EXPECT_FALSE(boom->IsPlaying()) << "a 3 s clip ends after 3 s";

  // A repeated sound reuses its object; loop and start time stay as they were.
  sound->PlaySound("Sound/effect/boom.ogg", 0.0f, 1.5f, true);
  EXPECT_EQ(SoundObjects(), 1u);
  EXPECT_TRUE(boom->IsPlaying());
  EXPECT_FALSE(boom->audio->loop);
  // Other sound types go through their own layer; a start time goes into the clip.
  sound->PlaySound("Sound/story/absent.ogg", SoundType::Story, 0.0f, 0.0f, false);
  sound->PlaySound("Sound/skill/slash.ogg", SoundType::SKILL, 0.0f, 1.0f, false);
  Settle();
  // The clip starts at 1 s and may have run up to 0.05 s during Settle, so 0.06 is just enough
  // tolerance.
  EXPECT_NEAR(Cached("Sound/skill/slash.ogg")->audio->GetTime(), 1.0f, 0.06f);
}

// Two gates are tested apart: first the volume, where 0.05 is refused and 0.1 is accepted, then
// the layer mask at an accepted volume. A refused request must not even create an object.
TEST_F(SoundManagerTest, NothingPlaysBelowTheVolumeThresholdOrOnASilencedLayer) {
  User_Config::SoundVolumn = 0.05f;
  sound->PlayEffectSound("hit", engine::Vector3(0, 0, 0), false);
  sound->PlaySkillSound("slash", 1, 0, engine::Vector3(0, 0, 0), 128, false, 0.6f, 1.2f, "ogg");
  sound->PlayTalkSound("hello", 1, 0, engine::Vector3(0, 0, 0));
  sound->PlayUISound("button-down");
  sound->PlaySound("Sound/effect/boom.ogg", 0, false);
  Settle();
  EXPECT_EQ(SoundObjects(), 0u);
  EXPECT_FALSE(sound->CanPlaySoundEffect(SoundType::UI));
  User_Config::SoundVolumn = 0.1f;
  EXPECT_TRUE(sound->CanPlaySoundEffect(SoundType::UI));

  // Layers: 0 silences all whatever `active` says, -1 enables all.
  sound->SetActiveLayer(0, true);
  EXPECT_EQ(sound->SoundLayer(), 0);
  EXPECT_FALSE(sound->IsActiveLayer(SoundType::BGM));
  sound->SetActiveLayer(-1, false);
  EXPECT_EQ(sound->SoundLayer(), -1);
  // Starting from -1, with all bits set, this clears just the bit of the UI type, so TALK stays
  // active.
  sound->SetActiveLayer(static_cast<int>(SoundType::UI), false);
  EXPECT_FALSE(sound->IsActiveLayer(SoundType::UI));
  EXPECT_TRUE(sound->IsActiveLayer(SoundType::TALK));
  sound->PlayButtonDownSound();
  Settle();
  EXPECT_EQ(SoundObjects(), 0u);
  sound->SetActiveLayer(static_cast<int>(SoundType::UI), true);
  sound->PlayButtonDownSound();
  Settle();
  EXPECT_TRUE(Playing("Sound/ui/button-down.ogg"));
  // The music switch gates only the music.
  User_Config::isMusic = 0;
  EXPECT_FALSE(sound->CanPlayBackSound());
  // With the music switched off not even a record is made, so there is no current music to stop
  // later.
  sound->PlayBGM("main", 1);
  EXPECT_EQ(sound->Bgm(), nullptr);
}

TEST_F(SoundManagerTest, UltimateVoicesAreLimitedToOnePerFiveSeconds) {
  // Real time passes with the steps here.
  engine::Time::SetRealtimeFromSteps(true);
  auto play = [&](const char* name) {
    sound->PlaySkillSound(name, 1, 0, engine::Vector3(0, 0, 0), 128, false, 0.6f, 1.2f, "ogg");
    Settle();
  };
  const std::string a = "Sound/skill/a_dazhao.ogg";
  play("a_dazhao");  // at 0
  ASSERT_TRUE(Playing(a));
  EXPECT_FLOAT_EQ(Cached(a)->audio->GetVolume(), 0.5f * 0.7f) << "SoundVolumn x volume x 0.7";
  EXPECT_FLOAT_EQ(Cached(a)->minPitch, 0.6f);
  // This runs 4 s. Together with the Settle in play, the next request comes at 4.05 s, inside the
  // five seconds, and the old clip is over, so a playing sound could only be a new one.
  Seconds(3.95f);    // the 3 s clip has ended
  play("a_dazhao");  // 4 s after: refused
  EXPECT_FALSE(Playing(a));
  Seconds(1.95f);
  // The time is now about 6.1 s. Counted from the refused request it would be only 2 s, so this
  // also shows that a refusal does not restart the wait.
  play("a_dazhao");  // 6 s after the first: plays
  EXPECT_TRUE(Playing(a));

  // A different voice in between resets the limiter.
  Seconds(3.5f);
  play("b_dazhao");
  Seconds(1.0f);
  // Only 4.6 s have passed since this voice last played at 6.1 s. It would be refused if the other
  // voice had not come in between.
  play("a_dazhao");
  EXPECT_TRUE(Playing(a));
  // Other skill sounds are never limited.
  play("slash");
  play("slash");
  EXPECT_TRUE(Playing("Sound/skill/slash.ogg"));
}

TEST_F(SoundManagerTest, MusicFadesInKeepsPlayingAndFadesOut) {
  // The record is current at once, before its clip arrives. The volume of 1.5 is above what a
  // source can hold, which separates the fade's target from the stored default.
  sound->PlayBGM("main", 1.5f);
  AudioDataPtr music = sound->Bgm();
  ASSERT_NE(music, nullptr);
  EXPECT_FLOAT_EQ(music->defaultVol, 1.0f) << "made with at most 1";
  EXPECT_EQ(sound->Sounds().Count(), 0) << "the music is never cached";
  Step(0.01f);
  Step(0.01f);  // the clip arrives and the fade starts with this frame's delta
  ASSERT_NE(music->audio->GetClip(), nullptr);
  EXPECT_TRUE(music->audio->loop);
  Step(0.1f);
  // The fade has run 0.01 + 0.1 = 0.11 s of its 0.5 s, so the volume is 1.5 x 0.22 = 0.33. A
  // target of 1 would give 0.22.
  EXPECT_NEAR(music->audio->GetVolume(), 1.5f * 0.11f / 0.5f, 1e-4) << "towards 1.5, not 1";
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(music->audio->GetVolume(), 1.0f) << "a source holds at most 1";

  // The same music again: only its volume.
  Seconds(0.5f);
  // No frame is stepped between this reading and the comparison, so the times must match exactly;
  // a restart would set the position back.
  const float at = music->audio->GetTime();
  sound->PlayBGM("main", 0.3f);
  EXPECT_EQ(sound->Bgm(), music);
  EXPECT_FLOAT_EQ(music->audio->GetVolume(), 0.3f);
  EXPECT_FLOAT_EQ(music->audio->GetTime(), at) << "not restarted";
  sound->PauseMusic();
  EXPECT_FALSE(music->IsPlaying());
  sound->ReplayMusic();
  EXPECT_TRUE(music->IsPlaying());
  sound->ChangeMusicVolume(0.25f);
  EXPECT_FLOAT_EQ(music->audio->GetVolume(), 0.25f);

  // Other music replaces it; LastBgmDown lets the current one fade out and go.
  sound->PlayBGM("fight", 1);
  Settle();
  // The record outlives its object because the test still holds it; its go handle turns false once
  // the object is destroyed.
  EXPECT_FALSE(music->go) << "the old music is destroyed";
  AudioDataPtr fight = sound->Bgm();
  Seconds(1.0f);
  // The music stops being current immediately, but its object lives on until the fade ends, within
  // the 0.6 s stepped below.
  sound->LastBgmDown();
  EXPECT_EQ(sound->Bgm(), nullptr);
  EXPECT_TRUE(fight->go);
  sound->Clear();  // music still fading out stays
  EXPECT_EQ(SoundObjects(), 1u);
  Seconds(0.6f);
  EXPECT_FALSE(fight->go);
  EXPECT_EQ(SoundObjects(), 0u);
  sound->PlayBGM("main", 1);
  Settle();
  // Unlike LastBgmDown there is no fade: one frame later the object is gone.
  sound->StopBGM();
  EXPECT_EQ(sound->Bgm(), nullptr);
  Step();
  EXPECT_EQ(SoundObjects(), 0u);
}

TEST_F(SoundManagerTest, ATalkSoundIsNotRepeatedNorEvictedWhilePlaying) {
  sound->PlayTalkSound("story", 1.0f, 0.0f, engine::Vector3(1, 2, 3));
  Settle();
  AudioDataPtr talk = Cached("Sound/talk/story.ogg");
  ASSERT_TRUE(talk && talk->IsPlaying());
  EXPECT_EQ(talk->audio->GetPriority(), 123);
  EXPECT_FLOAT_EQ(talk->audio->maxDistance, 15.0f);
  EXPECT_EQ(talk->go->GetTransform()->Position(), engine::Vector3(1, 2, 3));
  EXPECT_TRUE(sound->IsPlaying("story", SoundType::TALK, "ogg"));
  const float at = talk->audio->GetTime();
  Step();
  // The different position shows whether the request was ignored, and the later play time shows
  // that the clip was not restarted.
  sound->PlayTalkSound("story", 1.0f, 0.0f, engine::Vector3(0, 0, 0));
  EXPECT_EQ(talk->go->GetTransform()->Position(), engine::Vector3(1, 2, 3)) << "ignored";
  EXPECT_GT(talk->audio->GetTime(), at);

  // Fill the cache past 15 with sounds used more often than the talk sound: it stays.
  std::vector<std::string> others;
  for (const char* n : kShort) others.push_back(n);
  for (const char* n : kLong) others.push_back(n);
  // Adds 16 sounds, and fire.wav after them, to the talk sound, which makes 18 for a cache of 15.
  // The whole loop takes only about 0.8 s, so the 3 s talk clip plays throughout.
  for (const std::string& n : others) {
    if (n == "talk/story" || n.starts_with("bgm/") || n.find('.') != std::string::npos) continue;
    sound->PlaySound("Sound/" + n + ".ogg", 0, false);
    sound->PlaySound("Sound/" + n + ".ogg", 0, false);
    Settle();
    // The third request comes after Settle and so finds the cached sound, which raises its use
    // count above that of the talk sound.
    sound->PlaySound("Sound/" + n + ".ogg", 0, false);
  }
  sound->PlaySound("Sound/effect/fire.wav", 0, false);
  Settle();
  EXPECT_GT(sound->Sounds().Count(), 0);
  // The bound is one above the usual 15, leaving room for the talk sound that may not be evicted.
  EXPECT_LE(sound->Sounds().Count(), 16);
  EXPECT_TRUE(sound->Sounds().ContainsKey("Sound/talk/story.ogg")) << "a playing talk sound is never evicted";
  EXPECT_TRUE(talk->go);
}

TEST_F(SoundManagerTest, EvictedSoundsAreDestroyed) {
  std::vector<std::string> paths;
  // Gives 11 long and 6 short paths, 17 in all, so two must be evicted. Music is left out because
  // it is never cached.
  for (const char* n : kLong)
    if (std::string(n).find('.') == std::string::npos && !std::string(n).starts_with("bgm/"))
      paths.push_back("Sound/" + std::string(n) + ".ogg");
  for (const char* n : kShort) paths.push_back("Sound/" + std::string(n) + ".ogg");
  ASSERT_GE(paths.size(), 16u);
  for (const std::string& p : paths) {
    sound->PlaySound(p, 0, false);
    Settle();
  }
  EXPECT_EQ(sound->Sounds().Count(), 15);
  // Each path was requested once, so the use counts are equal and the earliest entry is the one to
  // go.
  EXPECT_FALSE(sound->Sounds().ContainsKey(paths[0])) << "the least used goes first";
  Step();
  EXPECT_EQ(SoundObjects(), 15u);
}

TEST_F(SoundManagerTest, TwoRequestsBeforeTheClipArriveBothPlayAndTheSecondGoesWhenItStops) {
  // Neither request finds a cached sound, since caching waits for the clip, so each makes its own
  // object. The first to arrive takes the cache entry and the second is kept in Strays until it
  // stops.
  sound->PlayUISound("tab");
  sound->PlayUISound("tab");
  EXPECT_EQ(SoundObjects(), 2u);
  Settle();
  EXPECT_EQ(sound->Sounds().Count(), 1);
  ASSERT_EQ(sound->Strays().size(), 1u);
  AudioDataPtr first = Cached("Sound/ui/tab.ogg");
  // Holding the record here lets the test check its object after the manager has emptied the list.
  AudioDataPtr second = sound->Strays()[0];
  EXPECT_TRUE(first->IsPlaying());
  EXPECT_TRUE(second->IsPlaying());
  Seconds(0.7f);  // both 0.5 s clips have ended
  EXPECT_TRUE(sound->Strays().empty());
  EXPECT_FALSE(second->go) << "not leaked";
  EXPECT_TRUE(first->go) << "the cached one stays";

  // At Clear a playing stray goes too.
  sound->PlaySound("Sound/effect/boom.ogg", 0, false);
  sound->PlaySound("Sound/effect/boom.ogg", 0, false);
  Settle();
  ASSERT_EQ(sound->Strays().size(), 1u);
  sound->Clear();
  Step();
  EXPECT_EQ(SoundObjects(), 0u);
  EXPECT_EQ(sound->Sounds().Count(), 0);
}

TEST_F(SoundManagerTest, AFailedLoadIsLoggedAndItsObjectDestroyed) {
  LogCapture log;
  // PlaySound creates its object before the load fails, so the final count of one proves that the
  // failure removed it again.
  sound->PlaySound("Sound/effect/absent.ogg", 0, false);
  sound->PlayBGM("absent", 1);
  Settle();
  EXPECT_TRUE(log.Contains(LogLevel::Exception, "Cant Load AudioClip! Path :Sound/effect/absent.ogg"));
  EXPECT_TRUE(log.Contains(LogLevel::Exception, "Cant Load AudioClip! Path :Sound/bgm/absent.ogg"));
  EXPECT_EQ(sound->Sounds().Count(), 0);
  EXPECT_EQ(SoundObjects(), 1u) << "only the music record, which stays current";
  // Without a loader nothing arrives either.
  SoundManager::clipLoader.Reset();
  sound->PlaySound("Sound/effect/boom.ogg", 0, false);
  Settle();
  EXPECT_EQ(sound->Sounds().Count(), 0);
  EXPECT_EQ(SoundObjects(), 1u);
}

TEST_F(SoundManagerTest, StoppingByNameTypeAndPath) {
  sound->PlaySound("Sound/effect/boom.ogg", 0, false);
  sound->PlaySound("Sound/effect/fire.wav", 0, false);
  sound->PlaySound("Sound/skill/slash.ogg", SoundType::SKILL, 0, 0, false);
  Settle();
  // StopEffectSound appends ".ogg" to a name without a dot, and stopping leaves the record in the
  // cache for the next request.
  sound->StopEffectSound("boom", SoundType::EFFECT);  // "boom.ogg"
  EXPECT_FALSE(Playing("Sound/effect/boom.ogg"));
  EXPECT_TRUE(sound->Sounds().ContainsKey("Sound/effect/boom.ogg")) << "stays cached";
  sound->StopEffectSound("fire", SoundType::EFFECT);  // "fire.ogg": not this one
  EXPECT_TRUE(Playing("Sound/effect/fire.wav"));
  sound->StopEffectSound("fire.wav", SoundType::EFFECT);  // a dot: as it is
  EXPECT_FALSE(Playing("Sound/effect/fire.wav"));
  sound->StopSound(SoundType::EFFECT);
  EXPECT_TRUE(Playing("Sound/skill/slash.ogg")) << "only that type";
  sound->StopSound(SoundType::SKILL);
  EXPECT_FALSE(Playing("Sound/skill/slash.ogg"));
  sound->PlaySound("Sound/effect/boom.ogg", 0, false);
  EXPECT_TRUE(sound->IsPlaying("boom", SoundType::EFFECT, "ogg"));
  sound->StopSound("boom", SoundType::EFFECT);
  EXPECT_FALSE(sound->IsPlaying("boom", SoundType::EFFECT, "ogg"));
  sound->PlaySound("Sound/effect/boom.ogg", 0, false);
  sound->StopSound("Sound/effect/boom.ogg");
  EXPECT_FALSE(Playing("Sound/effect/boom.ogg"));
  sound->StopSound("Sound/effect/none.ogg");  // not cached: nothing

  // A cached sound whose object was destroyed elsewhere is dropped at its next request.
  AudioDataPtr boom = Cached("Sound/effect/boom.ogg");
  // The cache still holds the record, now with a dead object. The next request removes the entry,
  // which is checked before any frame could bring in a new clip; the request after that loads it
  // again.
  engine::DestroyImmediate(boom->go.Get());
  sound->PlaySound("Sound/effect/boom.ogg", 0, false);
  EXPECT_FALSE(sound->Sounds().ContainsKey("Sound/effect/boom.ogg"));
  sound->PlaySound("Sound/effect/boom.ogg", 0, false);
  Settle();
  EXPECT_TRUE(Playing("Sound/effect/boom.ogg")) << "loaded anew";

  // Without arguments this empties the whole cache, whereas the forms with a name or type only
  // silence sounds.
  sound->StopEffectSound();
  EXPECT_EQ(sound->Sounds().Count(), 0);
  Step();
  EXPECT_EQ(SoundObjects(), 0u);
}

TEST_F(SoundManagerTest, VolumesAndMuting) {
  sound->PlaySkillSound("slash", 1, 0, engine::Vector3(0, 0, 0), 128, false, 1, 1, "ogg");
  sound->PlayEffectSound("hit", engine::Vector3(0, 0, 0), false);
  // Set after the request but before the clip arrives. Had the factor been read on arrival, the
  // volume would be 0.25 instead of 0.5.
  lua->mainLua()->DoString("Game.vol['hit'] = 0.5");
  Settle();
  AudioDataPtr skill = Cached("Sound/skill/slash.ogg");
  AudioDataPtr hit = Cached("Sound/effect/hit.ogg");
  EXPECT_FLOAT_EQ(hit->audio->GetVolume(), 0.5f) << "the factor was read when played";
  // The skill sound's default volume is 0.5 x 0.7 = 0.35, so it becomes 0.28, while the effect
  // follows the new volume directly. SoundVolumn itself stays 0.5, which is what CloseSound(false)
  // goes back to.
  sound->ChangeSoundVolume(0.8f);
  EXPECT_FLOAT_EQ(skill->audio->GetVolume(), 0.35f * 0.8f) << "its default volume x the new one";
  EXPECT_FLOAT_EQ(hit->audio->GetVolume(), 0.8f);
  sound->CloseSound(true);
  EXPECT_FLOAT_EQ(hit->audio->GetVolume(), 0.0f);
  // The muting is remembered, not just applied once: a request made while sound is closed also
  // plays at 0.
  sound->PlayEffectSound("hit", engine::Vector3(0, 0, 0), false);
  EXPECT_FLOAT_EQ(hit->audio->GetVolume(), 0.0f) << "muted while closed";
  sound->CloseSound(false);
  EXPECT_FLOAT_EQ(hit->audio->GetVolume(), 0.5f) << "back to SoundVolumn";
  EXPECT_FLOAT_EQ(skill->audio->GetVolume(), 0.35f * 0.5f);
}

TEST_F(SoundManagerTest, UiSoundsExcludeEachOtherByWeight) {
  sound->AddAudioCompatible("long-b", 5, {"long-a"});
  // If this call replaced the rule, "long-b" would have no partners and "long-a" would go on
  // playing in the first check below.
  sound->AddAudioCompatible("long-b", 99, {});  // a second call changes nothing
  sound->AddAudioCompatible("long-a", 1, {"long-b"});
  sound->AddAudioCompatible("long-c", 1, {"long-a"});
  sound->AddAudioCompatible("open", 1, {"close"});  // "close" has no rule
  const std::string a = "Sound/ui/long-a.ogg", b = "Sound/ui/long-b.ogg", c = "Sound/ui/long-c.ogg";
  sound->PlayUISound("long-a");
  Settle();
  // "long-b" weighs 5 and its playing partner 1, so the partner is stopped. The clips last 3 s, so
  // they cannot have ended by themselves between these steps.
  sound->PlayUISound("long-b");  // a lower weight partner plays: it stops
  Settle();
  EXPECT_FALSE(Playing(a));
  EXPECT_TRUE(Playing(b));
  sound->PlayUISound("long-a");  // the partner weighs more: both play
  EXPECT_TRUE(Playing(a));
  EXPECT_TRUE(Playing(b));
  sound->PlayUISound("long-c");  // equal weight: both play
  Settle();
  EXPECT_TRUE(Playing(a));
  EXPECT_TRUE(Playing(c));
  sound->PlayUISound("close");
  Settle();
  // "close" lasts 0.5 s and has played for less than 0.1 s, so it is still running when "open" is
  // checked. The sound is loaded and cached even though it may not start.
  sound->PlayUISound("open");  // a playing partner without a rule keeps it from playing
  Settle();
  EXPECT_TRUE(Playing("Sound/ui/close.ogg"));
  EXPECT_FALSE(Playing("Sound/ui/open.ogg"));
  EXPECT_TRUE(sound->Sounds().ContainsKey("Sound/ui/open.ogg")) << "cached all the same";
}

TEST_F(SoundManagerTest, TheSoundParentStaysInPlace) {
  engine::SceneObject* parent = sound->SoundParent();
  EXPECT_EQ(parent->Name(), "_SoundParent");
  parent->GetTransform()->SetLocalPosition(engine::Vector3(5, 5, 5));
  parent->GetTransform()->SetLocalScale(engine::Vector3(2, 2, 2));
  // Each call to SoundParent returns the same object and resets its local position and scale,
  // undoing the changes made just before.
  EXPECT_EQ(sound->SoundParent(), parent);
  EXPECT_EQ(parent->GetTransform()->LocalPosition(), engine::Vector3(0, 0, 0));
  EXPECT_EQ(parent->GetTransform()->LocalScale(), engine::Vector3(1, 1, 1));
  // The path carries no extension; callers add it. Evenything has no folder of its own, which
  // leaves the two slashes.
  EXPECT_EQ(SoundManager::GetAudioClipPath("x", SoundType::Story), "Sound/story/x");
  EXPECT_EQ(SoundManager::GetAudioClipPath("x", SoundType::Evenything), "Sound//x");
}

TEST_F(SoundManagerTest, ScriptsReachEveryMember) {
  engine::LuaState& state = *lua->mainLua();
  // The calls are split into two functions because clips need frames to arrive: run makes the
  // requests, and after works on sounds already playing. The overloads of PlaySound and StopSound
  // must be told apart by the Lua arguments alone. The results go into the global r so that C++
  // can read them.
  state.DoString(R"(
    function run(s)
      local T = Brimwick.SoundType
      local v = Vector3.New(0, 0, 0)
      s:AddAudioCompatible("tab", 2, { "close" })
      r = {}
      r.back = s:CanPlayBackSound()
      r.effect = s:CanPlaySoundEffect(T.UI)
      s:PlayBGM("main", 1)
      s:PlaySkillSound("slash", 1, 0, v, 128, false, 0.6, 1.2, "ogg")
      s:PlaySound("Sound/effect/boom.ogg", 0, false)
      s:PlaySound("Sound/effect/fire.wav", 0, 0, false)
      s:PlaySound("Sound/skill/a_dazhao.ogg", T.SKILL, 0, 0, false)
      s:PlayEffectSound("hit", v, false)
      s:PlayTalkSound("hello", 1, 0, v)
      s:PlayButtonDownSound()
      s:PlayUISound("tab")
    end
    function after(s)
      local T = Brimwick.SoundType
      r.playing = s:IsPlaying("boom", T.EFFECT, "ogg")
      s:ChangeMusicVolume(0.5)
      s:ChangeSoundVolume(0.5)
      s:CloseSound(true)
      s:CloseSound(false)
      s:PauseMusic()
      s:ReplayMusic()
      s:StopEffectSound("boom", T.EFFECT)
      r.stopped = not s:IsPlaying("boom", T.EFFECT, "ogg")
      s:StopSound(T.SKILL)
      s:StopSound("hello", T.TALK)
      s:StopSound("Sound/ui/tab.ogg")
      r.active = s:IsActiveLayer(T.UI)
      s:SetActiveLayer(T.UI, false)
      r.layer = s.SoundLayer
      s:SetActiveLayer(-1, true)
      s:LastBgmDown()
      s:StopBGM()
      s:StopEffectSound()
      s:Clear()
    end
  )");
  state.GetFunction("run").Call(sound);
  Settle();
  EXPECT_NE(sound->Bgm(), nullptr);
  EXPECT_TRUE(Playing("Sound/effect/fire.wav"));
  EXPECT_TRUE(Playing("Sound/skill/a_dazhao.ogg"));
  EXPECT_TRUE(Playing("Sound/talk/hello.ogg"));
  EXPECT_TRUE(Playing("Sound/ui/button-down.ogg"));
  EXPECT_TRUE(Playing("Sound/ui/tab.ogg"));
  state.GetFunction("after").Call(sound);
  EXPECT_TRUE(Eval<bool>(state, "r.back and r.effect and r.playing and r.stopped and r.active"));
  // Clearing the UI bit, 8, from -1 leaves ~8, which is -9.
  EXPECT_EQ(Eval<int>(state, "r.layer"), ~8);
  EXPECT_EQ(sound->SoundLayer(), -1);
  Step();
  // LastBgmDown came first in the script, so StopBGM found no current music, and Clear leaves a
  // fading one alone.
  EXPECT_EQ(SoundObjects(), 1u) << "the music fading out";
  Seconds(0.6f);
  EXPECT_EQ(SoundObjects(), 0u);
  // A script error in the volume factor reaches the caller.
  state.DoString("function Game.GetSoundEffectVol() error('no factor') end");
  state.DoString("function fail(s) s:PlayUISound('tab') end");
  // The error starts in a script, passes through the C++ PlayUISound and the calling Lua function,
  // and must arrive here as a LuaError.
  EXPECT_THROW(state.GetFunction("fail").Call(sound), engine::LuaError);
}

}  // namespace
}  // namespace Brimwick
