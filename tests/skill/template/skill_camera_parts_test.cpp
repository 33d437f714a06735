/*
 * Plays small skills that pair one camera part with a long wait part, and checks what the camera
 * part does to the camera manager, the timelines and the tweens. The wait part keeps the skill
 * object alive, so a test can still read the camera part's destroyed flag after it has finished.
 * The manager's current camera type carries over from one skill to the next: a skill camera sets
 * it, the return reads it to choose its output, and a shake uses it to choose what to move.
 */
#include "skill/template/skill_camera_parts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/timeline.h"
#include "engine/anim/virtual_camera.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "fight/character_entity.h"
#include "fight/scene_component.h"
#include "foundation/config/user_config.h"
#include "template_skill_fixture.h"
#include "view/camera/camera_controller.h"
#include "view/camera/camera_types.h"

namespace zr5::test {
namespace {

using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

// The battle scene's camera: the main camera with its controller, anchors and brain; under the inactive
// usual-skill object the directors k0 to k4 (tracks "Animation Track", "Vistrel Track"), each with a
// target group of five members and its shake camera "CMGroup", "buff/CMDolly", and the return director
// "FanHui" with outputs for the kinds 0 to 3.
class SkillCameraPartsTest : public TemplateSkillTest {
 protected:
  void SetUp() override {
    TemplateSkillTest::SetUp();
    RegisterCameraTypes();
    // The value reads the other way round from the name: 1 lets the shakes run and 0 switches them
    // off, as the last test shows. It is static, so TearDown puts it back.
    Config::User_Config::blockShakeCamera = 1;
    // cameraType picks the director of the same index and the manager's type: 1 ends in
    // StaySingleSkill, 3 in AllSkill and 4 in BuffSkill.
    Templates({
        {"camera",
         Json::array({Part("Skill"), Keep(), Part("SkillPlayCameraNormalSkill", {{"cameraType", 3}})})},
        {"single",
         Json::array({Part("Skill"), Keep(), Part("SkillPlayCameraNormalSkill", {{"cameraType", 1}})})},
        {"buff",
         Json::array({Part("Skill"), Keep(), Part("SkillPlayCameraNormalSkill", {{"cameraType", 4}})})},
        {"ignored",
         Json::array({Part("Skill"), Keep(), Part("SkillPlayCameraNormalSkill", {{"ignoreScript", true}})})},
        {"back", Json::array({Part("Skill"), Keep(), Part("SkillPlayCameraBack")})},
        {"shake", Json::array({Part("Skill"), Keep(), Part("SkillPlayCameraShake", {{"time", 0.3}})})},
        {"startShake", Json::array({Part("Skill"), Keep(),
                                    Part("SkillStartShakeCamera",
                                         {{"delay", 0.2}, {"time", 0.5}, {"shakeAmount", {1, 1, 0}}})})},
        {"targetShake", Json::array({Part("Skill"), Keep(),
                                     Part("SkillTargetShakeCamera",
                                          {{"delay", 5}, {"time", 0.4}, {"shakeAmount", {0, 1, 0}}})})},
    });
    MakeScene();
    caster = Hero(101, 1);
    // Target i has the id 201 + i, so id 202 is targets[1]. They are of camp 2, against the
    // caster's camp 1.
    for (int i = 0; i < 6; ++i) targets.push_back(Hero(201 + i, 2));
    Step();
  }
  void TearDown() override {
    Config::User_Config::blockShakeCamera = 0;
    assets.clear();
    TemplateSkillTest::TearDown();
  }
  // A delay of 1000 s outlasts any number of frames stepped here.
  static Json Keep() { return Part("Tests.TestWaitPart", {{"delay", 1000}}); }

