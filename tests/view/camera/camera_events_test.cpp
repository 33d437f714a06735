/*
 * Runs camera skill events through the event manager and checks what their handlers do to the
 * camera controller, the virtual cameras and their own lifetime. An event is built as a record,
 * started with DoEventNew and then followed through its live handler, which stays in the manager's
 * list until it is dead and swept or the list is cleared. Shake events need a running skill camera
 * to act on, while the tests of the 107 handler call its lookup and stop methods directly. The
 * manager must be bound to the scene before an event runs, which the fixture does for all tests.
 */
#include "skill/events/camera_events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle_camera.h"
#include "skill/skill_data.h"
#include "skill/skill_event_manager.h"

namespace zr5::test {
namespace {

using engine::Vector3;
using Zal::Skill::SkillEvent_107_VistrelCamera;
using Zal::Skill::SkillEventManager;

class CameraEventsTest : public BattleCameraTest {
 protected:
  // The skill managers are set up first, and binding the camera manager then runs one frame, so
  // each test begins with a bound camera and no event running.
  void SetUp() override {
    BattleCameraTest::SetUp();
    FightManager::SkillManagerInit();
    InitManager();
  }
  // The mode travels in DoubleParams0 as a floating-point number; the handler turns it into a
  // whole number itself.
  static Zal::Skill::EventRecord Event(const std::string& name, double mode = 0) {
    auto e = std::make_shared<Zal::Skill::G_SkillEvent>();
    e->EventName = name;
    e->DoubleParams0 = mode;
    return e;
  }
  // Runs the event for `unit` and gives back its live handler.
  static std::shared_ptr<Zal::Skill::ISkillEvent> Run(const Zal::Skill::EventRecord& e,
                                                      SceneEntity* unit = nullptr) {
    SkillEventManager::Inst().DoEventNew(e, unit);
    // Relies on DoEventNew having appended the new handler: the last entry is then the one just
    // started. The shared pointer keeps it readable after the manager drops it.
    return SkillEventManager::Inst().eventList.back();
  }
  // A skill camera of kind 0 running.
  void SkillCamera() {
    SceneEntity* attacker = Hero(1, 101);
    Hero(2, 201);
    // The target id has to be given before the switch, as a single-target kind without a target
    // turns into None and leaves nothing to shake.
    attacker->skillCom->SetAtkTargetIds({201});
    manager->ChangeCameraState(VistrelMoveType::MoveSingleSkill, attacker);
  }
};

TEST_F(CameraEventsTest, AShakeEventShakesByItsModeAndLivesAsLongAsItsShake) {
  SkillCamera();
  struct Case {
    double mode;
    bool shakes;
    float time, amplitude;
  };
  // Mode 1 is the short, weak shake and mode 0 the longer, stronger one. Truncation makes 1.9
  // count as 1 and -0.5 as 0, where rounding down would have made the latter -1.
  const std::vector<Case> cases = {
      {1, true, 0.06f, 0.09f}, {1.9, true, 0.06f, 0.09f},  // truncated towards zero
      {0, true, 0.09f, 0.24f}, {-0.5, true, 0.09f, 0.24f}, {2, false, 0, 0},
  };
  for (const Case& c : cases) {
    auto handler = Run(Event("CameraShake", c.mode));
    EXPECT_EQ(ctrl->GetIsShakeCamera(), c.shakes) << c.mode;
    if (!c.shakes) {
      Step(5);
      EXPECT_FALSE(handler->IsDead()) << "another mode keeps the handler until the fight is cleared";
      continue;
    }
    EXPECT_FLOAT_EQ(ctrl->shakeTime, c.time);
    EXPECT_FLOAT_EQ(ctrl->shakeAmount, c.amplitude);
    EXPECT_FLOAT_EQ(ctrl->decreaseFactor, 1);
    EXPECT_EQ(ctrl->virtualCameraOffset.Get(), offsets[0]);
    EXPECT_FALSE(handler->IsDead());
    // Three frames are 0.3 s, past both shake times of 0.06 s and 0.09 s, so the end action has
    // run and marked the handler dead.
    Step(3);
    EXPECT_TRUE(handler->IsDead()) << c.mode;
  }

  // Without a skill camera the handler is dead at once; cleared before its shake ends, nothing dangles.
  auto shaking = Run(Event("CameraShake", 0));
  // The order matters: the manager's reference goes first, then the test's own, and only then is
  // the shake stopped. Its end action therefore has to cope with a handler that may be gone.
  SkillEventManager::Inst().OnClear();
  shaking.reset();
  ctrl->StopShakeCamera();
  // With the kind None the camera manager calls the end action at once, so the handler is already
  // dead when the event call returns.
  manager->curCameraType = VistrelMoveType::None;
  EXPECT_TRUE(Run(Event("CameraShake", 1))->IsDead());
}

TEST_F(CameraEventsTest, TheSkillCameraEventsRecordThePoseAndStayAlive) {
  for (const char* name : {"VistrelCamera", "VistrelCameraUsualSkill", "VistrelCameraBossSkill"}) {
    // The name lengths 13, 23 and 22 give a different position for each event, so a pose left over
    // from the previous event would fail the check.
    const Vector3 at(static_cast<float>(std::string(name).size()), 1, 2);
    camObject->GetTransform()->SetPosition(at);
    auto handler = Run(Event(name));
    EXPECT_EQ(ctrl->prePos, at) << name;
    // Sweeps out the dead handlers; these three stay, as the count after the loop confirms.
    SkillEventManager::Inst().ClearDeadEvent();
    EXPECT_FALSE(handler->IsDead()) << name;
  }
  EXPECT_EQ(SkillEventManager::Inst().eventList.size(), 3u);
}

TEST_F(CameraEventsTest, WaitingCamerasTakeTheFirstEffectWhoseNameTheirKeyHolds) {
  auto handler = std::dynamic_pointer_cast<SkillEvent_107_VistrelCamera>(Run(Event("VistrelCamera")));
  ASSERT_TRUE(handler);
  // The suffix in brackets is dropped before matching, so the effect is offered under the name
  // "hit".
  engine::Transform* effect = Anchor("hit(Clone)", {});
  engine::Transform* bone = engine::SceneObject::Create("Bone", effect)->GetTransform();
  Zal::Skill::OfferToVistrelCamera(effect);  // an empty map changes nothing
  EXPECT_EQ(opening->Follow.Get(), scene->worldCenter.Get());

  // The part of the key after the slash is the path of a child below the effect, and the flag
  // chooses between following it (true) and looking at it (false).
  handler->AddNotConfigured("fx_hit/Bone", opening, true);
  handler->AddNotConfigured("fx_hit_big", dollyCamera, false);
  handler->AddNotConfigured("arrow/Missing", dollyCamera, false);
  // Both fx_hit keys contain "hit", but one offer serves one camera: the opening shot gets the
  // bone and the dolly camera still looks at nothing.
  Zal::Skill::OfferToVistrelCamera(effect);  // "hit": the first key that holds it
  EXPECT_EQ(opening->Follow.Get(), bone) << "the child at the key's path";
  EXPECT_EQ(dollyCamera->LookAt.Get(), nullptr);
  EXPECT_TRUE(handler->SetNotConfigured("big", effect));
  EXPECT_EQ(dollyCamera->LookAt.Get(), effect) << "a camera that does not follow looks";
  EXPECT_TRUE(handler->SetNotConfigured("arrow", effect));
  EXPECT_EQ(dollyCamera->LookAt.Get(), effect) << "no such child: the effect itself";
  EXPECT_FALSE(handler->SetNotConfigured("spark", effect));
}

TEST_F(CameraEventsTest, TargetKindsNameTheAnchorsOfTheUnitsOwnAndOtherCamp) {
  // The battle scene has no cast centres, so this test adds its own pair.
  scene->castCenter1 = Anchor("cast1", {});
  scene->castCenter2 = Anchor("cast2", {});
  auto handler = std::dynamic_pointer_cast<SkillEvent_107_VistrelCamera>(Run(Event("VistrelCamera")));
  SceneEntity* mine = Hero(1, 101);
  SceneEntity* foe = Hero(2, 201);
  // The node exists under the foe's model, which shows that the Target kind searches the model of
  // the unit's target and not that of the unit itself.
  engine::SceneObject::Create("Head", foe->model->GetTransform());
  mine->skillCom->SetAtkTargetIds({201});
  using E = SkillEvent_107_VistrelCamera::VistrelTargetEnum;
  struct Case {
    E kind;
    SceneEntity* unit;
    engine::Transform* expected;
  };
  // Centre 1 means the unit's own camp and centre 2 the other one, so the two swap for the foe of
  // camp 2. The foe was given no targets and gets null for Target; Normal and Effect name no
  // anchor at all.
  const std::vector<Case> cases = {
      {E::WorldCenter, mine, scene->worldCenter.Get()},
      {E::CampCenter1, mine, scene->campCenter1.Get()},
      {E::CampCenter2, mine, scene->campCenter2.Get()},
      {E::CampCenter1, foe, scene->campCenter2.Get()},
      {E::CampCenter2, foe, scene->campCenter1.Get()},
      {E::CampCaster1, mine, scene->castCenter1.Get()},
      {E::CampCaster2, mine, scene->castCenter2.Get()},
      {E::Target, mine, foe->model->GetTransform()->Find("Head")},
      {E::Target, foe, nullptr},
      {E::Normal, mine, nullptr},
      {E::Effect, mine, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(handler->FindTargetTransform(static_cast<int>(c.kind), "Head", c.unit), c.expected)
        << static_cast<int>(c.kind);
}

TEST_F(CameraEventsTest, TheStopOfASkillCamerasTimelineReturnsThePreviousPose) {
  auto handler = std::dynamic_pointer_cast<SkillEvent_107_VistrelCamera>(Run(Event("VistrelCamera")));
  camObject->GetTransform()->SetPosition({3, 3, 3});
  ctrl->RecordCurCameraData();
  camObject->GetTransform()->SetPosition({0, 0, 0});
  // The brain, the drag lock and the active skill object are set by hand to the state that a
  // running skill camera leaves.
  brain->SetEnabled(true);
  ctrl->SetCameraDragLock(true);
  skills->SetActive(true);
  // Called directly with the director of kind 1, which is the object that must be switched off
  // afterwards; no timeline has to play for this.
  handler->OnStopped(directors[1]);
  EXPECT_FALSE(brain->IsEnabled());
  EXPECT_FALSE(directors[1]->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(camObject->GetTransform()->Position(), Vector3(3, 3, 3));
  EXPECT_FALSE(ctrl->GetIsDragCameraLock());
  EXPECT_TRUE(handler->IsDead());
}

}  // namespace
}  // namespace zr5::test
