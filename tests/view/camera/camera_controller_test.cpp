/*
 * Drives the camera controller through frames of 0.1 s in the battle scene and reads its public
 * state after them: shakes, recorded poses, hidden walls, drags by finger or mouse, and three
 * small helper components. A shake's displacement normally goes to a virtual camera's offset, but
 * in a drag frame it goes to the main camera, so the tests look at both places. The drag tests
 * first bind the manager, which takes one frame, and then bring notShakeScenePos into step with
 * the camera. Where controller methods are called by hand, the order counts: the shake step comes
 * before the drag step that spends its displacement.
 */
#include "view/camera/camera_controller.h"

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <vector>

#include "battle_camera.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/platform/device.h"
#include "engine/render/light.h"
#include "engine/scene/physics.h"
#include "support/ui_scene.h"
#include "support/vector_expect.h"

namespace zr5::test {
namespace {

using engine::Vector3;

class CameraControllerTest : public BattleCameraTest {
 protected:
  // One test changes the platform facts, which are global, so they are reset after every test
  // here; otherwise later tests would read the pointer the desktop way.
  void TearDown() override {
    engine::Device::Reset();
    BattleCameraTest::TearDown();
  }
};

TEST_F(CameraControllerTest, AShakeWandersTheOffsetUntilItsTimeRunsOutAndEndsOnce) {
  int ended = 0;
  // The arguments are the time, the amplitude, the frequency and the end action. The frequency
  // speeds up the clock of the shake, so a higher value makes it shorter.
  ctrl->StartShakeCamera(offsets[0], 0.5f, 0.2f, 2, [&ended] { ++ended; });
  std::vector<Vector3> seen;
  int frames = 0;
  while (ctrl->GetIsShakeCamera() && frames < 20) {
    Step();
    seen.push_back(offsets[0]->offset);
    ++frames;
  }
  // Frequency 2: 0.5 s of shake runs down in 0.25 s of scaled time, three steps of 0.1 s, then the stop.
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(ended, 1);
  // Stopping puts the extension back at zero and lets go of it, so no displacement stays on the
  // virtual camera.
  EXPECT_EQ(offsets[0]->offset, Vector3::Zero);
  EXPECT_EQ(ctrl->virtualCameraOffset.Get(), nullptr);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_NE(seen[0], seen[1]) << "a new displacement each frame";
  // Each frame adds at most the amplitude, so after n frames the offset is within n times it.
  for (std::size_t i = 0; i + 1 < seen.size(); ++i) EXPECT_LE(seen[i].Magnitude(), 0.2f * (i + 1) + 1e-5f);
  // Three more frames with no shake running: the end action must not come a second time.
  Step(3);
  EXPECT_EQ(ended, 1);
}

TEST_F(CameraControllerTest, AShakeOfNoTimeStopsAtItsFirstStepAndANewShakeEndsTheOldOne) {
  int first = 0, second = 0;
  // With a time of 0 the shake is still accepted, and its end action waits for the first step
  // instead of running inside the start call.
  ctrl->StartShakeCamera(offsets[0], 0, 1, 1, [&first] { ++first; });
  Step();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(offsets[0]->offset, Vector3::Zero) << "it never moved";

  ctrl->StartShakeCamera(offsets[0], 5, 1, 1, [&first] { ++first; });
  Step(2);
  EXPECT_NE(offsets[0]->offset, Vector3::Zero);
  // The controller holds one shake at a time. Starting this one on another extension first
  // finishes the old one: its end action runs and its extension returns to zero, all before the
  // call returns.
  ctrl->StartShakeCamera(offsets[1], 5, 1, 1, [&second] { ++second; });
  EXPECT_EQ(first, 2) << "the replaced shake's end action runs at once";
  EXPECT_EQ(offsets[0]->offset, Vector3::Zero);
  Step();
  EXPECT_NE(offsets[1]->offset, Vector3::Zero);
  ctrl->StopShakeCamera();
  EXPECT_EQ(second, 1);
  ctrl->StopShakeCamera();
  EXPECT_EQ(second, 1) << "once per shake";
}

TEST_F(CameraControllerTest, TheStartPoseIsTakenOnceAndThePosesComeBackUnparented) {
  // The pose recorded first, position (1, 2, 3), turn (10, 20, 0) and lens 50, is the start pose
  // that the reset must bring back later, however far the camera has moved since.
  camObject->GetTransform()->SetPosition({1, 2, 3});
  camObject->GetTransform()->SetEulerAngles({10, 20, 0});
  cam->fieldOfView = 50;
  ctrl->RecordSceneCamera();
  camObject->GetTransform()->SetPosition({9, 9, 9});
  ctrl->RecordSceneCamera();
  EXPECT_EQ(ctrl->startPos, Vector3(1, 2, 3)) << "only the first record counts";
  EXPECT_EQ(ctrl->startFieldofView, 50);
  // The previous pose is a separate record that every call overwrites, unlike the start pose. It
  // now holds (9, 9, 9) while the start pose stays at (1, 2, 3).
  ctrl->RecordCurCameraData();
  EXPECT_EQ(ctrl->prePos, Vector3(9, 9, 9));

  engine::Transform* rig = Anchor("rig", {5, 0, 0});
  // The parent and the lens of 20 give the restore something to undo. A restore that kept the
  // parent would leave the camera following the rig.
  camObject->GetTransform()->SetParent(rig, false);
  cam->fieldOfView = 20;
  ctrl->BackToPreviewCameraState();
  EXPECT_EQ(camObject->GetTransform()->Parent(), nullptr);
  EXPECT_EQ(camObject->GetTransform()->Position(), Vector3(9, 9, 9));
  EXPECT_EQ(cam->fieldOfView, 50);
  // The undisplaced position moves along with the restored camera; a stale one would make the next
  // drag frame place the camera from the wrong point.
  EXPECT_EQ(ctrl->notShakeScenePos, Vector3(9, 9, 9));

  // The flag is set by hand, with no drag, so that the reset can be seen to clear it.
  ctrl->isShiftCamera = true;
  camObject->GetTransform()->SetParent(rig, false);
  ctrl->ResetSceneCamera();
  EXPECT_EQ(camObject->GetTransform()->Parent(), nullptr);
  EXPECT_EQ(camObject->GetTransform()->Position(), Vector3(1, 2, 3));
  ExpectVectorNear(camObject->GetTransform()->EulerAngles(), Vector3(10, 20, 0), 1e-3f);
  EXPECT_FALSE(ctrl->isShiftCamera);
  EXPECT_EQ(ctrl->prePos, Vector3(1, 2, 3)) << "the reset pose is the previous pose too";

  // The boss pose also goes into the undisplaced and the previous position, so a later restore
  // returns to the boss view and not to the pose before it.
  ctrl->SetBossCameraData();
  EXPECT_EQ(camObject->GetTransform()->Position(), ctrl->bossCameraPos);
  EXPECT_EQ(ctrl->notShakeScenePos, ctrl->bossCameraPos);
  EXPECT_EQ(ctrl->prePos, ctrl->bossCameraPos);
}

TEST_F(CameraControllerTest, WallsBetweenTheCameraAndItsHeroesHideUntilTheNextCheck) {
  auto box = [](const char* name, Vector3 at, const char* tag) {
    engine::SceneObject* o = engine::SceneObject::Create(name);
    o->GetTransform()->SetPosition(at);
    o->SetTag(tag);
    o->AddComponent<engine::BoxCollider>()->size = Vector3(4, 4, 1);
    return o;
  };
  // The camera at (0, 5, -10) looks at a hero at (0, 5, 10).
  engine::SceneObject* wall = box("wall", {0, 5, 0}, "Wall");
  // Stands on the line of sight, like the wall, and differs from it in its tag, so it shows that
  // the tag decides.
  engine::SceneObject* fence = box("fence", {0, 5, 4}, "Untagged");
  // The box is 1 deep and centred at z 14, so it begins at z 13.5, past the hero at z 10; the
  // search must end at the hero.
  engine::SceneObject* behind = box("behind", {0, 5, 14}, "Wall");
  engine::Transform* hero = Anchor("hero", {0, 5, 10});
  ctrl->targetHeros = {hero, hero};  // a hero listed twice hides its wall once
  ctrl->HandleCameraShelter();
  EXPECT_FALSE(wall->ActiveSelf());
  EXPECT_TRUE(fence->ActiveSelf()) << "not a wall";
  EXPECT_TRUE(behind->ActiveSelf()) << "beyond the hero";
  EXPECT_EQ(ctrl->colliderObjects.size(), 1u);
  // The hero now stands at z -5, in front of the wall whose near face is at z -0.5, so nothing
  // lies between camera and hero.
  hero->SetPosition({0, 5, -5});
  // A check first has to show what the previous one hid. A hidden wall is remembered in
  // colliderObjects, and losing that entry would leave it hidden.
  ctrl->HandleCameraShelter();
  EXPECT_TRUE(wall->ActiveSelf()) << "no longer in the way";
  EXPECT_TRUE(ctrl->colliderObjects.empty());
}

TEST_F(CameraControllerTest, ADragStepTurnsAboutTheWorldCentreOnlyForAStrongSidewaysMove) {
  InitManager();
  // Puts the undisplaced position where the camera stands, because the expected poses below are
  // worked out from the camera's own position.
  ctrl->notShakeScenePos = camObject->GetTransform()->Position();
  int drags = 0;
  ctrl->DataListener->AddListener(
      "Draging", ZAL::DataListener::MakeDataCallback([&drags](const std::any&) { ++drags; }, "test", "drag"));
  struct Case {
    engine::Vector2 mouseMove;
    bool turns;
    float sign;
  };
  // A pixel counts as 0.1 on the axis, so 20 pixels give 2 and 5 give 0.5. A turn needs a sideways
  // value above 0.5 that is also larger than the upward one: {20, 30} gives 2 against 3 and is
  // refused.
  const std::vector<Case> cases = {
      {{20, 0}, true, 1},    // axis 2: to the right
      {{-20, 5}, true, -1},  // axis -2 beats 0.5
      {{5, 0}, false, 0},    // exactly 0.5: no turn
      {{20, 30}, false, 0},  // more up than sideways
      {{0, 0}, false, 0},
  };
  engine::Vector2 mouse{500, 250};
  engine::Input::SetMousePosition(mouse);
  // A frame with the pointer at rest sets the starting point, so the first case is measured from
  // (500, 250) and not from wherever the pointer was before.
  Step();
  for (const Case& c : cases) {
    const Vector3 before = camObject->GetTransform()->Position();
    const int dragsBefore = drags;
    mouse += c.mouseMove;
    engine::Input::SetMousePosition(mouse);
    // The frame turns the new pointer position into an axis value; the drag itself is the direct
    // call below, and the count of one message per turn shows that the frame adds none.
    Step();
    // Cleared for every case, so that a true value afterwards can come from this call alone.
    ctrl->isRecorded = false;
    ctrl->MoveCamera();
    EXPECT_TRUE(ctrl->isRecorded) << "the start pose is recorded with or without a turn";
    const Vector3 after = camObject->GetTransform()->Position();
    EXPECT_EQ(drags - dragsBefore, c.turns ? 1 : 0);
    if (!c.turns) {
      EXPECT_EQ(after, before);
      continue;
    }
    // 90 degrees a second for 0.1 s about the vertical through (0, 0, 5).
    const Vector3 expected = Vector3(0, 0, 5) + engine::Quaternion::AngleAxis(9.0f * c.sign, Vector3::Up) *
                                                    (before - Vector3(0, 0, 5));
    // First case: the camera at (0, 5, -10) is (0, 5, -15) from the centre; 9 degrees about the
    // vertical make that about (-2.35, 5, -14.82), which puts the camera near (-2.35, 5, -9.82).
    // The height never changes. The second case turns the same angle back.
    ExpectVectorNear(after, expected, 1e-4f);
    EXPECT_TRUE(ctrl->IsShiftCamera());
  }
  ctrl->SetCameraDragLock(true);
  EXPECT_FALSE(ctrl->IsShiftCamera()) << "a locked camera reports no shift";
}

TEST_F(CameraControllerTest, AFingerMovedOverTheFightMaskDragsTheCameraAfterTheUpdates) {
  InitManager();
  engine::test::UiScene ui;
  ui.Add("fightuimask", {0, 0}, {1000, 500});
  ctrl->notShakeScenePos = camObject->GetTransform()->Position();
  const Vector3 start = camObject->GetTransform()->Position();
  engine::Input::BeginTouch(0, ui.ScreenAt());
  Step();
  EXPECT_EQ(camObject->GetTransform()->Position(), start) << "a finger that only came down does not drag";
  // No method is called by hand here: the frame itself finds the moved finger, checks the element
  // under it and turns the camera.
  engine::Input::MoveTouch(0, ui.ScreenAt({30, 0}));
  Step();
  EXPECT_NE(camObject->GetTransform()->Position(), start);
  EXPECT_TRUE(ctrl->IsShiftCamera());

  // Locked, the same move turns nothing; nor does a move over another element.
  const Vector3 turned = camObject->GetTransform()->Position();
  ctrl->SetCameraDragLock(true);
  engine::Input::MoveTouch(0, ui.ScreenAt({60, 0}));
  Step();
  EXPECT_EQ(camObject->GetTransform()->Position(), turned);
  ctrl->SetCameraDragLock(false);
  // Covers the same area as the mask and was added later, so it is the element the finger now
  // meets. The lock is off again, which leaves the panel as the reason for the camera staying
  // still.
  ui.Add("panel", {0, 0}, {1000, 500});
  engine::Input::MoveTouch(0, ui.ScreenAt({90, 0}));
  Step();
  EXPECT_EQ(camObject->GetTransform()->Position(), turned);
  EXPECT_EQ(CameraManager::GetClickUI()->Name(), "panel");
  EXPECT_TRUE(CameraManager::IsPointerOverUI());
}

TEST_F(CameraControllerTest, OnOtherPlatformsTheHeldMouseDrags) {
  engine::DeviceFacts facts = engine::Device::Facts();
  // The other device facts keep their values; the platform alone decides between finger and mouse
  // here.
  facts.platform = engine::RuntimePlatform::WindowsPlayer;
  engine::Device::Set(facts);
  InitManager();
  engine::test::UiScene ui;
  ui.Add("fightuimask", {0, 0}, {1000, 500});
  ctrl->notShakeScenePos = camObject->GetTransform()->Position();
  const Vector3 start = camObject->GetTransform()->Position();
  engine::Input::SetMousePosition(ui.ScreenAt());
  Step();
  engine::Input::SetMousePosition(ui.ScreenAt({30, 0}));
  Step();
  EXPECT_EQ(camObject->GetTransform()->Position(), start) << "the button is up";
  // The button is held from here on, so the next pointer move counts as a drag.
  engine::Input::PressMouseButton(0);
  engine::Input::SetMousePosition(ui.ScreenAt({60, 0}));
  Step();
  EXPECT_NE(camObject->GetTransform()->Position(), start);
}

TEST_F(CameraControllerTest, ADragFrameDuringAShakePutsTheDisplacementOnTheCamera) {
  InitManager();
  ctrl->RecordSceneCamera();  // the start pose already taken
  // Ten seconds, so the shake cannot run out during the few frames of this test.
  ctrl->StartShakeCamera(offsets[0], 10, 0.5f, 1, nullptr);
  engine::Input::SetMousePosition({0, 0});
  Step();
  const Vector3 wandered = offsets[0]->offset;
  ASSERT_NE(wandered, Vector3::Zero);
  // The late update's order by hand: the shake step first, then a drag step with a turning pointer.
  engine::Input::SetMousePosition({100, 0});
  Step();
  const Vector3 offsetNow = offsets[0]->offset;
  // Cleared so that the check below proves the drag step set it again.
  ctrl->bTouch = false;
  ctrl->ShakeCamera();
  // Copied before the drag step, which sets shakeOffset back to zero once it has used it.
  const Vector3 displacement = ctrl->shakeOffset;
  ASSERT_NE(displacement, Vector3::Zero);
  ctrl->MoveCamera();
  EXPECT_TRUE(ctrl->bTouch);
  EXPECT_EQ(ctrl->shakeScenePos, ctrl->notShakeScenePos + displacement);
  ExpectVectorNear(camObject->GetTransform()->Position(), ctrl->shakeScenePos, 1e-5f);
  EXPECT_EQ(ctrl->shakeOffset, Vector3::Zero) << "spent on the camera";
  EXPECT_EQ(offsets[0]->offset, offsetNow) << "and not on the virtual camera";
}

// A value above 180 loses 360, as 181 - 360 = -179. Exactly 180 stays positive, and negative input
// comes back unchanged.
TEST_F(CameraControllerTest, AnglesAboveAHalfTurnBecomeNegative) {
  for (auto [in, out] : {std::pair{0.0f, 0.0f}, std::pair{90.0f, 90.0f}, std::pair{180.0f, 180.0f},
                         std::pair{181.0f, -179.0f}, std::pair{359.0f, -1.0f}, std::pair{-30.0f, -30.0f}})
    EXPECT_FLOAT_EQ(CameraController::CheckAngle(in), out) << in;
}

TEST_F(CameraControllerTest, TheStandAloneShakeAlternatesAndFadesItsSteps) {
  auto* shake = Anchor("shaker", {})->GetSceneObject()->AddComponent<ShakeCamera>();
  shake->Shake(1.0f, Vector3(1, 0, 0), 4);  // a step when more than 0.25 s have gathered
  std::vector<float> xs;
  for (int i = 0; i < 12; ++i) {
    Step();
    xs.push_back(camObject->GetTransform()->Position().x);
  }
  // Steps in frames 3, 6 and 9 (0.3 s gathered each time, the excess dropped) with the time left then.
  EXPECT_FLOAT_EQ(xs[1], 0);
  // The camera starts at x 0. Steps change sign and are scaled by the time left: 0.8 s, 0.5 s and
  // 0.2 s in frames 3, 6 and 9, so x goes to -0.8, then -0.3, then -0.5.
  EXPECT_NEAR(xs[2], -0.8f, 1e-5f);
  EXPECT_NEAR(xs[5], -0.8f + 0.5f, 1e-5f);
  EXPECT_NEAR(xs[8], -0.8f + 0.5f - 0.2f, 1e-5f);
  EXPECT_FALSE(shake->isShake) << "stopped once its time ran out";
  EXPECT_EQ(shake->shakeAmount, Vector3(1, 1, 1));

  shake->Shake(0.5f, Vector3(1, 0, 0), 0);
  const float x = camObject->GetTransform()->Position().x;
  // Eight frames are 0.8 s, longer than the 0.5 s of the shake: the time runs down and ends the
  // shake even when the rate allows no step.
  Step(8);
  EXPECT_FLOAT_EQ(camObject->GetTransform()->Position().x, x) << "rate 0 never steps";
  EXPECT_FALSE(shake->isShake);
}

TEST_F(CameraControllerTest, TheDirectionAndLightHelpersFollowTheirObject) {
  engine::SceneObject* o = Anchor("sun", {})->GetSceneObject();
  o->GetTransform()->SetEulerAngles({0, 90, 0});
  auto* direction = o->AddComponent<GetDirection>();
  auto* light = o->AddComponent<CaluLightPos>();
  auto* dark = Anchor("dark", {})->GetSceneObject()->AddComponent<CaluLightPos>();
  // Added after the helper but before the first frame, and still found, so the helper looks for
  // its light once frames run and not when it is added.
  o->AddComponent<engine::Light>();
  Step();
  ExpectVectorNear(direction->direction, Vector3::Right, 1e-5f);
  EXPECT_TRUE(light->hasLight);
  // The object faces right after its quarter turn, and the light direction is the opposite of that
  // facing. Without a light the field keeps its initial (1, 1, 1).
  ExpectVectorNear(light->LightDir, Vector3(-1, 0, 0), 1e-5f);
  EXPECT_FALSE(dark->hasLight);
  EXPECT_EQ(dark->LightDir, Vector3(1, 1, 1));
}

}  // namespace
}  // namespace zr5::test