  // A clip of 1 s on each track gives the timeline a length, so it ends by itself after about 30
  // frames. With two tracks, index 1 is the camera track that the tests check for muting.
  engine::TimelineDirector* AddDirector(SceneObject* o, int tracks) {
    auto asset = std::make_shared<engine::TimelineAsset>();
    for (int i = 0; i < tracks; ++i)
      asset
          ->AddTrack(tracks == 2 ? (i == 0 ? "Animation Track" : "Vistrel Track")
                                 : "Vistrel Track " + std::to_string(i))
          ->clips.push_back(engine::TimelineClip{0, 1.0, nullptr});
    // The director is handed a plain pointer, so the fixture has to own the asset for as long as
    // the director plays it.
    assets.push_back(asset);
    auto* director = o->AddComponent<engine::TimelineDirector>();
    director->playableAsset = asset.get();
    return director;
  }
  void MakeScene() {
    SceneObject* camObject = SceneObject::Create("Main Camera");
    camObject->SetTag("MainCamera");
    camObject->GetTransform()->SetPosition({0, 5, -10});
    cam = camObject->AddComponent<engine::Camera>();
    scene = camObject->AddComponent<SceneComponent>();
    ctrl = camObject->AddComponent<CameraController>();
    brain = camObject->AddComponent<engine::VirtualCameraBrain>();
    // The brain and the skill object start switched off, so finding them on later shows that a
    // skill camera took over.
    brain->SetEnabled(false);
    scene->worldCenter = SceneObject::Create("world")->GetTransform();
    scene->campCenter1 = SceneObject::Create("camp1")->GetTransform();
    scene->campCenter2 = SceneObject::Create("camp2")->GetTransform();
    skills = SceneObject::Create("usualSkill");
    skills->SetActive(false);
    scene->usualSkillAttackTimeLine = skills;
    for (int k = 0; k < 5; ++k) {
      SceneObject* kind = SceneObject::Create("k" + std::to_string(k), skills->GetTransform());
      directors.push_back(AddDirector(kind, 2));
      groups.push_back(
          SceneObject::Create("TargetGroup", kind->GetTransform())->AddComponent<engine::TargetGroup>());
      // Five members are one for the caster and four for targets, which caps how many targets the
      // camera can aim at.
      groups.back()->targets.resize(5);
      offsets.push_back(SceneObject::Create("CMGroup", kind->GetTransform())
                            ->AddComponent<engine::CameraOffsetExtension>());
    }
    SceneObject* dolly =
        SceneObject::Create("CMDolly", SceneObject::Create("buff", skills->GetTransform())->GetTransform());
    dollyCamera = dolly->AddComponent<engine::VirtualCamera>();
    dolly->AddComponent<engine::CameraOffsetExtension>();
    // Four outputs serve the kinds 0 to 3. Kind 4, the buff camera, has none, and the return test
    // depends on that.
    fanHui = AddDirector(SceneObject::Create("FanHui", skills->GetTransform()), 4);
    manager = CameraManager::Instance();
    // Init comes last, when the tagged camera, its controller and the timeline objects are in
    // place.
    manager->Init(nullptr);
  }
  // A unit with a model whose aiming node "Bip001" the camera can take.
  SceneEntity* Hero(int id, int camp) {
    SceneEntity* unit = Unit(id, "Unit_" + std::to_string(id));
    unit->charData->camp = camp;
    auto* holder = unit->GetSceneObject()->AddComponent<CharacterEntity>();
    SceneObject* model = SceneObject::Create("model");
    SceneObject::Create("Bip001", model->GetTransform());
    // The model is made without a parent and handed to the holder here; Aim later finds "Bip001"
    // through the unit's model.
    holder->InitEntity(model);
    unit->charEntity = holder;
    unit->model = model;
    return unit;
  }
  static Transform* Aim(SceneEntity* unit) { return unit->GetModelPos("Bip001"); }

  // The first id of the group becomes the main target, or 0 for an empty group, and the running id
  // keeps skills apart. SetSkillInfo delivers the kind, and parts that wait for the hit act within
  // that call, before a frame is stepped.
  Skill* Play(const std::string& name, std::vector<int> group, int kind = 2, SceneEntity* by = nullptr) {
    CastSkill* c = Caster(by ? by : caster);
    Skill* skill = c->StartSkill(++lastId, name, group.empty() ? 0 : group[0], {}, false, {group}, {});
    // ASSERT_NE cannot be used in a function that returns a value, so a failed start is reported
    // here and null goes back to the caller.
    EXPECT_NE(skill, nullptr) << name;
    if (skill) c->SetSkillInfo(skill, kind, false);
    return skill;
  }
  template <typename T>
  static T* PartOf(Skill* skill) {
    return skill->GetSceneObject()->GetComponent<T>();
  }

