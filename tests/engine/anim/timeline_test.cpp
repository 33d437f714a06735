/*
 * Plays a timeline through its director with hand-driven frames of 0.1 s and checks when clips
 * start and end and what a stop, pause, mute or copy does. The fixture's clips write their name
 * and the frame count into one shared log, so a test compares order and timing as plain strings.
 * Play builds the clips' behaviours, each engine step moves the playhead, and the stopped event
 * adds its own line to the log. The last tests leave playback aside and cover copying a tree with
 * a director and reading tracks from JSON data.
 */
#include "engine/anim/timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/virtual_camera.h"
#include "engine/asset/data_asset.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/startup/engine_types.h"

namespace engine {
namespace {

// A clip that notes when the playhead enters and leaves it, and the object its reference resolves to.
struct NoteClip : PlayableAsset {
  explicit NoteClip(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
  struct Behaviour : PlayableBehaviour {
    Behaviour(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void OnBehaviourPlay() override { log.push_back(name + " play@" + std::to_string(Time::FrameCount())); }
    void OnBehaviourPause() override { log.push_back(name + " pause@" + std::to_string(Time::FrameCount())); }
    // Refers to the fixture's log, so the behaviour must not outlive the fixture.
    std::vector<std::string>& log;
    std::string name;
  };
  // The reference is resolved here, when a playable is built, so resolved shows what the director
  // held at that moment and later changes do not reach it.
  std::unique_ptr<PlayableBehaviour> CreatePlayable(TimelineDirector& director) override {
    resolved = reference.Resolve(director);
    return std::make_unique<Behaviour>(log, name);
  }
  std::vector<std::string>& log;
  std::string name;
  // The name must match the one given to SetReferenceValue, which is "source" in the binding test.
  ExposedReference reference{"source"};
  Object* resolved = nullptr;
};

// Clip a runs from 0.2 to 0.5 on the first track and clip b from 0 to 1.0 on the second. They
// overlap, so one run shows starts and ends at different frames as well as the order between
// tracks.
class TimelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterEngineTypes();
    asset = std::make_shared<TimelineAsset>();
    TrackAsset* track = asset->AddTrack("Vistrel Track");
    clip = std::make_shared<NoteClip>(log, "a");
    // The fields are start, length and content, so this clip ends at 0.2 + 0.3 = 0.5.
    track->clips.push_back(TimelineClip{0.2, 0.3, clip});
    asset->AddTrack("Animation Track")
        ->clips.push_back(TimelineClip{0, 1.0, std::make_shared<NoteClip>(log, "b")});
    holder = SceneObject::Create("timeline");
    director = holder->AddComponent<TimelineDirector>();
    // The director gets only a plain pointer; the fixture's shared_ptr is what keeps the asset
    // alive while it plays.
    director->playableAsset = asset.get();
    director->stopped.Add([this](TimelineDirector* d) {
      log.push_back("stopped@" + std::to_string(Time::FrameCount()));
      EXPECT_EQ(d, director);
    });
  }
  // Runs before the fixture's members are destroyed, so the listener that captured this and the
  // behaviours still have a log to write to.
  void TearDown() override { Engine::Reset(); }
  // Frame n covers (n / 10, (n + 1) / 10] seconds of the timeline once it plays from frame 0.
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) Engine::Get().Step(0.1f);
  }

  // Declared first and so destroyed last: the clips held by asset and clip keep a reference to it.
  std::vector<std::string> log;
  std::shared_ptr<TimelineAsset> asset;
  std::shared_ptr<NoteClip> clip;
  SceneObject* holder = nullptr;
  TimelineDirector* director = nullptr;
};

TEST_F(TimelineTest, TheOutputsAreTheTracksInOrder) {
  const std::vector<OutputBinding> outputs = asset->outputs();
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[0].streamName, "Vistrel Track");
  // An output's source object is the track itself, the same pointer that serves as the key for a
  // generic binding.
  EXPECT_EQ(outputs[1].sourceObject.Get(), asset->GetOutputTrack(1));
  // An index past either end gives null instead of an exception.
  EXPECT_EQ(asset->GetOutputTrack(2), nullptr);
  EXPECT_EQ(asset->GetOutputTrack(-1), nullptr);
  EXPECT_DOUBLE_EQ(asset->duration(), 1.0) << "the end of the last clip";
  // A fixed duration takes the place of the 1.0 computed from the clips.
  asset->fixedDuration = 2.5;
  EXPECT_DOUBLE_EQ(asset->duration(), 2.5);
}

