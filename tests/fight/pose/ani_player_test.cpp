#include "fight/pose/ani_player.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "fight/pose/pose_types.h"

namespace QV::Ostrel {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Quaternion;
using engine::Vector3;
using State = AnimationState;

// A clip of bones "B0" and "B0/B1" whose frame f places bone b at (f + offset, b, 0) with scale f + 1.
std::shared_ptr<AniClip> Clip(std::string name, int frames, bool loop = false, float offset = 0) {
  auto clip = std::make_shared<AniClip>();
  clip->SetName(std::move(name));
  clip->loop = loop;
  clip->boneinfo = {"B0", "B0/B1"};
  for (int f = 0; f < frames; ++f) {
    auto frame = std::make_shared<Frame>();
    frame->fid = f;
    for (int b = 0; b < 2; ++b) {
      auto m = std::make_shared<PoseBoneMatrix>();
      m->t = Vector3(static_cast<float>(f) + offset, static_cast<float>(b), 0);
      m->s = Vector3::One * static_cast<float>(f + 1);
      m->r = Quaternion(0, 0, 0.6f, 0.8f);
      m->tag = changetag::All;
      frame->bonesinfo.push_back(m);
    }
    clip->frames.push_back(std::move(frame));
  }
  return clip;
}

class AniPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPoseTypes();
    model = engine::SceneObject::Create("model");
    b0 = engine::SceneObject::Create("B0", model->GetTransform())->GetTransform();
    b1 = engine::SceneObject::Create("B1", b0)->GetTransform();
    player = model->AddComponent<AniPlayer>();
    for (auto& clip : {Clip("attack1.QVAni", 10), Clip("idle.QVAni", 3, false, 100),
                       Clip("run.QVAni", 10, true), Clip("walk.QVAni", 10, false, 50)})
      Add(clip);
  }
  void TearDown() override {
    engine::Engine::Reset();
    AniPlayer::ActSpeed = 1;
  }
  void Add(std::shared_ptr<AniClip> clip) {
    player->Clips.emplace_back(clip.get());
    clips.push_back(std::move(clip));
  }
  // Notes every OnUpdate ("U<frame>") and OnPlayEnd ("E<frame>") of the clip.
  void Listen(std::string_view clip) {
    player->AddListener(clip, State::OnUpdate, AniPlayer::Listener([this, c = std::string(clip)](int f) {
                          heard.push_back(c.substr(0, 1) + "U" + std::to_string(f));
                        }));
    player->AddListener(clip, State::OnPlayEnd, AniPlayer::Listener([this, c = std::string(clip)](int f) {
                          heard.push_back(c.substr(0, 1) + "E" + std::to_string(f));
                        }));
  }
  // One frame that makes exactly one step.
  static void Step() { engine::Engine::Get().Step(AniPlayer::REFFPS); }
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  std::vector<std::string> Take() { return std::exchange(heard, {}); }

  engine::SceneObject* model = nullptr;
  engine::Transform* b0 = nullptr;
  engine::Transform* b1 = nullptr;
  AniPlayer* player = nullptr;
  std::vector<std::shared_ptr<AniClip>> clips;
  std::vector<std::string> heard;
};

TEST_F(AniPlayerTest, TheStepIsTheFloatJustBelowAThirtieth) {
  EXPECT_EQ(std::bit_cast<std::uint32_t>(AniPlayer::REFFPS), 0x3D088888u);
  EXPECT_LT(AniPlayer::REFFPS, 1.0f / 30);
  // A frame of exactly one step steps once; against 1/30.f it would not have.
  player->Play("attack1.QVAni");
  Listen("attack1.QVAni");
  Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"aU0"}));
  // 0.1 s at time scale 1 makes three steps in one frame.
  engine::Engine::Get().Step(0.1f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"aU1", "aU2", "aU3"}));
}

