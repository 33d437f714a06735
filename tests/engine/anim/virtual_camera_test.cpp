/*
 * Checks which virtual camera drives the real one, and where that puts it. The fixture sets up a
 * Camera and a VirtualCameraBrain on one object; tests add virtual cameras, step the engine by 0.1
 * s and read back the real camera's position and field of view. The brain picks a camera by
 * priority and then by how recently it was enabled, unless a shot clip on a timeline track bound
 * to it names one. Results appear only after a step, so each change is followed by one before the
 * checks.
 */
#include "engine/anim/virtual_camera.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/timeline.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/startup/engine_types.h"
#include "support/vector_expect.h"

namespace engine {
namespace {

using zr5::test::ExpectVectorNear;

// The real camera starts at (0, 5, -10) with a field of view of 60. The blend and disabled-brain
// tests use these as their starting values.
class VirtualCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterEngineTypes();
    SceneObject* o = SceneObject::Create("Main Camera");
    o->GetTransform()->SetPosition({0, 5, -10});
    camera = o->AddComponent<Camera>();
    camera->fieldOfView = 60;
    brain = o->AddComponent<VirtualCameraBrain>();
  }
  // Drops the scene objects of one test, so that no virtual camera is left to compete in the next.
  void TearDown() override { Engine::Reset(); }
  static void Step(int n = 1) {
    for (int i = 0; i < n; ++i) Engine::Get().Step(0.1f);
  }
  // A virtual camera standing at `at`, looking along +z.
  static VirtualCamera* Shot(const char* name, Vector3 at, int priority = 10, float fov = 45) {
    SceneObject* o = SceneObject::Create(name);
    o->GetTransform()->SetPosition(at);
    auto* v = o->AddComponent<VirtualCamera>();
    v->Priority = priority;
    v->fieldOfView = fov;
    return v;
  }
  Vector3 Where() const { return camera->GetTransform()->Position(); }

  Camera* camera = nullptr;
  VirtualCameraBrain* brain = nullptr;
};

TEST_F(VirtualCameraTest, TheLiveCameraOfHighestPriorityOwnsTheCameraNewestFirstAmongEquals) {
  VirtualCamera* low = Shot("low", {1, 0, 0}, 5, 30);
  Step();
  // No blend time has been set on the brain, so the change is complete after a single step.
  ExpectVectorNear(Where(), {1, 0, 0}, 1e-5f);
  EXPECT_EQ(camera->fieldOfView, 30) << "the lens comes with the shot";
  VirtualCamera* high = Shot("high", {2, 0, 0}, 20);
  Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), high);
  ExpectVectorNear(Where(), {2, 0, 0}, 1e-5f);
  VirtualCamera* equal = Shot("equal", {3, 0, 0}, 20);
  Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), equal) << "the most recently enabled among equals";
  equal->GetSceneObject()->SetActive(false);
  Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), high) << "an inactive camera is not live";
  high->SetEnabled(false);
  Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), low);
  // Re-enabled, the equal camera is the newest again.
  high->SetEnabled(true);
  equal->GetSceneObject()->SetActive(true);
  // Activating equal made it the newest, so high is switched off and on to come after it. Both
  // have priority 20, and only the order of enabling decides.
  high->SetEnabled(false);
  high->SetEnabled(true);
  Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), high);
}

TEST_F(VirtualCameraTest, FollowLookAtTargetGroupsAndTheOffsetMakeTheShot) {
  // Placed far away on purpose: with Follow set, its own position must not show in the result.
  VirtualCamera* v = Shot("v", {100, 100, 100});
  Transform* centre = SceneObject::Create("centre")->GetTransform();
  centre->SetPosition({0, 0, 5});
  v->Follow = centre;
  v->followOffset = {0, 4, -6};
  // A group of two weighted targets: its centre is their weighted mean (3 : 1).
  SceneObject* groupObject = SceneObject::Create("group");
  auto* group = groupObject->AddComponent<TargetGroup>();
  Transform* a = SceneObject::Create("a")->GetTransform();
  Transform* b = SceneObject::Create("b")->GetTransform();
  a->SetPosition({0, 0, 1});
  b->SetPosition({8, 0, 1});
  // The fields are target, weight and radius. The mean is (3 * 0 + 1 * 8) / 4 = 2 on x, giving (2,
  // 0, 1); the entry without a target must add neither position nor its weight of 5.
  group->targets = {{a, 3, 0}, {b, 1, 0}, {nullptr, 5, 0}};
  v->LookAt = groupObject->GetTransform();
  Step();
  // The followed point plus the offset: (0, 0, 5) + (0, 4, -6).
  const Vector3 at{0, 4, -1};
  ExpectVectorNear(Where(), at, 1e-5f);
  const Vector3 forward = camera->GetTransform()->TransformDirection(Vector3::Forward);
  // The camera looks from its own place to the group's centre, along (2, -4, 2) before
  // normalizing.
  ExpectVectorNear(forward, (Vector3(2, 0, 1) - at).Normalized(), 1e-4f);

  // The offset moves the shot along its own axes.
  auto* offset = v->GetSceneObject()->AddComponent<CameraOffsetExtension>();
  offset->offset = {0, 0, 1};
  Step();
  // An offset of 1 on the shot's z axis moves it one unit along the view direction, not along the
  // world's z.
  ExpectVectorNear(Where(), at + forward, 1e-4f);
}