TEST_F(TimelineTest, ClipsPlayUnderThePlayheadAndTheEndStopsWithoutWrap) {
  director->Play();
  EXPECT_EQ(director->state(), PlayState::Playing);
  // No step has run yet: Play itself evaluates time 0, so b starts at frame count 0.
  EXPECT_EQ(log, (std::vector<std::string>{"b play@0"})) << "the clip at time 0 starts with the play";
  Steps(11);
  // Frame 1 brings the playhead to 0.2 and starts a, frame 4 reaches 0.5 and ends it, frame 9
  // reaches 1.0. There b is paused before the stopped event is raised, and the eleventh step adds
  // nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"b play@0", "a play@1", "a pause@4", "b pause@9", "stopped@9"}));
  EXPECT_EQ(director->state(), PlayState::Paused);
  EXPECT_DOUBLE_EQ(director->time, 0) << "a stop rewinds";
}

TEST_F(TimelineTest, HoldStaysAtTheEndAndLoopStartsAgain) {
  director->extrapolationMode = DirectorWrapMode::Hold;
  director->Play();
  // Fifteen steps would be 1.5 s; Hold keeps the time at the end, 1.0, and the state stays
  // Playing.
  Steps(15);
  EXPECT_EQ(director->state(), PlayState::Playing);
  EXPECT_DOUBLE_EQ(director->time, 1.0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "stopped@9"), 0);

  log.clear();
  director->Stop();
  // A held director still counts as playing, so an explicit Stop raises the event, at frame count
  // 15. Only the last entry is compared, since a stop may log clip pauses first.
  EXPECT_EQ(log.back(), "stopped@15");
  director->extrapolationMode = DirectorWrapMode::Loop;
  log.clear();
  director->Play();
  // The stop rewound to 0, so 1.3 s is one full pass plus 0.3 s. Clip a starts at 0.2 and again at
  // 1.2, which makes two plays, and the wrap raises no stopped event.
  Steps(13);
  EXPECT_EQ(director->state(), PlayState::Playing);
  const auto plays =
      std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.starts_with("a play"); });
  EXPECT_EQ(plays, 2) << "the loop plays the clip again";
  EXPECT_TRUE(
      std::none_of(log.begin(), log.end(), [](const std::string& s) { return s.starts_with("stopped"); }));
}

TEST_F(TimelineTest, AMutedTrackIsSilentAndPauseHoldsTheTime) {
  // Track 0 holds clip a, which would otherwise have started at 0.2, inside the three steps below.
  asset->GetOutputTrack(0)->muted = true;
  director->Play();
  Steps(3);
  director->Pause();
  EXPECT_EQ(log, (std::vector<std::string>{"b play@0", "b pause@3"}));
  const double held = director->time;
  // The frame count goes on to 6 while the timeline's time stays where the pause left it, near
  // 0.3.
  Steps(3);
  EXPECT_DOUBLE_EQ(director->time, held);
  asset->GetOutputTrack(0)->muted = false;
  director->Play();
  // The held time lies inside both clips, so both start on resuming, in track order: a on track 0
  // comes before b on track 1.
  EXPECT_EQ(log, (std::vector<std::string>{"b play@0", "b pause@3", "a play@6", "b play@6"}))
      << "resumed inside the unmuted clip";
  EXPECT_EQ(std::count(log.begin(), log.end(), "stopped@3"), 0) << "a pause is no stop";
}

TEST_F(TimelineTest, DisablingOrDeactivatingAPlayingDirectorStopsIt) {
  director->Play();
  Steps(2);
  holder->SetActive(false);
  // Deactivating the holder stops the director at once, without waiting for another step.
  EXPECT_EQ(log.back(), "stopped@2");
  EXPECT_EQ(director->state(), PlayState::Paused);
  log.clear();
  holder->SetActive(true);
  Steps(2);
  EXPECT_TRUE(log.empty()) << "reactivation does not play again";
  director->Stop();
  EXPECT_TRUE(log.empty()) << "stopping a stopped director raises nothing";
  // The director has already stopped, so disabling it raises no second event.
  director->SetEnabled(false);
  EXPECT_TRUE(log.empty());
}