TEST_F(AniPlayerTest, AClipWithoutADefaultHoldsItsEndAndReportsItAtEveryStep) {
  player->Play("attack1.QVAni");
  Listen("attack1.QVAni");
  EXPECT_EQ(player->CurClip(), nullptr) << "it starts at the next step";
  Steps(10);
  EXPECT_EQ(Take(), (std::vector<std::string>{"aU0", "aU1", "aU2", "aU3", "aU4", "aU5", "aU6", "aU7", "aU8",
                                              "aU9", "aE9"}));
  EXPECT_EQ(b1->LocalPosition(), Vector3(9, 1, 0));
  EXPECT_EQ(b0->LocalScale(), Vector3(10, 10, 10));
  Steps(2);
  EXPECT_EQ(Take(), (std::vector<std::string>{"aU9", "aE9", "aU9", "aE9"}));
  EXPECT_EQ(player->CurAniFrame(), 9);
}

TEST_F(AniPlayerTest, ADefaultClipFollowsAClipThatEnds) {
  player->SetDefaultAnimation("idle.QVAni");
  player->Play("attack1.QVAni");
  Listen("attack1.QVAni");
  Listen("idle.QVAni");
  Steps(10);
  EXPECT_EQ(Take().back(), "aE9");
  Step();  // the end again, and the default is queued
  EXPECT_EQ(Take(), (std::vector<std::string>{"aU9", "aE9"}));
  Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"iU0"}));
  EXPECT_EQ(b0->LocalPosition(), Vector3(100, 0, 0));
}

TEST_F(AniPlayerTest, ALoopedClipWrapsAndReportsEveryPass) {
  player->Play("run.QVAni");
  Listen("run.QVAni");
  Steps(21);
  const std::vector<std::string> seen = Take();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "rE9"), 2);
  EXPECT_EQ(seen[10], "rE9");
  EXPECT_EQ(seen[11], "rU0") << "after frame 9 comes frame 0";
  EXPECT_EQ(seen.back(), "rU0");
}

TEST_F(AniPlayerTest, AClipCutOffBeforeItsEndReportsItsEndThenTheNewClipStarts) {
  player->Play("attack1.QVAni");
  Listen("attack1.QVAni");
  Listen("walk.QVAni");
  Steps(5);
  Take();
  player->Play("walk.QVAni", 2, 6);
  Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"aE4", "wU2"}));
  EXPECT_EQ(b0->LocalPosition(), Vector3(52, 0, 0));
  // A clip's first step never reports its end, even for a range of one frame.
  player->Play("attack1.QVAni", 3, 3);
  Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"wE2", "aU3"}));
}

TEST_F(AniPlayerTest, ARangeOfOneFrameHoldsItWithoutWritingTheBonesAgain) {
  player->Play("attack1.QVAni", 0, 0);
  Listen("attack1.QVAni");
  Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"aU0"}));
  b0->SetLocalPosition(Vector3(-1, -1, -1));  // someone else moves the bone
  Steps(2);
  EXPECT_EQ(Take(), (std::vector<std::string>{"aU0", "aE0", "aU0", "aE0"}));
  EXPECT_EQ(b0->LocalPosition(), Vector3(-1, -1, -1)) << "a pose is written once per clip and frame";
}

TEST_F(AniPlayerTest, ATimeScaleBelowOneBlendsTowardsTheNextFrameAndZeroHoldsEverything) {
  player->Play("attack1.QVAni");
  Step();
  Step();  // frame 1 set: position 1, scale 2
  engine::Time::SetTimeScale(0);
  engine::Engine::Get().Step(1);
  EXPECT_EQ(player->CurAniFrame(), 1) << "time scale 0: nothing steps";
  EXPECT_EQ(b0->LocalPosition(), Vector3(1, 0, 0));

  engine::Time::SetTimeScale(0.5f);
  engine::Engine::Get().Step(0.02f);  // 0.01 s in the timer: 30 % of the way to frame 2
  EXPECT_EQ(player->CurAniFrame(), 1);
  EXPECT_NEAR(b0->LocalPosition().x, 1.3f, 1e-4f);
  EXPECT_NEAR(b0->LocalScale().x, 2.3f, 1e-4f);
  engine::Engine::Get().Step(0.06f);  // 0.04 s: a step (frame 2), then nothing is blended
  EXPECT_EQ(player->CurAniFrame(), 2);
  EXPECT_EQ(b0->LocalPosition(), Vector3(2, 0, 0));

  engine::Time::SetTimeScale(1);
  player->StopAnimation();
  Steps(3);
  EXPECT_EQ(player->CurAniFrame(), 2) << "stopped";
  player->StartAnimation();
  Step();
  EXPECT_EQ(player->CurAniFrame(), 3);
}

