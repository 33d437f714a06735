#pragma once
// A hero for the skill tests: a model template with bones "B0" and "B0/B1", the five mount points, a pose
// player with its clips and a timeline text, spawned from the character pool through a fight unit's model
// holder; the routine runner on its own object. Clip `name` of n frames places bone b at (f + offset, b, 0)
// in frame f.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "fight/character_entity.h"
#include "fight/pose/ani_clip.h"
#include "fight/pose/ani_player.h"
#include "fight/role_manager.h"
#include "fight/scene_component.h"
#include "fight/scene_entity.h"
#include "foundation/config/app_const.h"
#include "foundation/scene/ienumerator_tool.h"
#include "skill/events/skill_event_types.h"
#include "skill/skill_event_manager.h"
#include "skill/skill_player_process.h"

namespace zr5::test {

struct ClipSpec {
  std::string name;
  int frames;
  float offset;
};

inline std::shared_ptr<QV::Ostrel::AniClip> MakeClip(const ClipSpec& spec) {
  auto clip = std::make_shared<QV::Ostrel::AniClip>();
  clip->SetName(spec.name);
  clip->boneinfo = {"B0", "B0/B1"};
  for (int f = 0; f < spec.frames; ++f) {
    auto frame = std::make_shared<QV::Ostrel::Frame>();
    frame->fid = f;
    for (int b = 0; b < 2; ++b) {
      auto m = std::make_shared<QV::Ostrel::PoseBoneMatrix>();
      m->t = engine::Vector3(static_cast<float>(f) + spec.offset, static_cast<float>(b), 0);
      m->tag = QV::Ostrel::changetag::All;
      frame->bonesinfo.push_back(m);
    }
    clip->frames.push_back(std::move(frame));
  }
  return clip;
}

// A fight scene: side 1's slots along z = 0, side 2's along z = 10, x = the slot; the camp centres and the
// casters' places between them, and the object of the effects that follow no one.
inline SceneComponent* MakeBattleScene() {
  engine::SceneObject* battle = engine::SceneObject::Create("battle");
  battle->SetActive(false);
  auto* scene = battle->AddComponent<SceneComponent>();
  auto anchor = [battle](const std::string& name, engine::Vector3 at) {
    engine::Transform* t = engine::SceneObject::Create(name, battle->GetTransform())->GetTransform();
    t->SetPosition(at);
    return t;
  };
  for (int i = 0; i < SceneComponent::kSlots; ++i) {
    scene->mPosGoList[i] = anchor("m" + std::to_string(i + 1), {float(i + 1), 0, 0});
    scene->ePosGoList[i] = anchor("e" + std::to_string(i + 1), {float(i + 1), 0, 10});
  }
  scene->worldCenter = anchor("world", {3, 0, 5});
  scene->campCenter1 = anchor("camp1", {3, 0, 1});
  scene->campCenter2 = anchor("camp2", {3, 0, 9});
  scene->castCenter1 = anchor("cast1", {3, 0, 2});
  scene->castCenter2 = anchor("cast2", {3, 0, 8});
  scene->otherEffectTrans = anchor("otherSkillEffect", {});
  battle->SetActive(true);
  return scene;
}

class SkillHeroTest : public ::testing::Test {
 protected:
  static constexpr const char* kModelPath = "RoleModels/Char/1001";

  void SetUp() override {
    IEnumeratorTool::ResetForTests();
    Zal::Skill::RegisterSkillEventTypes();
    Brimwick::AppConst::AssetBundleMode = false;
    engine::SceneObject::Create("routines")->AddComponent<IEnumeratorTool>();
  }
  void TearDown() override {
    Zal::Skill::SkillEventManager::Inst().OnClear();
    clips.clear();
    engine::Engine::Reset();
    IEnumeratorTool::ResetForTests();
    engine::Time::SetTimeScale(1);
    QV::Ostrel::AniPlayer::ActSpeed = 1;
    Brimwick::AppConst::AssetBundleMode = true;
  }

  // The model template "1001" with the given clips and timeline text, held by the character pool.
  engine::SceneObject* MakeTemplate(const std::vector<ClipSpec>& specs, std::string_view timeline,
                                    bool mountPoints = true) {
    engine::SceneObject* model = engine::SceneObject::CreatePrototype("1001");
    engine::Transform* b0 = engine::SceneObject::Create("B0", model->GetTransform())->GetTransform();
    engine::SceneObject::Create("B1", b0);
    if (mountPoints)
      for (const char* point : {"EffectPoint", "AtkPoint", "BehurtPoint", "StaticPoint", "HeadPoint"})
        engine::SceneObject::Create(point, model->GetTransform());
    auto* player = model->AddComponent<QV::Ostrel::AniPlayer>();
    for (const ClipSpec& spec : specs) {
      clips.push_back(MakeClip(spec));
      player->Clips.emplace_back(clips.back().get());
    }
    auto* holder = model->AddComponent<SkillPlayer_TBS>();
    const std::string text(timeline);
    texts.push_back(std::make_shared<engine::TextAsset>(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    holder->SkillText = texts.back().get();
    RoleManager::Instance()->Cache->NormalPool()->SpawnPrefabPool(model);
    return model;
  }

  // A fight unit of that camp whose model holder loads kModelPath from the pool; its skill controller is
  // made, bound and idle once the model has attached (as the role manager does).
  SceneEntity* SpawnUnit(int camp, int id = 101) {
    engine::SceneObject* unitObject = engine::SceneObject::Create("fightEntity");
    auto* holder = unitObject->AddComponent<CharacterEntity>();
    auto* unit = unitObject->AddComponent<SceneEntity>();
    unit->id = id;
    unit->entityType = RoleManager::EntityType::EntityType_Fighter;
    unit->charData->camp = camp;
    unit->charEntity = holder;
    unit->InitCharRes(kModelPath, [unit](CharacterEntity* loaded) {
      unit->model = loaded->MeshRoot()->GetSceneObject();
      unit->skillCom = std::make_unique<SkillComponent>(unit);
      unit->skillCom->Init(loaded->MeshRoot());
      unit->skillCom->OnIdle();
    });
    for (int i = 0; i < 3 && !unit->skillCom; ++i) engine::Engine::Get().Step(1.0f / 30);
    return unit;
  }

  std::vector<std::shared_ptr<QV::Ostrel::AniClip>> clips;
  std::vector<std::shared_ptr<engine::TextAsset>> texts;
};

}  // namespace zr5::test