// Reaches the event through the type's description instead of the stopped member, so the handler
// receives its arguments as a span of Value.
TEST_F(TimelineTest, TheDescribedStoppedEventHandsTheDirectorOver) {
  const auto& events = TimelineDirector::StaticType().Events();
  const auto stopped =
      std::find_if(events.begin(), events.end(), [](const EventInfo& e) { return e.name == "stopped"; });
  ASSERT_NE(stopped, events.end());
  // The handler refers to this local, so the stop has to happen before the test body ends.
  std::vector<Object*> heard;
  stopped->add(*director, [&](std::span<const Value> args) {
    ASSERT_EQ(args.size(), 1u);
    // The director arrives as a Handle<Object>, not as a handle of its own type, hence the
    // comparison with Object pointers.
    heard.push_back(args[0].Ptr<Handle<Object>>()->Get());
  });
  director->Play();
  Steps(1);
  director->Stop();
  EXPECT_EQ(heard, std::vector<Object*>{director});
}

TEST_F(TimelineTest, BindingsAndExposedReferencesLiveWithTheirObjects) {
  SceneObject* brain = SceneObject::Create("brain");
  SceneObject* source = SceneObject::Create("source");
  const TrackAsset* track = asset->GetOutputTrack(0);
  director->SetGenericBinding(track, brain);
  director->SetReferenceValue("source", source);
  EXPECT_EQ(director->GetGenericBinding(track), brain);
  // A track that was never bound reads as null, and binding one track leaves the other alone.
  EXPECT_EQ(director->GetGenericBinding(asset->GetOutputTrack(1)), nullptr);
  director->Play();
  EXPECT_EQ(clip->resolved, source) << "the clip resolves its reference when the play builds it";
  Destroy(brain);
  Steps(1);
  // The binding does not keep the object alive: once brain is gone it reads as null, with no call
  // to clear it.
  EXPECT_EQ(director->GetGenericBinding(track), nullptr);
  EXPECT_EQ(director->GetReferenceValue("nothing"), nullptr);
}

TEST_F(TimelineTest, WithoutAnAssetNothingPlays) {
  director->playableAsset = nullptr;
  director->Play();
  // Play without an asset leaves the state as it was, so the step below has nothing to advance.
  EXPECT_EQ(director->state(), PlayState::Paused);
  asset.reset();
  Steps(1);
  EXPECT_TRUE(log.empty());
}

// Instantiate must redirect references that point inside the copied tree to the matching objects
// of the copy, while references to assets and to objects outside the tree keep their targets.
TEST_F(TimelineTest, ACopyOfATreeKeepsItsSlotsAndReferencesPointingIntoTheCopy) {
  SceneObject* proto = SceneObject::CreatePrototype("skills");
  SceneObject* source = SceneObject::Create("source", proto->GetTransform());
  auto* impulse = source->AddComponent<ImpulseSource>();
  auto* group = SceneObject::Create("TargetGroup", proto->GetTransform())->AddComponent<TargetGroup>();
  Transform* outside = SceneObject::Create("outside")->GetTransform();
  // One target inside the prototype's tree and one outside it, so both rules are checked on the
  // same list. The numbers are weight and radius.
  group->targets = {{source->GetTransform(), 2, 0.5f}, {outside, 1, 0}};
  auto* d = proto->AddComponent<TimelineDirector>();
  d->playableAsset = asset.get();
  d->SetReferenceValue("shake", impulse);
  d->SetReferenceValue("shake", impulse);  // set twice, kept once

  SceneObject* copy = Instantiate(*proto);
  auto* copyDirector = copy->GetComponent<TimelineDirector>();
  auto* copyGroup = copy->GetTransform()->Find("TargetGroup")->GetSceneObject()->GetComponent<TargetGroup>();
  ImpulseSource* copyImpulse =
      copy->GetTransform()->Find("source")->GetSceneObject()->GetComponent<ImpulseSource>();
  // Without this, the comparisons with copyImpulse below could pass even if the copy still used
  // the prototype's component.
  ASSERT_NE(copyImpulse, impulse);
  EXPECT_EQ(copyDirector->playableAsset.Get(), asset.get()) << "assets are shared";
  ASSERT_EQ(copyDirector->exposedReferences.size(), 1u);
  EXPECT_EQ(copyDirector->GetReferenceValue("shake"), copyImpulse);
  ASSERT_EQ(copyGroup->targets.size(), 2u);
  EXPECT_EQ(copyGroup->targets[0].target.Get(), copyImpulse->GetTransform());
  EXPECT_EQ(copyGroup->targets[0].weight, 2);
  EXPECT_EQ(copyGroup->targets[0].radius, 0.5f);
  EXPECT_EQ(copyGroup->targets[1].target.Get(), outside) << "a reference out of the tree stays";
}

