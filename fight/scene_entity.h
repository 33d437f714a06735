#pragma once
// The fight unit (SceneEntity) and its display record (EntityData). A unit is one instance of the
// fight-unit template: its id is its battle position (above 200 the enemy side, the id modulo 100 the slot
// 1 to 6); it holds its model holder, its loaded model and the skill controller the role manager makes for
// it when the model has loaded. So far it carries what the skill controller and the model loading need.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "fight/character_entity.h"
#include "fight/role_manager.h"
#include "skill/skill_component.h"
#include "skill/skill_unit.h"

// A unit's display record; the scripts own the numbers.
class EntityData {
 public:
  // Model resource number.
  std::string shape;
  // 0 all or neutral, 1 mine, 2 enemy.
  int camp = 0;
  double hp = 0;
  double hpMax = 0;
};

class SceneEntity : public engine::Component, public Zal::Skill::ISkillUnit {
  ZR5_TYPE(SceneEntity, engine::Component, "SceneEntity")

 public:
  static void Describe(engine::TypeBuilder<SceneEntity>& t) {
    t.Field("id", &SceneEntity::id).Field("charEntity", &SceneEntity::charEntity);
  }

  RoleManager::EntityType entityType = RoleManager::EntityType::EntityType_None;
  // The unit's own transform, taken when the component wakes.
  engine::Handle<engine::Transform> Trans;
  int id = 0;
  // The loaded model's root object; none until the model has loaded.
  engine::Handle<engine::SceneObject> model;
  bool isDead = false;
  // Made when the component wakes.
  std::shared_ptr<EntityData> charData;
  // The model holder of the unit's template.
  engine::Handle<CharacterEntity> charEntity;
  // The skill controller, made when the model has loaded; none before.
  std::unique_ptr<SkillComponent> skillCom;

  int entityTypeInt() const { return static_cast<int>(entityType); }
  // Hands the holder the load-finished callback and starts loading the model at `resPath`; nothing
  // without a holder.
  void InitCharRes(std::string resPath, std::function<void(CharacterEntity*)> loadFinish);
  // The node below the model's mesh root at that name or path; none without a loaded model.
  engine::Transform* GetModelPos(std::string_view name) const;
  // The skill controller plays the hit reaction (type 1) / the victory clip; nothing without one.
  void OnHurt();
  void OnVictory();

  // The skill controller's view of the unit.
  int UnitId() const override { return id; }
  int UnitEntityType() const override { return entityTypeInt(); }
  int UnitCamp() const override { return charData ? charData->camp : 0; }
  double UnitHp() const override { return charData ? charData->hp : 0; }
  double UnitHpMax() const override { return charData ? charData->hpMax : 0; }
  void SetUnitHp(double hp) override {
    if (charData) charData->hp = hp;
  }
  // No head bar is attached yet: nothing to show or hide, nothing to update.
  void ShowHideHead(bool /*show*/) override {}
  void UpdateHp(float /*hp*/, bool /*slow*/) override {}
  void OnBeHurtComplete() override;
  SceneEntity* UnitEntity() override { return this; }

 protected:
  void OnCreate() override;
};
