/*
 * Plays clips in fixed steps of 0.1 s and checks which events fire in which frame, and what time
 * and playing state each clip is left with. The fixture puts an EventSink and an Animation on one
 * object: a clip event names a method as a string, the step that reaches its time calls that
 * method on the sink, and the sink logs the call. Clips are built in code, except in the last
 * test, which loads them from an in-memory bundle along with a template that refers to them.
 */
#include "engine/anim/animation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/asset/bundle.h"
#include "engine/asset/object_template.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/startup/engine_types.h"

namespace engine {
namespace {

// Notes each animation event that reaches it, with the clip time it came at.
class EventSink : public Component {
  ZR5_TYPE(EventSink, Component, "Test.EventSink")
 public:
  // An event carries only a method's name, so a method must be listed here under that same string
  // for an event to reach it.
  static void Describe(TypeBuilder<EventSink>& t) {
    t.Method("Hit", &EventSink::Hit).Method("End", &EventSink::End).Method("StopAll", &EventSink::StopAll);
  }
  // The number after the @ is the frame count, which is 0 during the first step, so "Hit@1" means
  // the second step.
  void Hit() { calls.push_back("Hit@" + std::to_string(Time::FrameCount())); }
  void End() { calls.push_back("End@" + std::to_string(Time::FrameCount())); }
  // Calls back into the Animation while it is still running the events of the current step.
  void StopAll() {
    calls.push_back("StopAll");
    GetSceneObject()->GetComponent<Animation>()->Stop();
  }
  std::vector<std::string> calls;
};

std::shared_ptr<AnimationClip> Clip(std::string name, float length, WrapMode mode,
                                    std::vector<AnimationEvent> events = {}) {
  auto clip = std::make_shared<AnimationClip>();
  clip->SetName(std::move(name));
  clip->length = length;
  clip->wrapMode = mode;
  clip->events = std::move(events);
  return clip;
}

class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterEngineTypes();
    // The bundle test's template names this type as "Test.EventSink", so it has to be registered
    // before that template is loaded.
    TypeRegistry::Register<EventSink>();
    object = SceneObject::Create("model");
    sink = object->AddComponent<EventSink>();
    animation = object->AddComponent<Animation>();
  }
  void TearDown() override { Engine::Reset(); }
  // Steps of 0.1 s: frame n ends at (n + 1) / 10 s.
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) Engine::Get().Step(0.1f);
  }

  SceneObject* object = nullptr;
  EventSink* sink = nullptr;
  Animation* animation = nullptr;
};

TEST_F(AnimationTest, AClipPlayedOnceRunsItsEventsThenStopsAtItsEnd) {
  // The events are listed out of time order but must fire by time: 0 in frame 0, 0.15 in frame 1,
  // and 0.35 in frame 3, which covers 0.3 to 0.4.
  animation->AddClip(Clip("hurt", 0.35f, WrapMode::Default, {{0.35f, "End"}, {0, "Hit"}, {0.15f, "Hit"}}),
                     "hurt");
  ASSERT_TRUE(animation->Play("hurt"));
  EXPECT_TRUE(animation->IsPlaying("hurt"));
  Steps(1);  // 0 .. 0.1: the event at the start is due in the first step
  Steps(1);  // 0.1 .. 0.2
  EXPECT_EQ(sink->calls, (std::vector<std::string>{"Hit@0", "Hit@1"}));
  EXPECT_NEAR(animation->GetState("hurt")->time, 0.2f, 1e-5f);
  Steps(1);
  EXPECT_TRUE(animation->IsPlaying());
  Steps(1);  // passes 0.35: the end event, then the clip stops and its time goes back
  EXPECT_EQ(sink->calls.back(), "End@3");
  EXPECT_FALSE(animation->IsPlaying());
  EXPECT_EQ(animation->GetState("hurt")->time, 0.0f);
  Steps(3);
  EXPECT_EQ(sink->calls.size(), 3u) << "nothing more once stopped";
}

TEST_F(AnimationTest, ALoopingClipRunsItsEventsEveryPassAndSpeedScalesTime) {
  animation->AddClip(Clip("idle", 0.2f, WrapMode::Loop, {{0, "Hit"}}), "idle");
  animation->Play("idle");
  Steps(5);  // 0.5 s: passes start at 0, 0.2, 0.4
  // An event that falls exactly on the end of a step belongs to that step: 0.2 is reached at the
  // end of frame 1 and 0.4 at the end of frame 3.
  EXPECT_EQ(sink->calls, (std::vector<std::string>{"Hit@0", "Hit@1", "Hit@3"}));
  EXPECT_TRUE(animation->IsPlaying("idle"));
  sink->calls.clear();
  animation->GetState("idle")->speed = 2;  // 0.2 of clip time per step: a pass per step
  // Clip time runs from 0.5 to 0.9 here and crosses the pass starts at 0.6 and 0.8, one in each
  // step.
  Steps(2);
  EXPECT_EQ(sink->calls.size(), 2u);

  // A clip's own mode wins over the component's; a state's own mode over both.
  animation->wrapMode = WrapMode::Once;
  EXPECT_TRUE(animation->IsPlaying("idle"));
  // The change applies to a clip that is already playing: the next step passes the end, and the
  // clip stops instead of starting another pass.
  animation->GetState("idle")->wrapMode = WrapMode::Once;
  Steps(1);
  EXPECT_FALSE(animation->IsPlaying());
}