TEST_F(AniPlayerTest, AListenerThatRemovesItselfDoesNotMakeTheNextOneBeSkipped) {
  int first = 0, second = 0;
  AniPlayer::Listener once;
  once = AniPlayer::Listener([&](int) {
    ++first;
    player->RemoveListener("attack1.QVAni", State::OnUpdate, once);
  });
  player->AddListener("attack1.QVAni", State::OnUpdate, once);
  player->AddListener("attack1.QVAni", State::OnUpdate, AniPlayer::Listener([&](int) { ++second; }));
  player->Play("attack1.QVAni");
  Step();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  Step();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);

  // Removing a later listener during a dispatch does not run the current one twice.
  int a = 0, b = 0;
  AniPlayer::Listener later([&](int) { ++b; });
  player->AddListener("walk.QVAni", State::OnUpdate, AniPlayer::Listener([&](int) {
                        ++a;
                        player->RemoveListener("walk.QVAni", State::OnUpdate, later);
                      }));
  player->AddListener("walk.QVAni", State::OnUpdate, later);
  player->TriggerAnimationState("walk.QVAni", State::OnUpdate);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);

  // Removing every listener during a dispatch: the dispatch runs on through the list it holds.
  int c = 0;
  player->AddListener("run.QVAni", State::OnPlayEnd,
                      AniPlayer::Listener([&](int) { player->RemoveAllListener(); }));
  player->AddListener("run.QVAni", State::OnPlayEnd, AniPlayer::Listener([&](int) { ++c; }));
  player->TriggerAnimationState("run.QVAni", State::OnPlayEnd);
  player->TriggerAnimationState("run.QVAni", State::OnPlayEnd);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(AniPlayer::GetAnimCallbackKey("idle.QVAni", State::OnPlayEnd), "idle.QVAni|OnPlayEnd");
}

TEST_F(AniPlayerTest, TheSameListenerTwiceRunsTwiceAndRemovingTakesTheFirst) {
  struct Hearer : engine::Component {
    void Heard(int) { ++count; }
    int count = 0;
  };
  auto* hearer = model->AddComponent<Hearer>();
  player->AddListener("idle.QVAni", State::OnPlayEnd, AniPlayer::Listener(hearer, &Hearer::Heard));
  player->AddListener("idle.QVAni", State::OnPlayEnd, AniPlayer::Listener(hearer, &Hearer::Heard));
  player->ClearIdleEffect();
  EXPECT_EQ(hearer->count, 2);
  player->RemoveListener("idle.QVAni", State::OnPlayEnd, AniPlayer::Listener(hearer, &Hearer::Heard));
  player->ClearIdleEffect();
  EXPECT_EQ(hearer->count, 3);
}

TEST_F(AniPlayerTest, MissingClipsAndBadRangesAreLoggedAndTheCurrentClipGoesOn) {
  player->Play("attack1.QVAni");
  Steps(3);
  LogCapture log;
  player->Play("");
  player->Play("attack3.QVAni");
  player->Play("attack3.QVAni", 0, 1);
  player->Play("walk.QVAni", 5, 10);
  player->Play("walk.QVAni", 4, 3);
  player->Play("walk.QVAni", -1, 3);
  player->Play("attack1.QVAni", "walk.QVAni", 9, 0, 3);  // no frame after the exit frame
  player->Play("attack1.QVAni", "walk.QVAni", 3, 8, 3);  // the blend's end is past the next clip
  player->Play("attack1.QVAni", "walk.QVAni", 3, 0, 1);
  player->Play("attack1.QVAni", "nothing.QVAni", 3, 0, 3);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[美术]:No clip:attack3.QVAni"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "No clip:attack3.QVAni"));
  EXPECT_EQ(log.Count(LogLevel::Error), 9u) << "one line each, the empty name none";
  Step();
  EXPECT_EQ(player->CurClip()->Name(), "attack1.QVAni");
  EXPECT_EQ(player->CurAniFrame(), 3);
  EXPECT_EQ(player->Clips.size(), 4u) << "no cross-fade clip was built";

  // An entry that reads none is logged and passed over.
  clips[1].reset();  // the idle clip is gone
  log.Clear();
  EXPECT_EQ(player->GetClip("walk.QVAni"), clips[3].get());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[美术]:丢失动作:model"));
}

