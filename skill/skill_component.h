#pragma once
// SkillComponent: the skill and animation controller of one fight unit. It makes the unit's skill player
// over the model's pose player and timeline text, records the model's mount points, holds the targets and
// enemies of the unit's current attack, keeps the unit's default facing, and plays the idle, victory, hit,
// death and rebirth clips. A plain object the unit owns (made when the model has loaded, torn down when the
// unit is cleared), not a scene component; scripts do not see it. Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/listener.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/lua/lua_ref.h"
#include "engine/math/vector.h"
#include "fight/pose/ani_player.h"
#include "skill/skill_player_process.h"
#include "skill/skill_unit.h"

class SkillComponent : public engine::Object {
  ZR5_TYPE(SkillComponent, engine::Object, "SkillComponent")

 public:
  static constexpr std::string_view EFFECTPOINT = "EffectPoint";
  static constexpr std::string_view STATICPOINT = "StaticPoint";
  static constexpr std::string_view HEADPOINT = "HeadPoint";
  static constexpr std::string_view ATKPOINT = "AtkPoint";
  static constexpr std::string_view BEHURTPOINT = "BehurtPoint";
  static constexpr std::string_view CAMERAPOINT = "Bip001";
  static constexpr std::string_view KHpHealEffectPath = "Effect/buff/buff_zhiliao";

  // Empty mount map and id lists, facing zero; `fsm` is the owning unit, which outlives the controller.
  explicit SkillComponent(Zal::Skill::ISkillUnit* fsm);

  // Binds the model: its pose player, a new skill player over the timeline text of its SkillPlayer_TBS,
  // the mount points and the facing (camp 2 turned 180 degrees about the vertical axis).
  void Init(engine::Transform* heroTransform);
  // The mount point recorded under that name, or none.
  engine::Transform* GetTransformNode(std::string_view name) const;
  // The child found under the model root by that name or path, or none.
  engine::Transform* GetBossTransformNode(std::string_view name) const;
  engine::Vector3 GetDefaultDir() const { return _defaultDir; }

  // Keep the lists of the current attack; a non-empty target list makes its first id the main target.
  void SetAtkTargetIds(std::vector<int> b);
  void SetAtkEnemyIds(std::vector<int> b) { enemyIds = std::move(b); }

  // Plays "idle.QVAni" and makes it the default clip.
  void OnIdle();
  // Plays "victory.QVAni" with idle as the default afterwards; calls `action` the first time the victory
  // clip ends (when given).
  void OnVictory(std::function<void()> action);
  void OnDefeat(const std::function<void()>& action) {
    if (action) action();
  }
  // Plays "hurt.QVAni"; the type is not used.
  void OnBeHurt(int beHurtType);
  // Unless already dead: hides the head bar, clears the default clip, plays "die.QVAni", marks the unit
  // dead and unable to act.
  void OnDeath();
  // Shows the head bar, returns to idle, marks the unit alive and shows the revival effect for 0.5 s of
  // scaled time.
  void OnRebirth();
  // Tears the controller down.
  void OnDestroy();

  // Members nothing in the system calls.
  void DoOperation(const engine::LuaTable&) {}
  void OnHurt(const engine::LuaTable& detail);
  void OnBeHurtByDamage(int beHurtType, const engine::LuaTable& detail);
  void OnLastBeHurt(int beHurtType, const engine::LuaTable& detail);
  void OnBeHurtEnd(int fid);
  void ResetHpToRemainHp(int remainHp);
  void LockAction();
  void UnLockAction();
  void OnIdleUpdate(int fid);
  void OnIdelPlayEnd(int fid);

  engine::Transform* Trans() const { return Trans_.Get(); }
  SkillPlayerProcess* SkillPlayer() const { return SkillPlayer_.get(); }
  QV::Ostrel::AniPlayer* AniPlayer() const { return AniPlayer_.Get(); }

  std::unique_ptr<std::vector<std::string>> ResourcePathList;
  std::unique_ptr<std::vector<std::string>> AudioPathList;
  std::string ModelPath;
  bool IsDead = false;
  bool IsCanAction = false;
  int targetId = 0;
  std::vector<int> targetIds;
  std::vector<int> enemyIds;
  bool isIdle = false;
  // Declared for the scripts' use; nothing in the system sets or reads them.
  engine::Handle<engine::SceneObject> healEffect;
  engine::LuaTable skillData;

 private:
  void PlayAndDefault(std::string_view clip, std::string_view defaultClip);

  engine::Handle<engine::Transform> Trans_;
  std::unique_ptr<SkillPlayerProcess> SkillPlayer_;
  engine::Handle<QV::Ostrel::AniPlayer> AniPlayer_;
  // The mount points by name, in the order of kMountPoints: held in the controller itself, since the
  // frame events of a fight ask for them of every unit.
  static constexpr std::array<std::string_view, 6> kMountPoints{EFFECTPOINT, ATKPOINT,  BEHURTPOINT,
                                                                STATICPOINT, HEADPOINT, CAMERAPOINT};
  std::array<engine::Handle<engine::Transform>, kMountPoints.size()> _transformDictionary;
  Zal::Skill::ISkillUnit* _fsm = nullptr;
  engine::Vector3 _defaultDir = engine::Vector3::Zero;
};
