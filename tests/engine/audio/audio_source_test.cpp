/*
 * Drives an audio source with hand-made clips and fixed engine steps, and checks its position and
 * playing state after each. Position moves by the unscaled step times the pitch, and the first
 * step after a start or a resume does not count, so N steps move it by N - 1. Step lengths are
 * mostly eighths and quarters, which floats hold exactly, so the sums carry no rounding error.
 * Each test gets a fresh source that does not play by itself, and the time scale is restored
 * afterwards.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine {
namespace {

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = SceneObject::Create("sound")->AddComponent<AudioSource>();
    source->playOnAwake = false;
  }
  void TearDown() override {
    Time::SetTimeScale(1.0f);
    Engine::Reset();
  }
  static void Steps(int count, float dt) {
    for (int i = 0; i < count; ++i) Engine::Get().Step(dt);
  }
  // A clip of `seconds` at 1 kHz.
  static std::shared_ptr<AudioClip> Clip(float seconds) {
    // At 1000 samples per second the count is the length in milliseconds, so 1.5 s gives 1500
    // samples; the cast drops any fraction.
    return std::make_shared<AudioClip>("clip", static_cast<std::int64_t>(seconds * 1000), 1, 1000);
  }

  AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, AClipEndsOnTimeInRealSecondsTimesThePitch) {
  source->SetClip(Clip(1.0f));
  Time::SetTimeScale(0.25f);  // the scaled clock does not move sound
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  Engine::Get().Step(0.125f);  // the frame it started in does not move it
  EXPECT_FLOAT_EQ(source->GetTime(), 0.0f);
  Steps(7, 0.125f);
  EXPECT_FLOAT_EQ(source->GetTime(), 0.875f);
  EXPECT_TRUE(source->IsPlaying());
  Engine::Get().Step(0.125f);
  EXPECT_FALSE(source->IsPlaying()) << "ended at 1 s";
  EXPECT_FLOAT_EQ(source->GetTime(), 0.0f);

  source->SetPitch(2.0f);
  source->Play();
  // The first step is the starting frame; the other two move 2 * 0.125 * 2 = 0.5 s.
  Steps(3, 0.125f);
  EXPECT_FLOAT_EQ(source->GetTime(), 0.5f);
  Steps(2, 0.125f);
  EXPECT_FALSE(source->IsPlaying()) << "twice as fast";
}

TEST_F(AudioSourceTest, ADelayCountsAsPlayingAndALoopWraps) {
  source->SetClip(Clip(0.5f));
  source->loop = true;
  source->Play(0.25f);
  Engine::Get().Step(0.125f);  // the frame it was asked in
  Engine::Get().Step(0.125f);
  EXPECT_TRUE(source->IsPlaying()) << "still waiting";
  EXPECT_FLOAT_EQ(source->GetTime(), 0.0f);
  // The first of these steps uses up the remaining 0.125 s of delay, and the other two play 0.25
  // s.
  Steps(3, 0.125f);
  EXPECT_FLOAT_EQ(source->GetTime(), 0.25f);
  // 0.25 + 3 * 0.125 = 0.625 s, which is 0.125 s past the end of the 0.5 s clip.
  Steps(3, 0.125f);
  EXPECT_FLOAT_EQ(source->GetTime(), 0.125f) << "wrapped around";
  EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PauseKeepsThePositionStopRewinds) {
  source->SetClip(Clip(2.0f));
  // A position set before Play is where playback begins: 0.5 s plus two counted steps of 0.25 s
  // gives 1.0 s.
  source->SetTime(0.5f);
  source->Play();
  Steps(3, 0.25f);
  EXPECT_FLOAT_EQ(source->GetTime(), 1.0f);
  source->Pause();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(source->IsPaused());
  Steps(4, 0.25f);
  EXPECT_FLOAT_EQ(source->GetTime(), 1.0f);
  source->UnPause();
  // Resuming skips its first frame as Play does, so two steps add only 0.25 s.
  Steps(2, 0.25f);
  EXPECT_FLOAT_EQ(source->GetTime(), 1.25f);
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->GetTime(), 0.0f);
  source->SetTime(5.0f);
  EXPECT_FLOAT_EQ(source->GetTime(), 2.0f) << "within the clip";
}

TEST_F(AudioSourceTest, WithoutAClipNothingPlaysAndANewClipStops) {
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
  source->SetClip(Clip(1.0f));
  source->Play();
  Steps(2, 0.25f);
  source->SetClip(Clip(1.0f));
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->GetTime(), 0.0f);
}

TEST_F(AudioSourceTest, PlayCountsEachPlayOfAClipAndALoopPlaysUntilStopped) {
  source->Play();
  EXPECT_EQ(source->PlayCount(), 0) << "nothing to play without a clip";
  source->SetClip(Clip(1.5f));
  source->Play();
  Time::SetTimeScale(0.0f);  // sound follows real time, not game time
  // One counted second leaves the 1.5 s clip playing; the next 0.625 s takes it past the end.
  Steps(2, 1.0f);
  EXPECT_TRUE(source->IsPlaying());
  Engine::Get().Step(0.625f);
  EXPECT_FALSE(source->IsPlaying());
  source->loop = true;
  source->Play();
  // Four counted seconds pass the clip's end twice, yet the loop goes on.
  Steps(5, 1.0f);
  EXPECT_TRUE(source->IsPlaying());
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  // The play without a clip is not counted, and neither are the loop's wraps: one plain play and
  // one looping play make two.
  EXPECT_EQ(source->PlayCount(), 2);
}

TEST_F(AudioSourceTest, SettingsAreClampedAndADisabledSourceStops) {
  source->SetVolume(1.5f);
  EXPECT_FLOAT_EQ(source->GetVolume(), 1.0f);
  source->SetVolume(-1.0f);
  EXPECT_FLOAT_EQ(source->GetVolume(), 0.0f);
  source->SetPriority(300);
  EXPECT_EQ(source->GetPriority(), 256);
  source->SetSpatialBlend(2.0f);
  EXPECT_FLOAT_EQ(source->GetSpatialBlend(), 1.0f);
  source->SetPitch(10.0f);
  EXPECT_FLOAT_EQ(source->GetPitch(), 3.0f);

  source->SetClip(Clip(1.0f));
  source->Play();
  source->GetSceneObject()->SetActive(false);
  EXPECT_FALSE(source->IsPlaying());

  // Play on awake: each enabling on an active object plays.
  source->playOnAwake = true;
  source->GetSceneObject()->SetActive(true);
  EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourceTest, TheDescriptionReachesTheState) {
  // Fields and methods are reached by name through the type description here, and the results are
  // read back from the component itself.
  const TypeInfo& type = AudioSource::StaticType();
  source->SetClip(Clip(1.0f));
  ASSERT_TRUE(type.FindField("volume")->set(*source, Value(0.25)));
  EXPECT_FLOAT_EQ(source->GetVolume(), 0.25f);
  ASSERT_TRUE(type.FindField("rolloffMode")->set(*source, Value(1)));
  EXPECT_EQ(source->rolloffMode, AudioRolloffMode::Linear);
  // The 1 picks the overload of Play that takes one argument, the delay.
  type.FindMethod("Play", 1)->invoke(*source, std::vector<Value>{Value(0.0)});
  EXPECT_EQ(type.FindField("isPlaying")->get(*source).To<bool>(), true);
}

}  // namespace
}  // namespace engine
