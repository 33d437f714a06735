/*
 * Steps a small engine by hand to check field-of-view pulses, time scales requested for spans of
 * physics steps, and impulses fired from a timeline. The fixture builds a tagged camera at 45
 * degrees and a second object that carries the component under test; the tests add a component,
 * run frames and compare the camera, the time scale requests or the generated impulses. The
 * engine, the time scale manager and the fixed step length are shared by the whole process, so
 * TearDown puts them back before the next test. Expected values are worked out from the frame
 * length, so changing a step changes the numbers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/anim/timeline.h"
#include "engine/anim/virtual_camera.h"
#include "engine/asset/data_asset.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "fight/time_scale_manager.h"
#include "view/camera/camera_types.h"
#include "view/camera/fov_scale.h"
#include "view/camera/scale_frame_time.h"
#include "view/camera/vistrel_impulse.h"

namespace {

using engine::Vector3;

class CameraPulsesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SceneObject* o = engine::SceneObject::Create("Main Camera");
    o->SetTag("MainCamera");
    cam = o->AddComponent<engine::Camera>();
    cam->fieldOfView = 45;
    holder = engine::SceneObject::Create("caster");
  }
  void TearDown() override {
    TimeScaleManager::Instance().Reset();
    engine::Time::SetFixedDeltaTime(0.02f);
    engine::Engine::Reset();
  }
  static void Step(int n = 1, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Step(dt);
  }
  // The field of view after each of `n` frames, while the pulse lives.
  std::vector<float> Run(int n) {
    std::vector<float> seen;
    // The check comes before the step, so the frame in which the pulse removes itself is still
    // recorded and the last entry is the camera's final value. `n` only bounds a pulse that would
    // not end.
    for (int i = 0; i < n && holder->GetComponent<FovScale>(); ++i) {
      Step();
      seen.push_back(cam->fieldOfView);
    }
    return seen;
  }

  engine::Camera* cam = nullptr;
  engine::SceneObject* holder = nullptr;
};

TEST_F(CameraPulsesTest, AFieldOfViewPulseReachesHoldsReturnsAndRemovesItself) {
  auto* pulse = holder->AddComponent<FovScale>();
  // The arguments are delay, target, time to reach it, time to return and hold. Speed is change
  // over time: (35 - 45) / 0.2 = -50 degrees a second, so a frame of 0.1 s moves 5 degrees: 45,
  // 40, 35.
  pulse->SetFovValue(0, 35, 0.2f, 0.3f, 0.5f, nullptr);
  EXPECT_FLOAT_EQ(pulse->speed, -50);
  const std::vector<float> seen = Run(40);
  ASSERT_GE(seen.size(), 8u);
  EXPECT_NEAR(seen[0], 40, 1e-4f);
  EXPECT_EQ(seen[1], 35) << "the target exactly in the frame that reaches it";
  // seen[1] is the first frame at 35, so once the loop stops at another value, i - 1 counts the
  // frames at the target. A hold of 0.5 s is five frames; a sixth is allowed for the frame in
  // which the summed time passes the limit.
  std::size_t i = 1;
  while (i < seen.size() && seen[i] == 35) ++i;
  EXPECT_GE(i - 1, 5u) << "held for half a second";
  EXPECT_LE(i - 1, 6u);
  // The return climbs 33.333 degrees a second from the overshot value.
  ASSERT_LT(i + 1, seen.size());
  EXPECT_NEAR(seen[i + 1] - seen[i], 3.3333f, 1e-3f);
  EXPECT_EQ(seen.back(), 45) << "the start value exactly at the end";
  EXPECT_EQ(holder->GetComponent<FovScale>(), nullptr) << "gone";
  EXPECT_EQ(cam->fieldOfView, 45);
}

TEST_F(CameraPulsesTest, TheDelayWaitsAndOddTimingsBehaveAsTheirSpeedsSay) {
  auto* pulse = holder->AddComponent<FovScale>();
  pulse->SetFovValue(0.25f, 60, 0.5f, 0.5f, 0, nullptr);
  // Two frames make 0.2 s, short of the 0.25 s delay; the third brings 0.3 s and the view starts
  // to move.
  Step(2);
  EXPECT_EQ(cam->fieldOfView, 45) << "still in its delay";
  Step();
  EXPECT_GT(cam->fieldOfView, 45);
  engine::Destroy(pulse);
  Step();
  EXPECT_EQ(cam->fieldOfView, 45) << "destroyed on the way, the camera gets its value back";

  // A target equal to the current value: speed 0, the same value set each frame, never done.
  pulse = holder->AddComponent<FovScale>();
  pulse->SetFovValue(0, 45, 0.2f, 0.2f, 0, nullptr);
  EXPECT_EQ(pulse->speed, 0);
  Step(30);
  EXPECT_NE(holder->GetComponent<FovScale>(), nullptr);
  EXPECT_EQ(cam->fieldOfView, 45);
  engine::Destroy(pulse);
  Step();
}

TEST_F(CameraPulsesTest, ZeroTimesLandAtOnceAndThePulseStillEnds) {
  struct Case {
    float fov, toTime, resetTime;
    std::vector<float> seen;  // the field of view after each frame of 0.1 s, hold 0.15 s
  };
  // In the first case the 0.15 s hold spans two frames, then 15 degrees over 0.2 s give 7.5 a
  // frame: 30, 30, 37.5, 45.
  const std::vector<Case> cases = {
      {30, 0, 0.2f, {30, 30, 37.5f, 45}},  // no time to get there: the target at once, then the return
      {45, 0, 0.2f, {45, 45, 45}},         // no time and nothing to change: done after the hold
      {30, 0.2f, 0, {37.5f, 30, 30, 45}},  // no time to return: the start value at once after the hold
      {45, 0, 0, {45, 45, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "fov " << c.fov << " toTime " << c.toTime << " resetTime " << c.resetTime);
    cam->fieldOfView = 45;
    holder->AddComponent<FovScale>()->SetFovValue(0, c.fov, c.toTime, c.resetTime, 0.15f, nullptr);
    const std::vector<float> seen = Run(20);
    // The length pins the frame in which the pulse ends, and keeps the loop below from reading
    // past the expected list.
    ASSERT_EQ(seen.size(), c.seen.size());
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.seen[i], 1e-3f) << "frame " << i;
    EXPECT_EQ(holder->GetComponent<FovScale>(), nullptr) << "the pulse removed itself";
    EXPECT_EQ(cam->fieldOfView, 45);
  }
}

TEST_F(CameraPulsesTest, SpansOfPhysicsStepsRequestTheirTimeScaleAndPauseWithdrawsThem) {
  // A frame of 0.125 s now matches one physics step, and 0.125 is exact in binary, so the counts
  // do not drift.
  engine::Time::SetFixedDeltaTime(0.125f);
  // The object stays inactive while the spans are filled in, so the component is first enabled
  // with its list complete.
  holder->SetActive(false);
  auto* spans = holder->AddComponent<ScaleFrameTime>();
  spans->frameTimeScale = {{1, 0.5f, 2}, {2, 0.2f, 0}};
  holder->SetActive(true);
  // Requests are keyed by the address of their span, so the vector must not grow or be replaced
  // while `a` and `b` are in use.
  const void* a = &spans->frameTimeScale[0];
  const void* b = &spans->frameTimeScale[1];
  using Requests = std::vector<std::pair<const void*, float>>;
  auto requests = [] { return TimeScaleManager::Instance().Requests(); };
  Step(1, 0.125f);
  EXPECT_EQ(requests(), Requests{});
  Step(1, 0.125f);
  EXPECT_EQ(requests(), (Requests{{a, 0.5f}}));
  Step(1, 0.125f);
  EXPECT_EQ(requests(), (Requests{{a, 0.5f}, {b, 0.2f}}));
  Step(1, 0.125f);
  EXPECT_EQ(requests(), (Requests{{b, 0.2f}})) << "the first span ends; a span of no steps stays";
  Step(3, 0.125f);
  EXPECT_EQ(requests(), (Requests{{b, 0.2f}}));

  // Set by hand to something other than 1, so the check after Pause shows that pausing brings back
  // the normal scale.
  engine::Time::SetTimeScale(0.2f);
  spans->Pause();
  EXPECT_EQ(requests(), Requests{});
  EXPECT_EQ(engine::Time::TimeScale(), 1);
  const int at = spans->currentFrame;
  Step(2, 0.125f);
  EXPECT_EQ(spans->currentFrame, at) << "paused, it does not count";
  spans->Resume();
  Step(2, 0.125f);
  EXPECT_EQ(requests(), Requests{}) << "spans whose start has passed are not requested again";

  // Scene data gives the spans as [frame, scale, frameCount] (three numbers read as a 3-vector).
  const engine::FieldInfo* field = ScaleFrameTime::StaticType().FindField("frameTimeScale");
  ASSERT_NE(field, nullptr);
  ScaleFrameTime data;
  ASSERT_TRUE(field->set(
      data,
      engine::Value(engine::Value::List{
          engine::Value(Vector3(4, 0.25f, 3)),
          engine::Value(engine::Value::List{engine::Value(1), engine::Value(2.0), engine::Value(0)})})));
  ASSERT_EQ(data.frameTimeScale.size(), 2u);
  EXPECT_EQ(data.frameTimeScale[0].frame, 4);
  EXPECT_EQ(data.frameTimeScale[0].scale, 0.25f);
  EXPECT_EQ(data.frameTimeScale[0].frameCount, 3);
  EXPECT_EQ(data.frameTimeScale[1].scale, 2.0f);

  // Enabled again, it counts from 0.
  spans->SetEnabled(false);
  spans->SetEnabled(true);
  EXPECT_EQ(spans->currentFrame, 0);
  Step(2, 0.125f);
  EXPECT_EQ(requests(), (Requests{{a, 0.5f}}));
  spans->SetEnabled(false);
  EXPECT_EQ(requests(), Requests{}) << "disabling withdraws";
}

TEST_F(CameraPulsesTest, AnImpulseClipFiresItsSourceOnceWhenTheTimelineReachesIt) {
  auto asset = std::make_shared<engine::TimelineAsset>();
  auto impulse = std::make_shared<Vistrel::Timeline::VistrelImpulse>();
  impulse->ImpulseSource.exposedName = "shake";
  auto unresolved = std::make_shared<Vistrel::Timeline::VistrelImpulse>();
  unresolved->ImpulseSource.exposedName = "nothing";
  engine::TrackAsset* track = asset->AddTrack("Impulse Track");
  // The clip at 0.3 s stands before the one at 0.1 s, so list order is not start order. Two frames
  // of 0.1 s reach only the unresolved clip; six more run through the other.
  track->clips.push_back(engine::TimelineClip{0.3, 0.2, impulse});
  track->clips.push_back(engine::TimelineClip{0.1, 0.1, unresolved});
  engine::SceneObject* sourceObject = engine::SceneObject::Create("source");
  sourceObject->GetTransform()->SetPosition({1, 2, 3});
  auto* source = sourceObject->AddComponent<engine::ImpulseSource>();
  auto* director = engine::SceneObject::Create("timeline")->AddComponent<engine::TimelineDirector>();
  director->playableAsset = asset.get();
  director->SetReferenceValue("shake", source);
  director->Play();
  Step(2);
  EXPECT_TRUE(engine::ImpulseSource::Generated().empty()) << "an unresolved source does nothing";
  Step(6);
  ASSERT_EQ(engine::ImpulseSource::Generated().size(), 1u) << "once, when the clip starts";
  EXPECT_EQ(engine::ImpulseSource::Generated()[0].source.Get(), source);
  EXPECT_EQ(engine::ImpulseSource::Generated()[0].position, Vector3(1, 2, 3));
  EXPECT_EQ(engine::ImpulseSource::Generated()[0].velocity, Vector3(0, -1, 0));
}

TEST_F(CameraPulsesTest, TimelineDataNamesTheImpulseClipWithItsSource) {
  RegisterCameraTypes();
  // A clip row holds start, duration, type name and source name. The second row has a number where
  // the name belongs: the clip is kept, but without an asset.
  const auto data = engine::DataAsset::FromText(
      R"({"type": "Engine.TimelineAsset", "fields": {"tracks": [["Impulse Track", false,
          [[0, 0.2, "Vistrel.Timeline.VistrelImpulse", "shake"], [0.5, 0.2, "Vistrel.Timeline.VistrelImpulse", 3]]]]}})",
      "battle.timeline");
  auto* timeline = dynamic_cast<engine::TimelineAsset*>(data.get());
  ASSERT_NE(timeline, nullptr);
  ASSERT_EQ(timeline->GetOutputTrack(0)->clips.size(), 2u);
  EXPECT_EQ(timeline->GetOutputTrack(0)->clips[1].asset, nullptr) << "the source's name is a text";
  auto* source = engine::SceneObject::Create("source")->AddComponent<engine::ImpulseSource>();
  auto* director = engine::SceneObject::Create("timeline")->AddComponent<engine::TimelineDirector>();
  director->playableAsset = timeline;
  director->SetReferenceValue("shake", source);
  director->Play();
  // One second runs past both clips, so a single impulse shows that the clip without an asset adds
  // none.
  Step(10);
  ASSERT_EQ(engine::ImpulseSource::Generated().size(), 1u);
  EXPECT_EQ(engine::ImpulseSource::Generated()[0].source.Get(), source);
}

}  // namespace