TEST_F(AniPlayerTest, ACrossFadeBlendsFromOnePoseToAnotherAndDropsItsClipAfterwards) {
  player->Play("attack1.QVAni", "walk.QVAni", 3, 2, 4);
  Steps(4);  // attack1 frames 0 to 3
  EXPECT_EQ(player->CurClip()->Name(), "attack1.QVAni");
  EXPECT_EQ(b0->LocalPosition(), Vector3(3, 0, 0));
  std::vector<float> blend;
  for (int i = 0; i < 4; ++i) {
    Step();
    EXPECT_EQ(player->CurClip()->Name(), "crossAniClip.QVAni");
    blend.push_back(b0->LocalPosition().x);
  }
  // From attack1's frame 4 (x 4) to walk's frame 2 + 4 - 1 = 5 (x 55), in thirds.
  ASSERT_EQ(blend.size(), 4u);
  EXPECT_FLOAT_EQ(blend[0], 4);
  EXPECT_NEAR(blend[1], 4 + 51.0f / 3, 1e-4f);
  EXPECT_FLOAT_EQ(blend[3], 55);
  EXPECT_EQ(player->Clips.size(), 5u);
  Step();
  EXPECT_EQ(player->CurClip()->Name(), "walk.QVAni");
  EXPECT_EQ(player->CurAniFrame(), 2) << "the next clip from its offset";
  EXPECT_EQ(player->Clips.size(), 4u) << "the blend clip is dropped once it is neither playing nor queued";
  Steps(7);
  EXPECT_EQ(player->CurAniFrame(), 9);
}

TEST_F(AniPlayerTest, BonesAreLookedUpOncePerPathAndPlayerMissesIncluded) {
  auto other = Clip("other.QVAni", 2, false, 20);  // the same bone paths and one more, another clip
  other->boneinfo.push_back("Ghost");
  for (auto& frame : other->frames) frame->bonesinfo.push_back(frame->bonesinfo[1]);
  Add(other);
  player->Play("attack1.QVAni");
  Step();
  b0->GetSceneObject()->SetName("Renamed");  // a second search of "B0" would not find it
  player->Play("other.QVAni");
  Step();
  EXPECT_EQ(b0->LocalPosition(), Vector3(20, 0, 0)) << "the array was rebuilt from the cached transforms";
  // "Ghost" was missed; made now, it stays unposed: the miss is remembered.
  engine::Transform* ghost = engine::SceneObject::Create("Ghost", model->GetTransform())->GetTransform();
  player->Play("attack1.QVAni");
  Step();
  EXPECT_EQ(b0->LocalPosition(), Vector3(0, 0, 0));
  player->Play("other.QVAni");
  Step();
  EXPECT_EQ(b0->LocalPosition(), Vector3(20, 0, 0));
  EXPECT_EQ(ghost->LocalPosition(), Vector3(0, 0, 0));
}

