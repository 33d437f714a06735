#pragma once
// A battle scene for the camera tests: the main camera (0, 5, -10) with its controller, battle anchors and
// a disabled virtual-camera brain; the world centre (0, 0, 5) and the camp centres; battle-start and
// victory timelines of 1 s; the skill cameras k0 to k4 of 2 s under the inactive usual-skill object, each
// with a target group of four slots and its shake camera "CMGroup"; the opening shot and "buff/CMDolly".
// Every timeline's tracks are "Animation Track", "Vistrel Track" and "Vistrel Track 2" (the battle ones:
// "Vistrel Track", "Animation Track"). Heroes come from the skill tests' hero, with a "Bip001" node.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/timeline.h"
#include "engine/anim/virtual_camera.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "fight/fight_manager.h"
#include "fight/role_manager.h"
#include "fight/scene_component.h"
#include "skill/skill_hero.h"
#include "view/camera/camera_controller.h"
#include "view/camera/camera_manager.h"
#include "view/camera/camera_types.h"

namespace zr5::test {

class BattleCameraTest : public SkillHeroTest {
 protected:
  static constexpr int kKinds = 5;

  void SetUp() override {
    SkillHeroTest::SetUp();
    RegisterCameraTypes();
    MakeBattleScene();
  }
  void TearDown() override {
    FightManager::isPlaying = false;
    assets.clear();
    SkillHeroTest::TearDown();
  }

  static void Step(int n = 1, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Step(dt);
  }

  engine::TimelineDirector* AddDirector(engine::SceneObject* o, std::vector<std::string> tracks,
                                        double length) {
    auto asset = std::make_shared<engine::TimelineAsset>();
    for (const std::string& name : tracks)
      asset->AddTrack(name)->clips.push_back(engine::TimelineClip{0, length, nullptr});
    assets.push_back(asset);
    auto* director = o->AddComponent<engine::TimelineDirector>();
    director->playableAsset = asset.get();
    return director;
  }
  engine::SceneObject* Child(const std::string& name, engine::SceneObject* parent) {
    return engine::SceneObject::Create(name, parent->GetTransform());
  }
  engine::Transform* Anchor(const std::string& name, engine::Vector3 at) {
    engine::Transform* t = engine::SceneObject::Create(name)->GetTransform();
    t->SetPosition(at);
    return t;
  }

  void MakeBattleScene() {
    camObject = engine::SceneObject::Create("Main Camera");
    camObject->SetTag("MainCamera");
    camObject->GetTransform()->SetPosition({0, 5, -10});
    cam = camObject->AddComponent<engine::Camera>();
    scene = camObject->AddComponent<SceneComponent>();
    ctrl = camObject->AddComponent<CameraController>();
    brain = camObject->AddComponent<engine::VirtualCameraBrain>();
    brain->SetEnabled(false);
    scene->worldCenter = Anchor("world", {0, 0, 5});
    scene->campCenter1 = Anchor("camp1", {0, 0, 1});
    scene->campCenter2 = Anchor("camp2", {0, 0, 9});
    for (auto [field, name] : {std::pair{&scene->battleStartTimeLine, "battleStart"},
                               std::pair{&scene->victoryTimeLine, "victory"}}) {
      engine::SceneObject* o = engine::SceneObject::Create(name);
      o->SetActive(false);
      AddDirector(o, {"Vistrel Track", "Animation Track"}, 1.0);
      *field = o;
    }
    skills = engine::SceneObject::Create("usualSkill");
    skills->SetActive(false);
    scene->usualSkillAttackTimeLine = skills;
    for (int k = 0; k < kKinds; ++k) {
      engine::SceneObject* kind = Child("k" + std::to_string(k), skills);
      directors.push_back(AddDirector(kind, {"Animation Track", "Vistrel Track", "Vistrel Track 2"}, 2.0));
      groups.push_back(Child("TargetGroup", kind)->AddComponent<engine::TargetGroup>());
      groups.back()->targets.resize(4);
      engine::SceneObject* shot = Child("CMGroup", kind);
      shot->AddComponent<engine::VirtualCamera>();
      offsets.push_back(shot->AddComponent<engine::CameraOffsetExtension>());
    }
    opening = Child("chushijingtou", skills)->AddComponent<engine::VirtualCamera>();
    engine::SceneObject* dolly = Child("CMDolly", Child("buff", skills));
    dollyCamera = dolly->AddComponent<engine::VirtualCamera>();
    dollyOffset = dolly->AddComponent<engine::CameraOffsetExtension>();
    manager = CameraManager::Instance();
  }

  // Binds the manager to the scene (its routine ends with the frame).
  void InitManager() {
    int calls = 0;
    manager->Init([&calls] { ++calls; });
    EXPECT_EQ(calls, 0) << "the binding waits for the end of the frame";
    Step();
    EXPECT_EQ(calls, 1);
  }

  engine::TrackAsset* Track(int kind, int output) {
    return directors[kind]->playableAsset->GetOutputTrack(output);
  }
  // The skill camera of `kind` puts its "CMGroup" shot on screen through its first "Vistrel Track",
  // blended into over `blend` seconds.
  engine::VirtualCamera* Shoot(int kind, float blend = 0) {
    Track(kind, 1)->clips[0].asset = std::make_shared<engine::VirtualCameraShot>("CMGroup", blend);
    return offsets[kind]->GetSceneObject()->GetComponent<engine::VirtualCamera>();
  }

  // A hero with an aiming node, registered under `id`.
  SceneEntity* Hero(int camp, int id) {
    if (!heroTemplate) {
      heroTemplate = MakeTemplate({{"idle.QVAni", 20, 0}, {"attack.QVAni", 30, 0}}, timeline);
      engine::SceneObject::Create("Bip001", heroTemplate->GetTransform());
    }
    SceneEntity* unit = SpawnUnit(camp, id);
    RoleManager::sceneEntities().Set(id, engine::Handle<SceneEntity>(unit));
    return unit;
  }
  static engine::Transform* Aim(SceneEntity* unit) { return unit->skillCom->GetTransformNode("Bip001"); }

  std::string timeline = R"({"SkillList": []})";
  std::vector<std::shared_ptr<engine::TimelineAsset>> assets;
  engine::SceneObject* camObject = nullptr;
  engine::Camera* cam = nullptr;
  SceneComponent* scene = nullptr;
  CameraController* ctrl = nullptr;
  engine::VirtualCameraBrain* brain = nullptr;
  engine::SceneObject* skills = nullptr;
  std::vector<engine::TimelineDirector*> directors;
  std::vector<engine::TargetGroup*> groups;
  std::vector<engine::CameraOffsetExtension*> offsets;
  engine::VirtualCamera* opening = nullptr;
  engine::VirtualCamera* dollyCamera = nullptr;
  engine::CameraOffsetExtension* dollyOffset = nullptr;
  engine::SceneObject* heroTemplate = nullptr;
  CameraManager* manager = nullptr;
};

}  // namespace zr5::test
