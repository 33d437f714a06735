#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine {
namespace {

TEST(AudioSourceTest, PlaysForTheClipsLengthOfRealTime) {
  SceneObject* object = SceneObject::Create("speaker");
  auto* source = object->AddComponent<AudioSource>();
  source->Play();
  EXPECT_FALSE(source->IsPlaying()) << "nothing to play without a clip";
  source->SetClip(std::make_shared<AudioClip>("c", 150, 1, 100));
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  Time::SetTimeScale(0.0f);  // sound follows real time, not game time
  Engine::Get().Step(1.0f);
  EXPECT_TRUE(source->IsPlaying());
  Engine::Get().Step(0.6f);
  EXPECT_FALSE(source->IsPlaying());
  source->loop = true;
  source->Play();
  Engine::Get().Step(5.0f);
  EXPECT_TRUE(source->IsPlaying());
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->PlayCount(), 2);
  Engine::Reset();
}

}  // namespace
}  // namespace engine
