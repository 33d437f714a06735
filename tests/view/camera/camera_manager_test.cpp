/*
 * Checks the camera manager from its binding to the scene to its destruction from a script. A
 * skill camera follows one path in these tests: ChangeCameraState records the current pose, fills
 * the target group of the kind, unmutes one camera track and enables the brain; the brain then
 * moves the main camera until BackToIdleCameraSate or the stop of a return timeline hands it back.
 * The two endings differ, as the first keeps the pose the skill camera reached and the second
 * restores the recorded one. InitManager has to run before any of this, and targets must be set
 * before the kind is changed.
 */
#include "view/camera/camera_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle_camera.h"
#include "engine/core/time.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "fight/fight_lua.h"
#include "support/lua_eval.h"
#include "support/vector_expect.h"
#include "view/camera/camera_lua.h"

namespace zr5::test {
namespace {

using engine::Vector3;

class CameraManagerTest : public BattleCameraTest {};

TEST_F(CameraManagerTest, InitBindsTheMainCamerasPartsAndMutesTheSkillCamerasTracks) {
  InitManager();
  EXPECT_EQ(manager->mainCamera.Get(), cam);
  EXPECT_EQ(manager->cameraCtrl.Get(), ctrl);
  EXPECT_EQ(manager->sceneComponent.Get(), scene);
  EXPECT_EQ(manager->vistrelBrain.Get(), brain);
  EXPECT_EQ(SceneComponent::Current(), scene) << "the fight's anchors are the camera's";
  // The five kinds sit below an inactive object, so a search that skipped inactive objects would
  // find none of them.
  ASSERT_EQ(manager->Directors().size(), 5u) << "found under the inactive object";
  // Output 0 is the animation track and outputs 1 and 2 are camera tracks. A camera track is muted
  // at binding, so that a kind shows no shot until it is chosen, and output 1 is bound to the
  // brain.
  for (int k = 0; k < kKinds; ++k) {
    EXPECT_EQ(manager->Directors()[k].Get(), directors[k]);
    EXPECT_EQ(directors[k]->extrapolationMode, engine::DirectorWrapMode::Hold);
    EXPECT_FALSE(Track(k, 0)->muted) << "not a camera track";
    EXPECT_TRUE(Track(k, 1)->muted);
    EXPECT_TRUE(Track(k, 2)->muted) << "every camera track, not only the first";
    EXPECT_EQ(directors[k]->GetGenericBinding(Track(k, 1)), brain);
    EXPECT_EQ(directors[k]->GetGenericBinding(Track(k, 0)), nullptr);
  }
  // In the battle timelines the camera track comes first, so here output 0 is the one bound to the
  // brain.
  engine::TimelineDirector* start = scene->battleStartTimeLine->GetComponent<engine::TimelineDirector>();
  EXPECT_EQ(start->GetGenericBinding(start->playableAsset->GetOutputTrack(0)), brain);
  EXPECT_FALSE(start->playableAsset->GetOutputTrack(0)->muted) << "the battle timeline keeps its camera";
  EXPECT_EQ(opening->Follow.Get(), scene->worldCenter.Get());
  // A freshly bound manager stands at kind 0, not at None, although no skill camera is running
  // yet.
  EXPECT_EQ(manager->curCameraType, VistrelMoveType::MoveSingleSkill);
}

TEST_F(CameraManagerTest, TheBattleStartTimelineOwnsTheCameraUntilItStops) {
  InitManager();
  std::vector<std::string> calls;
  manager->PlayBattleStartTimeLine([&calls] { calls.push_back("first"); });
  Step(3);
  // Called 0.3 s into the timeline. One end action is kept at a time, so this replaces the first,
  // which is then never called.
  manager->PlayBattleStartTimeLine([&calls] { calls.push_back("second"); });
  EXPECT_TRUE(brain->IsEnabled());
  EXPECT_TRUE(ctrl->GetIsDragCameraLock());
  EXPECT_TRUE(scene->battleStartTimeLine->ActiveSelf());
  camObject->GetTransform()->SetPosition({1, 2, 3});  // where the timeline's shot leaves the camera
  // Twelve frames are 1.2 s, longer than the whole timeline of 1 s, so it has stopped even if the
  // second call started it over.
  Step(12);
  EXPECT_EQ(calls, std::vector<std::string>{"second"}) << "the second call replaced the first action";
  EXPECT_FALSE(brain->IsEnabled());
  EXPECT_FALSE(ctrl->GetIsDragCameraLock());
  EXPECT_FALSE(scene->battleStartTimeLine->ActiveSelf());
  EXPECT_TRUE(ctrl->isRecorded);
  EXPECT_EQ(ctrl->startPos, Vector3(1, 2, 3)) << "the first stop records the start pose";

  // Leaving the fight while it plays: the action is dropped, never called.
  manager->PlayBattleStartTimeLine([&calls] { calls.push_back("dropped"); });
  // Stops 0.2 s into the timeline, so that Clear meets one that is still playing.
  Step(2);
  manager->Clear();
  // Runs past the point where the timeline would have ended, to show that the dropped action does
  // not arrive late.
  Step(12);
  EXPECT_EQ(calls, std::vector<std::string>{"second"});
  EXPECT_FALSE(brain->IsEnabled());
  EXPECT_FALSE(scene->battleStartTimeLine->ActiveSelf());
}

TEST_F(CameraManagerTest, TheVictoryTimelineLocksDragAndNothingHearsItsEnd) {
  InitManager();
  bool called = false;
  manager->PlayVictoryTimeLine([&called] { called = true; });
  // 1.5 s, well past the end of the 1 s timeline; the brain, the lock and the object are still as
  // the start call left them.
  Step(15);
  EXPECT_FALSE(called);
  EXPECT_TRUE(ctrl->GetIsDragCameraLock()) << "drag stays locked until something unlocks it";
  EXPECT_TRUE(brain->IsEnabled());
  EXPECT_TRUE(scene->victoryTimeLine->ActiveSelf());
}

TEST_F(CameraManagerTest, AllTargetsFillTheGroupInListOrderAsFarAsItsSlotsGo) {
  InitManager();
  SceneEntity* attacker = Hero(1, 101);
  std::vector<SceneEntity*> foes;
  for (int id = 201; id <= 205; ++id) foes.push_back(Hero(2, id));
  // A marker put into slots 1 to 3 before every case: a slot that still holds it afterwards was
  // not written to.
  engine::Transform* before = Anchor("before", {});
  struct Case {
    std::vector<int> ids;
    std::vector<engine::Transform*> slots;  // slots 1 to 3 afterwards
  };
  // Slot 0 is the attacker's, which leaves three for the targets. With {202, 999} the first id
  // fills slot 1, the unknown one writes null into slot 2, and slot 3 is not reached and keeps the
  // marker. An empty list writes nothing.
  const std::vector<Case> cases = {
      {{201, 202, 203}, {Aim(foes[0]), Aim(foes[1]), Aim(foes[2])}},
      {{205, 204, 203, 202, 201}, {Aim(foes[4]), Aim(foes[3]), Aim(foes[2])}},  // the last two left out
      {{}, {before, before, before}},                                           // the old targets stay
      {{202, 999}, {Aim(foes[1]), nullptr, before}},                            // no such unit: empty
  };
  for (const Case& c : cases) {
    for (int i = 1; i < 4; ++i) groups[3]->targets[i].target = before;
    attacker->skillCom->SetAtkTargetIds(c.ids);
    manager->ChangeCameraState(VistrelMoveType::AllSkill, attacker);
    EXPECT_EQ(manager->curCameraType, VistrelMoveType::AllSkill);
    EXPECT_EQ(groups[3]->targets[0].target.Get(), Aim(attacker));
    for (int i = 1; i < 4; ++i) EXPECT_EQ(groups[3]->targets[i].target.Get(), c.slots[i - 1]) << i;
    EXPECT_TRUE(brain->IsEnabled()) << "the camera plays, with or without targets";
    EXPECT_TRUE(skills->ActiveSelf());
    EXPECT_EQ(directors[3]->state(), engine::PlayState::Playing);
    EXPECT_FALSE(Track(3, 1)->muted) << "the first camera track plays";
    EXPECT_TRUE(Track(3, 2)->muted) << "only the first";
    // Mutes the track and disables the brain again, so the checks of the next case cannot pass on
    // the state left by this one.
    manager->BackToIdleCameraSate();
  }
}

TEST_F(CameraManagerTest, ASingleTargetKindWithoutATargetBecomesNone) {
  InitManager();
  SceneEntity* attacker = Hero(1, 101);
  SceneEntity* foe = Hero(2, 201);
  camObject->GetTransform()->SetPosition({4, 4, 4});
  // The attacker has no target id, so the switch is abandoned after the pose is recorded: the kind
  // becomes None and neither the brain, the skill object nor the track is touched.
  manager->ChangeCameraState(VistrelMoveType::MoveSingleSkill, attacker);  // no target id given yet
  EXPECT_EQ(manager->curCameraType, VistrelMoveType::None);
  EXPECT_FALSE(brain->IsEnabled());
  EXPECT_FALSE(skills->ActiveSelf());
  EXPECT_TRUE(Track(0, 1)->muted);
  EXPECT_EQ(ctrl->prePos, Vector3(4, 4, 4)) << "the previous pose was recorded first";

  // The kinds of one target aim at the attacker and that target.
  for (VistrelMoveType kind :
       {VistrelMoveType::MoveSingleSkill, VistrelMoveType::StaySingleSkill, VistrelMoveType::SpecialSkill}) {
    // The value of the kind is also the index of its director and its target group.
    const int k = static_cast<int>(kind);
    attacker->skillCom->SetAtkTargetIds({201});
    manager->ChangeCameraState(kind, attacker);
    EXPECT_EQ(manager->curCameraType, kind);
    EXPECT_EQ(groups[k]->targets[0].target.Get(), Aim(attacker));
    EXPECT_EQ(groups[k]->targets[1].target.Get(), Aim(foe));
    EXPECT_FALSE(Track(k, 1)->muted);
    manager->BackToIdleCameraSate();
    // Going back to idle mutes the track again; otherwise the shot of this kind would still be
    // live the next time its timeline plays.
    EXPECT_TRUE(Track(k, 1)->muted);
  }
}

TEST_F(CameraManagerTest, ShakesTakeTheBuffDollyOrTheKindsOwnGroupCamera) {
  InitManager();
  SceneEntity* attacker = Hero(1, 101);
  Hero(2, 201);
  attacker->skillCom->SetAtkTargetIds({201});
  manager->ChangeCameraState(VistrelMoveType::BuffSkill, attacker);
  EXPECT_EQ(dollyCamera->Follow.Get(), scene->worldCenter.Get());
  // The attacker is in camp 1, so its own centre is campCenter1.
  EXPECT_EQ(dollyCamera->LookAt.Get(), scene->campCenter1.Get()) << "the own camp's centre";
  int ended = 0;
  // A buff camera shakes through the dolly, not through the group camera of its own kind.
  manager->StartCameraShake(0.3f, 0.5f, 1, [&ended] { ++ended; });
  EXPECT_EQ(ctrl->virtualCameraOffset.Get(), dollyOffset);
  Step();
  EXPECT_NE(dollyOffset->offset, Vector3::Zero);
  // Six frames in all make 0.6 s, twice the 0.3 s of the shake, so it has ended and called its
  // action once.
  Step(5);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(dollyOffset->offset, Vector3::Zero) << "back at rest when the shake ends";
  manager->BackToIdleCameraSate();

  manager->ChangeCameraState(VistrelMoveType::SpecialSkill, attacker);
  manager->StartCameraShake(0.3f, 0.5f, 1, [&ended] { ++ended; });
  // SpecialSkill has the value 2, so the group camera of kind 2 is displaced while the dolly stays
  // at rest.
  EXPECT_EQ(ctrl->virtualCameraOffset.Get(), offsets[2]);
  Step();
  EXPECT_NE(offsets[2]->offset, Vector3::Zero);
  EXPECT_EQ(dollyOffset->offset, Vector3::Zero);

  // No skill camera: nothing shakes, the end comes at once.
  manager->curCameraType = VistrelMoveType::None;
  // The count stood at 1 and the shake of the special skill has used 0.1 s of its 0.3 s, so the
  // second end can only come from this call.
  manager->StartCameraShake(0.3f, 0.5f, 1, [&ended] { ++ended; });
  EXPECT_EQ(ended, 2) << "None calls the end action and leaves the running shake alone";
  EXPECT_TRUE(ctrl->GetIsShakeCamera());
}

TEST_F(CameraManagerTest, TheSkillCameraMovesTheMainCameraShakesItsShotAndHandsTheCameraBack) {
  InitManager();
  SceneEntity* attacker = Hero(1, 101);
  SceneEntity* target = Hero(2, 201);
  attacker->GetTransform()->SetPosition({0, 0, 1});
  target->GetTransform()->SetPosition({0, 0, 9});
  attacker->skillCom->SetAtkTargetIds({201});
  // The shot rides above the world centre and frames the kind's target group (attacker and target),
  // blended into over 0.5 s.
  engine::VirtualCamera* shot = Shoot(0, 0.5f);
  // The follow offset is added to the world centre: (0, 0, 5) + (0, 4, -6) = (0, 4, -1), the
  // position named "at" below.
  shot->Follow = scene->worldCenter;
  shot->followOffset = {0, 4, -6};
  shot->LookAt = groups[0]->GetTransform();
  shot->fieldOfView = 35;
  // Read before the skill camera starts, because the blend begins from the pose the main camera
  // has at that moment.
  const Vector3 start = camObject->GetTransform()->Position();
  const Vector3 at{0, 4, -1};
  // The group's centre is the mean of the two aiming nodes, and the shot looks at it.
  const Vector3 aim = (Aim(attacker)->Position() + Aim(target)->Position()) * 0.5f;
  const Vector3 look = (aim - at).Normalized();
  auto position = [this] { return camObject->GetTransform()->Position(); };
  auto forward = [this] { return camObject->GetTransform()->TransformDirection(Vector3::Forward); };

  manager->ChangeCameraState(VistrelMoveType::MoveSingleSkill, attacker);
  ASSERT_TRUE(brain->IsEnabled());
  Step();
  // One frame is 0.1 s of a 0.5 s blend, a share of 0.2: the camera is at (0, 4.8, -8.2), and the
  // lens at 60 - 0.2 * 25 = 55.
  zr5::test::ExpectVectorNear(position(), Vector3::Lerp(start, at, 0.2f), 1e-4f);
  EXPECT_NEAR(cam->fieldOfView, 55, 1e-3f) << "a fifth of the way from 60 to 35";
  // Six frames in all make 0.6 s, so the blend is complete and the camera sits exactly on the
  // shot.
  Step(5);
  zr5::test::ExpectVectorNear(position(), at, 1e-4f);
  zr5::test::ExpectVectorNear(forward(), look, 1e-4f);
  EXPECT_NEAR(cam->fieldOfView, 35, 1e-4f);

  // A shake moves the shot along its own axes by the offset the controller gives the shot's extension.
  manager->StartCameraShake(0.5f, 0.5f, 1, nullptr);
  bool moved = false;
  // Four frames are 0.4 s and stay inside the 0.5 s of the shake, so the offset is read while it
  // is still changing.
  for (int i = 0; i < 4; ++i) {
    Step();
    const Vector3 offset = offsets[0]->offset;
    moved = moved || offset.SqrMagnitude() > 0;
    // The offset is in the shot's own axes, so it is turned by the look rotation before it is
    // added to the resting position.
    zr5::test::ExpectVectorNear(position(), at + engine::Quaternion::LookRotation(look) * offset, 1e-3f);
  }
  EXPECT_TRUE(moved) << "the shake displaced the camera";
  // Seven frames since the start of the shake, 0.7 s, so it has run out and the camera is back at
  // its resting place.
  Step(3);
  EXPECT_FALSE(ctrl->GetIsShakeCamera());
  zr5::test::ExpectVectorNear(position(), at, 1e-4f);

  // The return: the brain lets go, and the camera keeps the pose the skill camera left it in.
  manager->BackToIdleCameraSate();
  EXPECT_FALSE(brain->IsEnabled());
  // The shot is moved after the camera was handed back. If the brain still had hold of the camera,
  // the three frames would drag it along.
  shot->followOffset = {0, 9, 9};
  Step(3);
  zr5::test::ExpectVectorNear(position(), at, 1e-4f);
  EXPECT_NEAR(cam->fieldOfView, 35, 1e-4f);

  // The next skill camera ends through its return timeline: back to the pose recorded when it started.
  manager->ChangeCameraState(VistrelMoveType::MoveSingleSkill, attacker);
  Step(8);
  // The follow offset is now (0, 9, 9), so the shot stands at (0, 0, 5) + (0, 9, 9) = (0, 9, 14),
  // and 0.8 s are enough for the blend.
  zr5::test::ExpectVectorNear(position(), Vector3(0, 9, 14), 1e-4f);
  // Called by hand in place of a real stop. It restores the pose recorded when this skill camera
  // started, which was the resting pose of the first one with its lens of 35.
  manager->OnStoppedBackTimeLine(directors[0]);
  Step(2);
  zr5::test::ExpectVectorNear(position(), at, 1e-4f);
  EXPECT_NEAR(cam->fieldOfView, 35, 1e-4f);
}

TEST_F(CameraManagerTest, BackToIdleLeavesTheCameraWhereTheSkillCameraPutItAndEndsTheAttack) {
  InitManager();
  SceneEntity* attacker = Hero(1, 101);
  Hero(2, 201);
  attacker->skillCom->SetAtkTargetIds({201});
  ctrl->SetCameraDragLock(true);
  // Set by hand, since no attack runs here; going back to idle must end the attack by clearing it.
  FightManager::isPlaying = true;
  // The shot stands at (10, 3, 0) with a lens of 30; the camera hangs under a rig.
  engine::VirtualCamera* shot = Shoot(1);
  // This shot has no follow or look target, so its own transform gives the pose. It has no blend
  // time either, so the camera jumps straight to it.
  shot->GetTransform()->SetPosition({10, 3, 0});
  shot->fieldOfView = 30;
  engine::Transform* rig = Anchor("rig", {10, 0, 0});
  camObject->GetTransform()->SetParent(rig, false);
  manager->ChangeCameraState(VistrelMoveType::StaySingleSkill, attacker);
  Step(3);
  zr5::test::ExpectVectorNear(camObject->GetTransform()->Position(), Vector3(10, 3, 0), 1e-5f);
  manager->BackToIdleCameraSate();
  // The camera leaves the rig but keeps its place in the world, (10, 3, 0), as the next check
  // shows.
  EXPECT_EQ(camObject->GetTransform()->Parent(), nullptr);
  zr5::test::ExpectVectorNear(camObject->GetTransform()->Position(), Vector3(10, 3, 0), 1e-5f);
  EXPECT_EQ(cam->fieldOfView, 30);
  // The undisplaced position takes over the final pose, so a later drag goes on from there without
  // a jump.
  zr5::test::ExpectVectorNear(ctrl->notShakeScenePos, Vector3(10, 3, 0), 1e-5f);
  EXPECT_FALSE(brain->IsEnabled());
  EXPECT_FALSE(skills->ActiveSelf());
  EXPECT_TRUE(Track(1, 1)->muted);
  EXPECT_FALSE(ctrl->GetIsDragCameraLock());
  EXPECT_FALSE(FightManager::isPlaying);
  EXPECT_EQ(manager->curCameraType, VistrelMoveType::StaySingleSkill) << "the kind is kept";
}

TEST_F(CameraManagerTest, TheReturnTimelinesStopPutsThePreviousPoseBackOnce) {
  InitManager();
  engine::SceneObject* back = engine::SceneObject::Create("back");
  engine::TimelineDirector* director = AddDirector(back, {"Vistrel Track", "Animation Track"}, 0.5);
  camObject->GetTransform()->SetPosition({7, 7, 7});
  // Records (7, 7, 7) as the previous pose; the camera then moves away, so the check below can
  // tell a restore from a camera that never moved.
  ctrl->RecordCurCameraData();
  camObject->GetTransform()->SetPosition({0, 0, 0});
  skills->SetActive(true);
  brain->SetEnabled(true);
  FightManager::isPlaying = true;
  // Subscribed before the timeline plays, so its stop cannot be missed.
  manager->ListenBackTimeLine(director);
  director->Play();
  // Six frames are 0.6 s and the timeline lasts 0.5 s, so its stop has been reported by then.
  Step(6);
  EXPECT_EQ(camObject->GetTransform()->Position(), Vector3(7, 7, 7));
  EXPECT_FALSE(brain->IsEnabled());
  EXPECT_FALSE(skills->ActiveSelf());
  EXPECT_TRUE(director->playableAsset->GetOutputTrack(0)->muted);
  // The animation track is muted here as well, whereas the binding of the skill cameras leaves it
  // alone.
  EXPECT_TRUE(director->playableAsset->GetOutputTrack(1)->muted) << "every output";
  EXPECT_FALSE(FightManager::isPlaying);
  // The listener leaves the director's list when it is called, so playing the same timeline again
  // would not restore an outdated pose.
  EXPECT_EQ(director->stopped.Count(), 0u) << "it removed itself";
}

TEST_F(CameraManagerTest, AnAttackRecordsThePoseShakesOnItsFramesAndEndsAtTheIdleCamera) {
  // Must be set before the first Hero call, because the hero template is built once from this text
  // and then shared by both heroes.
  timeline = R"({"SkillList": [{"Id": 1, "Blocks": [{"AniName": "attack.QVAni", "Events": [
      {"FrameId": 2, "EventName": "VistrelCameraUsualSkill"},
      {"FrameId": 4, "EventName": "CameraShake", "DoubleParams0": 0},
      {"FrameId": 10, "EventName": "UseSkill", "BoolParams0": true}]}]}]})";
  FightManager::Instance();
  InitManager();
  SceneEntity* attacker = Hero(1, 101);
  Hero(2, 201);
  camObject->GetTransform()->SetPosition({2, 2, 2});
  FightManager::DoOperation(attacker, {201}, {201}, 1);
  // Checked before ChangeCameraState, which records the pose too; at this point it can only come
  // from the attack.
  EXPECT_EQ(ctrl->prePos, Vector3(2, 2, 2)) << "the attack records the pose";
  manager->ChangeCameraState(VistrelMoveType::MoveSingleSkill, attacker);
  EXPECT_TRUE(brain->IsEnabled());
  bool shook = false;
  int steps = 0;
  // The end of the attack clears isPlaying. The limit of 100 frames, about 3.3 s, keeps a fight
  // that never ends from hanging the test.
  while (FightManager::isPlaying && steps < 100) {
    Step(1, 1.0f / 30);
    // The shake of mode 0 lasts 0.09 s, about three frames of 1/30 s, and is long over when the
    // loop ends, so it has to be caught on the way.
    shook = shook || ctrl->GetIsShakeCamera();
    ++steps;
  }
  EXPECT_LT(steps, 100);
  EXPECT_TRUE(shook) << "the frame event shook the skill camera";
  EXPECT_EQ(ctrl->virtualCameraOffset.Get(), nullptr);
  EXPECT_EQ(offsets[0]->offset, Vector3::Zero);
  EXPECT_FALSE(brain->IsEnabled()) << "the end of the attack returned to the idle camera";
  EXPECT_FALSE(skills->ActiveSelf());
  EXPECT_TRUE(Track(0, 1)->muted);

  // Clearing the fight resets the camera to its start pose.
  ctrl->startPos = Vector3(-1, 6, -2);
  FightManager::Instance()->Clear(false);
  EXPECT_EQ(camObject->GetTransform()->Position(), Vector3(-1, 6, -2));
}

