#pragma once
// The fight unit (SceneEntity) and its display record (EntityData). A unit is one instance of the
// fight-unit template: its id is its battle position (above 200 the enemy side, the id modulo 100 the slot
// 1 to 6); it holds its model holder, its loaded model and the skill controller the role manager makes for
// it when the model has loaded, its head bar and pop-up canvas (lent by the "HeadInfo" pool), its shadow
// (a projector shadow, or a blob shadow at the lowest quality level), and goes through death and revival.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/core/value.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "fight/character_entity.h"
#include "fight/head_info.h"
#include "fight/role_manager.h"
#include "skill/skill_component.h"
#include "skill/skill_unit.h"

// A unit's display record; the scripts own the numbers, the unit only stores and shows them.
class EntityData {
 public:
  std::string shape;
  std::string name;
  float speed = 0;
  float dir = 0;
  // 0 all or neutral, 1 mine, 2 enemy.
  int camp = 0;
  std::string extend;
  float hprate = 0;
  double hp = 0;
  double hpMax = 0;
  float headYOffset = 0;
  int sortingOrder = 0;
  int family = 0;
  std::string familyStr;
  int photo = 0;
  int score = 0;
  int grade = 0;
  double shieldHp = 0;
  double shieldHpMax = 0;

  // Free extension values, owned by the record.
  const std::map<std::string, engine::Value, std::less<>>& extendInfo() const { return extendInfo_; }
  void SetKeyValue(const std::string& key, engine::Value value) { extendInfo_[key] = std::move(value); }
  // The value, or nil when the key is absent.
  engine::Value GetValueByKey(std::string_view key) const;
  // The value converted; an absent key (or a value that does not convert) gives 0, 0, false, "".
  int GetIntValue(std::string_view key) const;
  float GetFloatValue(std::string_view key) const;
  bool GetBoolValue(std::string_view key) const;
  std::string GetStringValue(std::string_view key) const;
  // Resets the record for reuse; hp, hpMax, sortingOrder, family and familyStr keep their values and
  // hprate becomes 1.
  void Clear();
  // Asks the scripts to fill the record of a client-side unit at `pos` (ENTITYCREATE.InitClientNpcData).
  void InitClientData(engine::Vector3 pos);

 private:
  std::map<std::string, engine::Value, std::less<>> extendInfo_;
};

class SceneEntity : public engine::Component, public Zal::Skill::ISkillUnit {
  ZR5_TYPE(SceneEntity, engine::Component, "SceneEntity")

 public:
  static void Describe(engine::TypeBuilder<SceneEntity>& t) {
    t.Field("id", &SceneEntity::id)
        .Field("charEntity", &SceneEntity::charEntity)
        .Field("headInfo", &SceneEntity::headInfo)
        .Field("fightPopCv", &SceneEntity::fightPopCv);
  }

  RoleManager::EntityType entityType = RoleManager::EntityType::EntityType_None;
  // The unit's own transform, taken when the component wakes.
  engine::Handle<engine::Transform> Trans;
  int id = 0;
  // The loaded model's root object; none until the model has loaded.
  engine::Handle<engine::SceneObject> model;
  bool isDead = false;
  // The pending hide-model routine of Dead, or none.
  engine::RoutineHandle deadCo;
  // Made when the component wakes.
  std::shared_ptr<EntityData> charData;
  // The model holder of the unit's template.
  engine::Handle<CharacterEntity> charEntity;
  // The head bar and pop-up canvas, or none.
  engine::Handle<HeadInfo> headInfo;
  engine::Handle<FightPopInfo> fightPopCv;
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
  // The skill controller's mount point of a status effect: 1 "EffectPoint", 2 "BehurtPoint", 3
  // "HeadPoint"; none for other types or without a controller.
  engine::Transform* GetStatusEffParent(int type) const;

  // Shows the head bar, or spawns one from the "HeadInfo" pool under the fight canvas's head-info panel,
  // binds it to the unit and tells the scripts (FightLogic.AddFighterEntityHead). A template that cannot be
  // loaded leaves the unit without one.
  void LoadHeadCall();
  // The blood picture by camp, the head height, the pictures and the grade, then the HP rate.
  void ResetHead();
  // Forward to the head bar; nothing without one.
  void UpdateHp(float hp, bool slow) override;
  void SetHeadType(int type);
  // The head bar is active exactly when `show` is true and the unit is alive.
  void ShowHideHead(bool show) override;
  // As LoadHeadCall for the pop-up canvas, under the damage panel, with the head height
  // (FightLogic.AddFighterEntityPopCv).
  void LoadFightPopCvCall();
  void ResetPopCv();
  void ClearFightPopCv();

  // Hides the head bar, marks the unit dead, plays its death and hides the model after 2 s of scaled time.
  // A second Dead stops the first hide before starting its own.
  void Dead();
  // Cancels a pending hide, shows the model, marks the unit alive, plays its rebirth and shows (or loads)
  // the head bar.
  void DoRelive();
  // Destroys the effects hung under the model's "EffectPoint", "HurtPoint" and "AtkPoint".
  void ClearEffect();
  // Readies the unit for handing back: delayed calls, the record, the head bar and pop-up canvas (cleared
  // and back to their pool), a pending hide, the model's effects, the model (back to the character pool)
  // and the skill controller. `model` keeps its last value.
  void Clear();

  // Gives the model its shadow under its "EffectPoint" (nothing without that node): at quality level 1 or
  // higher a projector shadow on the unit sized by CalculateShadowBounds of the model, at level 0 a blob
  // shadow on a fresh "shadow" child (the built-in "Other/ShadowMaterial", hover height 0, girth from
  // CalculateShadowBounds without a model).
  void AddFastShadow();
  // The shadow size: the unit's bounds against the first skinned mesh of `shadowCharRes`, the larger of the
  // x and z ratios times 1.5; without one the mean of the x and z extents, 1 when that is not above 0 and
  // at most 4.
  float CalculateShadowBounds(engine::Transform* shadowCharRes = nullptr) const;
  // The box enclosing every active skinned mesh at or below `root`, grown from the mean of their centres;
  // a zero box at the origin when there is none.
  static engine::Bounds CalTransformBounds(const engine::Transform* root);

  // The skill controller's view of the unit.
  int UnitId() const override { return id; }
  int UnitEntityType() const override { return entityTypeInt(); }
  int UnitCamp() const override { return charData ? charData->camp : 0; }
  double UnitHp() const override { return charData ? charData->hp : 0; }
  double UnitHpMax() const override { return charData ? charData->hpMax : 0; }
  void SetUnitHp(double hp) override {
    if (charData) charData->hp = hp;
  }
  void OnBeHurtComplete() override;
  SceneEntity* UnitEntity() override { return this; }

 protected:
  void OnCreate() override;

 private:
  // Steps 2 to 4 of the two Load calls: the pool's item of `path` under `parent`, bound to this unit.
  template <typename T>
  T* SpawnCompanion(engine::Handle<engine::SceneObject>& cached, const char* path,
                    engine::SceneObject* parent);
};