TEST_F(VirtualCameraTest, AChangeOfCameraBlendsFromWhereTheCameraStands) {
  brain->defaultBlend = 0.4f;
  Shot("v", {4, 5, -10}, 10, 40);
  Step();
  // One step is 0.1 of 0.4 s, a quarter of the way: x goes from 0 to 1 out of 4, and the field of
  // view from 60 to 55 on its way to 40.
  ExpectVectorNear(Where(), {1, 5, -10}, 1e-4f);
  EXPECT_NEAR(camera->fieldOfView, 55, 1e-4f);
  EXPECT_TRUE(brain->IsBlending());
  // Three more steps make the full 0.4 s, so the blend has ended and the shot's values hold.
  Step(3);
  ExpectVectorNear(Where(), {4, 5, -10}, 1e-4f);
  EXPECT_NEAR(camera->fieldOfView, 40, 1e-4f);
  EXPECT_FALSE(brain->IsBlending());
}

TEST_F(VirtualCameraTest, ADisabledBrainLeavesTheCameraWhereItIs) {
  VirtualCamera* v = Shot("v", {1, 1, 1});
  brain->SetEnabled(false);
  Step(2);
  ExpectVectorNear(Where(), {0, 5, -10}, 1e-5f);
  brain->SetEnabled(true);
  Step();
  ExpectVectorNear(Where(), {1, 1, 1}, 1e-5f);
  brain->SetEnabled(false);
  // The live camera moves while the brain is off; the real one must stay at the last place the
  // brain gave it.
  v->GetTransform()->SetPosition({7, 7, 7});
  Step();
  ExpectVectorNear(Where(), {1, 1, 1}, 1e-5f);
}

TEST_F(VirtualCameraTest, AShotClipOnATrackBoundToTheBrainPutsItsCameraOnScreenWhileItPlays) {
  VirtualCamera* idle = Shot("idle", {0, 0, 0}, 100);
  SceneObject* timeline = SceneObject::Create("timeline");
  VirtualCamera* close = Shot("close", {5, 0, 0}, 1);
  // The clip finds its camera by a path under the director, so close has to be a child of the
  // timeline object.
  close->GetTransform()->SetParent(timeline->GetTransform(), true);
  auto asset = std::make_shared<TimelineAsset>();
  // The camera by its path under the director, blended into over 0.2 s; data names the kind.
  std::vector<TimelineTrackData> tracks{
      {"Vistrel Track", false, {{0.2, 0.5, VirtualCameraShot::kKind, {Value("close"), Value(0.2)}}}}};
  asset->SetTracksData(tracks);
  ASSERT_TRUE(asset->GetOutputTrack(0)->clips[0].asset);
  auto* director = timeline->AddComponent<TimelineDirector>();
  director->playableAsset = asset.get();
  director->SetGenericBinding(asset->GetOutputTrack(0), brain);
  director->Play();
  Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), idle) << "before the clip the priorities decide";
  Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), close) << "the shot wins over any priority";
  // The clip starts at 0.2 and the second step reaches it with 0.1 s of the 0.2 s blend done,
  // which is halfway from (0, 0, 0) to (5, 0, 0).
  ExpectVectorNear(Where(), {2.5f, 0, 0}, 1e-4f);
  Step(2);
  ExpectVectorNear(Where(), {5, 0, 0}, 1e-4f);
  // Eight steps in all bring the time to 0.8, past the clip's end at 0.2 + 0.5 = 0.7.
  Step(4);
  EXPECT_EQ(brain->ActiveVirtualCamera(), idle) << "after the clip the priorities decide again";

  // A muted track's shot does not play; unknown or unfitting parameters make no content.
  asset->GetOutputTrack(0)->muted = true;
  // Stopping first makes the next Play start from 0 with the track muted; four steps then reach
  // 0.4, well inside the clip.
  director->Stop();
  director->Play();
  Step(4);
  EXPECT_EQ(brain->ActiveVirtualCamera(), idle);
  // Refused in turn: no camera path, a number where the path belongs, and a negative blend time.
  EXPECT_FALSE(VirtualCameraShot::FromParameters({}));
  EXPECT_FALSE(VirtualCameraShot::FromParameters({Value(3.0)}));
  EXPECT_FALSE(VirtualCameraShot::FromParameters({Value("close"), Value(-1.0)}));
}

}  // namespace
}  // namespace engine
