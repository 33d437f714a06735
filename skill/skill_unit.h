#pragma once
// The fight unit as its skill controller sees it. The fight layer's unit component implements it (the
// fight layer stands on this one); frame-event handlers receive the unit component itself.

#include "engine/core/object.h"

// The fight unit component, defined by the fight layer.
class SceneEntity;

namespace Zal::Skill {

class ISkillUnit {
 public:
  virtual ~ISkillUnit() = default;

  // The unit's id, its battle position.
  virtual int UnitId() const = 0;
  // The unit's kind: 1 fighter, 2 guard, 3 divine beast.
  virtual int UnitEntityType() const = 0;
  // The unit's side: 0 all, 1 mine, 2 enemy.
  virtual int UnitCamp() const = 0;
  virtual double UnitHp() const = 0;
  virtual double UnitHpMax() const = 0;
  virtual void SetUnitHp(double hp) = 0;
  // Shows the head bar exactly when `show` is true and the unit is not dead.
  virtual void ShowHideHead(bool show) = 0;
  // Hands the hit points to the head bar (`slow`: the trailing bar follows slowly).
  virtual void UpdateHp(float hp, bool slow) = 0;
  // Tells the fight that one of the unit's hit reactions of the current attack has ended.
  virtual void OnBeHurtComplete() = 0;
  // The unit component itself, the acting unit of the events its controller fires.
  virtual SceneEntity* UnitEntity() = 0;
};

}  // namespace Zal::Skill