TEST_F(CameraManagerTest, ScriptsReachTheManagerItsKindsAndItsReadOnlyParts) {
  InitManager();
  SceneEntity* attacker = Hero(1, 101);
  Hero(2, 201);
  attacker->skillCom->SetAtkTargetIds({201});
  engine::LuaState lua;
  engine::BindEngine(lua);
  Brimwick::BindFight(lua);
  Brimwick::BindCamera(lua);
  // The kind is read before the script sets it to None. With None the shake call runs the script's
  // function at once, so "ended" is already true without a frame passing.
  lua.DoString(R"(
    m = CameraManager.Instance
    same = m == CameraManager.GetInstance()
    m:ChangeCameraState(VistrelMoveType.SpecialSkill, RoleManager.GetSceneEntityById(101))
    kind = m.curCameraType
    m:BackToIdleCameraSate()
    m.curCameraType = VistrelMoveType.None
    ended = false
    m:StartCameraShake(0.1, 0.2, 1, function() ended = true end)
    parts = m.sceneComponent ~= nil and m.cameraCtrl ~= nil and m.mainCamera ~= nil and m.vistrelBrain ~= nil
    m.cameraCenter = m.mainCamera.sceneObject
  )");
  EXPECT_TRUE(Eval<bool>(lua, "same"));
  // SpecialSkill reaches the script with the value 2, the same number as in the C++ enum.
  EXPECT_EQ(Eval<int>(lua, "kind"), 2);
  EXPECT_EQ(manager->curCameraType, VistrelMoveType::None);
  EXPECT_TRUE(Eval<bool>(lua, "ended"));
  EXPECT_TRUE(Eval<bool>(lua, "parts"));
  EXPECT_EQ(manager->cameraCenter.Get(), camObject);
  // ErrorOf gives the text "no error" when a script runs through, so any other text means that the
  // assignment was refused.
  EXPECT_NE(ErrorOf(lua, "m.sceneComponent = nil"), "no error") << "read only";
  EXPECT_NE(ErrorOf(lua, "m.cameraCtrl = nil"), "no error") << "read only";
  lua.DoString("CameraManager.DestroySelf()");
  // The destroyed manager is looked for after a frame has passed; from then on scripts see nil as
  // its instance.
  Step();
  EXPECT_TRUE(Eval<bool>(lua, "CameraManager.Instance == nil"));
  lua.Close();
}

}  // namespace
}  // namespace zr5::test