TEST_F(AnimationTest, ClampForeverHoldsTheEndAndPlayingAnotherClipStopsTheFirst) {
  animation->AddClip(Clip("die", 0.15f, WrapMode::ClampForever, {{0.15f, "End"}}), "die");
  animation->AddClip(Clip("idle", 1, WrapMode::Loop), "idle");
  animation->Play("die");
  Steps(4);
  // Frame 1 covers 0.1 to 0.2 and so passes 0.15. Frames 2 and 3 only hold the time there, and
  // must not fire the end event again.
  EXPECT_EQ(sink->calls, (std::vector<std::string>{"End@1"})) << "the end event once";
  EXPECT_TRUE(animation->IsPlaying("die"));
  EXPECT_FLOAT_EQ(animation->GetState("die")->time, 0.15f);
  animation->Play("idle");
  EXPECT_FALSE(animation->IsPlaying("die"));
  EXPECT_TRUE(animation->IsPlaying("idle"));
  EXPECT_FALSE(animation->Play("missing")) << "no such clip: nothing changes";
  EXPECT_TRUE(animation->IsPlaying("idle"));
  animation->Stop("idle");
  EXPECT_FALSE(animation->IsPlaying());
}

TEST_F(AnimationTest, EventsAddedAtRunTimeAndAnEventThatStopsTheAnimation) {
  auto clip = Clip("attack1", 1, WrapMode::Once);
  animation->AddClip(clip, "attack1");
  // The clip was handed over before these events were added, so they fire only if the Animation
  // sees later changes to the shared clip. Both fall due in the third step; StopAll was added
  // first and runs first, which drops End.
  clip->AddEvent({0.25f, "StopAll"});
  clip->AddEvent({0.25f, "End"});
  animation->Play("attack1");
  Steps(5);
  EXPECT_EQ(sink->calls, (std::vector<std::string>{"StopAll"})) << "the stop ends the step's events";
  EXPECT_FALSE(animation->IsPlaying());
}

TEST_F(AnimationTest, ClipsComeFromDataEntriesThatATemplateNamesAndPlayAutomatically) {
  BundleWriter w("role.ab");
  w.Add("assets/res/role/Role.prefab", AssetType::Template, std::string_view(R"({
    "components": [ { "type": "Test.EventSink" },
                    { "type": "Engine.Animation", "fields": {
                        "clip": { "asset": "idle.asset" },
                        "clips": [ { "asset": "victory.asset" } ] } } ] })"));
  // The clip data holds no name of its own: "idle" and "victory" come from the file names of the
  // entries.
  w.Add("assets/res/role/idle.asset", AssetType::Data, std::string_view(R"({
    "type": "Engine.AnimationClip", "fields": { "length": 0.3, "wrapMode": 2, "events": [[0.1, "Hit"]] } })"));
  w.Add("assets/res/role/victory.asset", AssetType::Data,
        std::string_view(R"({"type": "Engine.AnimationClip", "fields": {"length": 2}})"));
  Handle<Bundle> bundle = Bundle::LoadFromMemory(w.Finish());
  auto role = bundle->LoadAsset<TemplateAsset>("Role");
  ASSERT_TRUE(role);
  SceneObject* copy = Instantiate(*role->Prototype());
  auto* played = copy->GetComponent<Animation>();
  ASSERT_NE(played, nullptr);
  EXPECT_TRUE(played->IsPlaying("idle")) << "the default clip plays when the component is enabled";
  ASSERT_NE(played->GetClip("victory"), nullptr);
  EXPECT_FLOAT_EQ(played->GetClip("victory")->length, 2);
  EXPECT_EQ(played->GetClipCount(), 2);
  // The event is due at 0.1 and, one pass of 0.3 later, at 0.4, so four steps reach it twice.
  Steps(4);
  EXPECT_EQ(copy->GetComponent<EventSink>()->calls.size(), 2u) << "the loop's event in two passes";
  // Unloading with true takes the clips away even though the component still refers to them.
  // Looking them up must then give null, and the step that follows must cope with a playing clip
  // that is gone.
  bundle->Unload(true);
  EXPECT_EQ(played->GetClip("idle"), nullptr) << "the clip went with its bundle";
  EXPECT_EQ(played->GetState("idle"), nullptr);
  Steps(1);
}

}  // namespace
}  // namespace engine