  std::vector<std::shared_ptr<engine::TimelineAsset>> assets;
  engine::Camera* cam = nullptr;
  SceneComponent* scene = nullptr;
  CameraController* ctrl = nullptr;
  engine::VirtualCameraBrain* brain = nullptr;
  SceneObject* skills = nullptr;
  std::vector<engine::TimelineDirector*> directors;
  std::vector<engine::TargetGroup*> groups;
  std::vector<engine::CameraOffsetExtension*> offsets;
  engine::VirtualCamera* dollyCamera = nullptr;
  engine::TimelineDirector* fanHui = nullptr;
  CameraManager* manager = nullptr;
  SceneEntity* caster = nullptr;
  std::vector<SceneEntity*> targets;
  int lastId = 0;
};

TEST_F(SkillCameraPartsTest, TheAllTargetsCameraAimsAtTheCasterAndAsManyTargetsAsItHasMembers) {
  Transform* kept = SceneObject::Create("kept")->GetTransform();
  // Member 4 gets a target of its own first, so that leaving it alone can be told from clearing
  // it.
  groups[3]->targets[4].target = kept;
  engine::LogCapture log;
  Skill* skill = Play("camera", {201, 202, 203});
  Step();
  EXPECT_TRUE(PartOf<SkillPlayCameraNormalSkill>(skill)->destroyed);
  const auto& members = groups[3]->targets;
  EXPECT_EQ(members[0].target.Get(), Aim(caster));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(members[i].target.Get(), Aim(targets[i - 1])) << i;
  EXPECT_EQ(members[4].target.Get(), kept) << "a member beyond the targets keeps its own";
  EXPECT_EQ(manager->curCameraType, VistrelMoveType::AllSkill);
  EXPECT_TRUE(skills->ActiveSelf());
  EXPECT_TRUE(brain->IsEnabled());
  EXPECT_FALSE(directors[3]->playableAsset->GetOutputTrack(1)->muted) << "the camera track";
  EXPECT_EQ(directors[3]->state(), engine::PlayState::Playing);
  EXPECT_TRUE(ctrl->GetIsDragCameraLock());
  EXPECT_TRUE(log.Contains("相机技能操作"));

  // Six targets: the first four take the free members.
  Play("camera", {201, 202, 203, 204, 205, 206});
  Step();
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(members[i].target.Get(), Aim(targets[i - 1])) << i;
}

TEST_F(SkillCameraPartsTest, ASingleTargetCameraTakesTheMainTargetAndTheBuffCameraTheCampCentre) {
  Play("single", {202});
  Step();
  EXPECT_EQ(groups[1]->targets[0].target.Get(), Aim(caster));
  EXPECT_EQ(groups[1]->targets[1].target.Get(), Aim(targets[1]));
  EXPECT_EQ(manager->curCameraType, VistrelMoveType::StaySingleSkill);

  Play("buff", {});
  Step();
  EXPECT_EQ(dollyCamera->Follow.Get(), scene->worldCenter.Get());
  // The caster is of camp 1, so the camera looks at that camp's centre while it follows the world
  // centre.
  EXPECT_EQ(dollyCamera->LookAt.Get(), scene->campCenter1.Get());
  EXPECT_EQ(manager->curCameraType, VistrelMoveType::BuffSkill);
}

TEST_F(SkillCameraPartsTest, EnemyCastersAndIgnoredPartsLeaveTheCameraAlone) {
  // The manager is a singleton, so its type is set outright instead of relying on what ran before.
  manager->curCameraType = VistrelMoveType::None;
  Skill* enemy = Play("camera", {101}, 2, targets[0]);
  Skill* ignored = Play("ignored", {201});
  // An ignored part has ended by the time Play returns, so this is checked before the Step; the
  // enemy's part needs that Step to end.
  EXPECT_TRUE(PartOf<SkillPlayCameraNormalSkill>(ignored)->destroyed);
  Step();
  EXPECT_TRUE(PartOf<SkillPlayCameraNormalSkill>(enemy)->destroyed);
  EXPECT_EQ(manager->curCameraType, VistrelMoveType::None);
  EXPECT_FALSE(skills->ActiveSelf());
  EXPECT_FALSE(brain->IsEnabled());

  // A missing target group: back to None, the part ends.
  engine::Destroy(groups[3]->GetSceneObject());
  // Destroy takes effect with the frame, so the group has to be gone before the next skill looks
  // for it.
  Step();
  Skill* missing = Play("camera", {201});
  Step();
  EXPECT_TRUE(PartOf<SkillPlayCameraNormalSkill>(missing)->destroyed);
  EXPECT_EQ(manager->curCameraType, VistrelMoveType::None);
  EXPECT_EQ(directors[3]->state(), engine::PlayState::Paused);
}

TEST_F(SkillCameraPartsTest, TheReturnPlaysTheKindsOutputOrComesBackAtOnceWithoutOne) {
  const Vector3 before = cam->GetTransform()->Position();
  Play("single", {202});
  Step();
  // Moving the camera by hand stands in for the skill's flight; without it the camera would
  // already be at its old place and the return would prove nothing.
  cam->GetTransform()->SetPosition({3, 3, 3});
  engine::LogCapture log;
  Play("back", {});
  Step();
  EXPECT_TRUE(log.Contains("==========返回"));
  EXPECT_EQ(manager->curCameraType, VistrelMoveType::None);
  EXPECT_TRUE(directors[1]->playableAsset->GetOutputTrack(1)->muted);
  // The single-target camera is kind 1, so output 1 alone is left unmuted.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(fanHui->playableAsset->GetOutputTrack(i)->muted, i != 1) << i;
  EXPECT_EQ(fanHui->state(), engine::PlayState::Playing);
  // The return clip lasts 1 s, about 30 frames, so 40 go past its end. The old position comes back
  // then and not at the start.
  Step(40);  // the return timeline ends, and the camera with it
  EXPECT_FALSE(skills->ActiveSelf());
  EXPECT_FALSE(ctrl->GetIsDragCameraLock());
  EXPECT_EQ(cam->GetTransform()->Position(), before);

  // The buff kind (4) has no output in the return timeline: back at once.
  Play("buff", {});
  Step();
  cam->GetTransform()->SetPosition({3, 3, 3});
  Play("back", {});
  Step();
  // The kind is past the last of the four outputs, so the return timeline does not start and
  // everything is restored within the one step.
  EXPECT_EQ(fanHui->state(), engine::PlayState::Paused);
  EXPECT_FALSE(skills->ActiveSelf());
  EXPECT_FALSE(brain->IsEnabled());
  EXPECT_FALSE(ctrl->GetIsDragCameraLock());
  EXPECT_EQ(cam->GetTransform()->Position(), before);

  // With no skill camera running the return does nothing.
  log.Clear();
  Play("back", {});
  Step();
  // The log was cleared first because it still held the message of the earlier returns. The type
  // is None by now, which is what stops this one.
  EXPECT_FALSE(log.Contains("==========返回"));
}

TEST_F(SkillCameraPartsTest, ShakesTakeTheMainCameraOrTheSkillCamerasOffset) {
  manager->curCameraType = VistrelMoveType::None;
  Play("shake", {});
  Step();
  EXPECT_EQ(engine::Tweens::ActiveCount(), 1) << "the main camera shakes";
  // The shake lasts 0.3 s, 9 frames of 1/30 s, so ten frames are enough for its tween to end.
  Step(10);
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0);