TEST_F(TimelineTest, TimelineDataNamesItsTracksAndTheKindsOfItsClips) {
  std::vector<std::string> made;
  TimelineClipKinds::Register("Test.Note",
                              [this, &made](const Value::List& p) -> std::shared_ptr<PlayableAsset> {
                                // The list holds only what follows the kind's name in the data, so
                                // [0.5, 0.2, "Test.Note", "n"] arrives as the single value "n".
                                // Any other shape gives null, which leaves the clip without
                                // content.
                                const std::string* name = p.size() == 1 ? p[0].Ptr<std::string>() : nullptr;
                                if (!name) return nullptr;
                                made.push_back(*name);
                                return std::make_shared<NoteClip>(log, *name);
                              });
  // A track is [name, muted, clips] and a clip is [start, length, kind, parameters...], with the
  // kind optional.
  const auto data = DataAsset::FromText(R"({"type": "Engine.TimelineAsset", "fields": {"fixedDuration": 3,
      "tracks": [["Vistrel Track", false, [[0, 1.5]]],
                 ["Impulse Track", true, [[0.5, 0.2, "Test.Note", "n"], [1, 0.1, "Nowhere"], [2, 0.1, "Test.Note"]]]]}})",
                                        "skill.timeline");
  auto* timeline = dynamic_cast<TimelineAsset*>(data.get());
  ASSERT_NE(timeline, nullptr);
  // The fixed 3 counts, although the last clip ends at 2.1.
  EXPECT_DOUBLE_EQ(timeline->duration(), 3);
  ASSERT_EQ(timeline->outputTrackCount(), 2);
  EXPECT_EQ(timeline->outputs()[0].streamName, "Vistrel Track");
  EXPECT_FALSE(timeline->GetOutputTrack(0)->muted);
  EXPECT_EQ(timeline->GetOutputTrack(0)->clips[0].asset, nullptr) << "a clip without a kind has no content";
  const TrackAsset* impulses = timeline->GetOutputTrack(1);
  EXPECT_TRUE(impulses->muted);
  ASSERT_EQ(impulses->clips.size(), 3u) << "clips of unknown or unfitting kinds are kept, without content";
  EXPECT_NE(impulses->clips[0].asset, nullptr);
  EXPECT_EQ(impulses->clips[1].asset, nullptr);
  EXPECT_EQ(impulses->clips[2].asset, nullptr);
  // The third clip names the same kind but has no parameter, so the factory returned before noting
  // anything.
  EXPECT_EQ(made, std::vector<std::string>{"n"});
  // The data reads back as it was given.
  const std::vector<TimelineTrackData> back = timeline->TracksData();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].clips[0].kind, "Test.Note");
  ASSERT_EQ(back[1].clips[0].parameters.size(), 1u);
  EXPECT_EQ(*back[1].clips[0].parameters[0].Ptr<std::string>(), "n");
  // A clip whose kind is unknown still keeps its timing in the data.
  EXPECT_DOUBLE_EQ(back[1].clips[1].start, 1);

  // A track that is not [name, muted, clips] is refused (logged) and the tracks stay as they were.
  for (const char* bad : {R"([["a", false]])", R"([["a", 1, []]])", R"([["a", false, [[0]]]])",
                          R"([["a", false, [["x", 1]]]])", R"([["a", false, [[0, 1, 5]]]])"}) {
    const auto refused = DataAsset::FromText(
        std::string(R"({"type": "Engine.TimelineAsset", "fields": {"tracks": )") + bad + "}}",
        "bad.timeline");
    // Each text makes a new asset, so tracks left as they were means none at all; the asset itself
    // is still returned.
    EXPECT_EQ(dynamic_cast<TimelineAsset*>(refused.get())->outputTrackCount(), 0) << bad;
  }
}

}  // namespace
}  // namespace engine