// A bone that dies is passed over from that moment, within a frame of several steps too, while the other
// bones go on being posed; a new object at its path is not taken for it.
TEST_F(AniPlayerTest, ADestroyedBoneIsPassedOverFromTheMomentItDies) {
  struct Case {
    const char* how;
    bool inListener;  // destroyed by a listener in the first of three steps of one frame
    bool immediate;
  };
  // Read by the listener whenever it fires, also after its case: kept for the whole test.
  int steps = 0;
  engine::Transform* watched = nullptr;
  for (const Case c : {Case{"between frames, at the end of the frame", false, false},
                       Case{"between frames, at once", false, true},
                       Case{"by a listener, at once, during a frame of three steps", true, true}}) {
    SCOPED_TRACE(c.how);
    TearDown();
    clips.clear();
    SetUp();
    player->Play("attack1.QVAni");
    Step();
    Step();  // frame 1
    engine::SceneObject* bone = b1->GetSceneObject();
    const engine::Handle<engine::Transform> dead(b1);
    Vector3 atDeath;
    if (c.inListener) {
      // The dead bone's memory is kept to the end of the frame: later steps of the frame must not write it.
      steps = 0;
      watched = b1;
      player->AddListener("attack1.QVAni", State::OnUpdate, AniPlayer::Listener([&](int) {
                            if (!watched) return;
                            if (++steps == 1) {
                              engine::DestroyImmediate(bone);
                              atDeath = watched->LocalPosition();
                            } else {
                              EXPECT_EQ(watched->LocalPosition(), atDeath) << "written after its death";
                            }
                          }));
      engine::Engine::Get().Step(0.1f);  // frames 2, 3 and 4
      watched = nullptr;                 // freed with the frame's end
      EXPECT_EQ(steps, 3);
    } else {
      if (c.immediate)
        engine::DestroyImmediate(bone);
      else
        engine::Destroy(bone);
      Steps(3);  // the deferred one dies at the end of the first of them
    }
    EXPECT_FALSE(dead);
    EXPECT_EQ(b0->LocalPosition(), Vector3(4, 0, 0)) << "the live bone goes on";
    engine::Transform* again = engine::SceneObject::Create("B1", b0)->GetTransform();
    Step();
    EXPECT_EQ(b0->LocalPosition(), Vector3(5, 0, 0));
    EXPECT_EQ(again->LocalPosition(), Vector3(0, 0, 0)) << "the bone found once is the one posed";
  }
}

TEST_F(AniPlayerTest, TheActionSpeedIsTheEnginesTimeScale) {
  LogCapture log;
  AniPlayer::SetActSpeed(2);
  EXPECT_EQ(AniPlayer::ActSpeed, 2);
  EXPECT_EQ(engine::Time::TimeScale(), 2);
  EXPECT_TRUE(log.Contains(LogLevel::Log, "更改战斗速度"));
  player->Play("attack1.QVAni");
  Step();  // a frame of one step's length makes two steps: the start and frame 1
  EXPECT_EQ(player->CurAniFrame(), 1);
  Step();
  EXPECT_EQ(player->CurAniFrame(), 3);
}

TEST_F(AniPlayerTest, AListenerThatDestroysThePlayerEndsTheStep) {
  player->Play("attack1.QVAni");
  player->AddListener("attack1.QVAni", State::OnUpdate,
                      AniPlayer::Listener([this](int) { engine::DestroyImmediate(model); }));
  engine::Engine::Get().Step(0.1f);  // three steps were due; the first one's listener ends it
  SUCCEED();
}

// Destroyed by a listener of the step or by one of a dispatch nested in it: the listeners after it and the
// steps still due that frame do not run, and the dispatches on the stack end without touching it.
TEST_F(AniPlayerTest, APlayerDestroyedByAListenerHearsNothingMoreThatFrame) {
  bool first = true;
  for (const bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "nested" : "in the step's dispatch");
    if (!std::exchange(first, false)) {
      TearDown();
      clips.clear();
      heard.clear();
      SetUp();
    }
    const auto destroy = [this](int) {
      heard.push_back("destroy");
      engine::DestroyImmediate(model);
    };
    player->Play("attack1.QVAni");
    if (nested) {
      player->AddListener("idle.QVAni", State::OnPlayEnd, AniPlayer::Listener(destroy));
      player->AddListener("attack1.QVAni", State::OnUpdate,
                          AniPlayer::Listener([this](int) { player->ClearIdleEffect(); }));
    } else {
      player->AddListener("attack1.QVAni", State::OnUpdate, AniPlayer::Listener(destroy));
    }
    player->AddListener("attack1.QVAni", State::OnUpdate,
                        AniPlayer::Listener([this](int f) { heard.push_back("U" + std::to_string(f)); }));
    engine::Engine::Get().Step(0.1f);  // three steps were due; the first one's listener ends it
    EXPECT_EQ(Take(), std::vector<std::string>{"destroy"});
  }
}

}  // namespace
}  // namespace QV::Ostrel