  Play("single", {202});
  Step();
  Play("shake", {});
  Step();
  EXPECT_TRUE(ctrl->GetIsShakeCamera());
  EXPECT_EQ(ctrl->virtualCameraOffset.Get(), offsets[1]) << "the offset on CMGroup under director 1";
  // While a skill camera runs, the shake goes through the controller and the virtual camera's
  // offset, so no tween is made.
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
}

TEST_F(SkillCameraPartsTest, TweenShakesFollowTheFightSpeedAndTheShakeSetting) {
  // At the start, its stretched delay the tween's.
  Play("startShake", {});
  // The tween is there before any frame has run, so the part does not wait out its delay itself.
  ASSERT_EQ(engine::Tweens::ActiveCount(), 1);

  // On the hit, at once, shorter at fight speed 2.
  engine::Tweens::KillAll();
  // The speed has to be set before the skill is played, because the shake's length is worked out
  // at the hit: 0.4 / 2 = 0.2 s.
  FightManager::Instance()->fightSpeed(2);
  Skill* hit = Play("targetShake", {}, 1);
  EXPECT_TRUE(PartOf<SkillTargetShakeCamera>(hit)->destroyed);
  // The part is set up with a delay of 5, yet its tween is already running: a shake on the hit
  // does not wait for it.
  ASSERT_EQ(engine::Tweens::ActiveCount(), 1);
  // 0.2 s at time scale 2: three frames of 1/30 s (0.4 s would take six).
  Step(2);
  EXPECT_EQ(engine::Tweens::ActiveCount(), 1);
  // Two frames cover 2/15 s, about 0.13 of the 0.2 s; four cover about 0.27 and are past the end.
  Step(2);
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0);

  // Switched off by the player's setting; a cleared hit ends the part.
  Config::User_Config::blockShakeCamera = 0;
  Skill* off = Play("targetShake", {}, 1);
  // With the setting off the part still has to end, or it would hold its skill open.
  EXPECT_TRUE(PartOf<SkillTargetShakeCamera>(off)->destroyed);
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
  Skill* cleared = Play("targetShake", {}, 3);
  EXPECT_TRUE(PartOf<SkillTargetShakeCamera>(cleared)->destroyed);
}

}  // namespace
}  // namespace zr5::test
