#pragma once
// FightManager: the battle presentation of one attack at a time, a component singleton. A script decides
// who attacks whom with which skill and calls DoOperation; the manager counts the damage points the skill's
// timeline will produce, starts the attacker's skill player, turns every newly reached frame into skill
// events for the attacker, calls FightLogic.UseSkillDoDamage(index, count) at every damage point and, after
// the last block, ends the attack. It owns the fight speed, which is the engine's time scale for the whole
// game while fighting. The attack state is static. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/lua/lua_ref.h"
#include "engine/math/vector.h"
#include "engine/tween/ease.h"
#include "fight/pop_up.h"
#include "foundation/services/singleton.h"
#include "skill/skill_data.h"

class SceneEntity;

class FightManager : public Quillmore::Singleton<FightManager> {
  ZR5_TYPE(FightManager, Quillmore::Singleton<FightManager>, "FightManager")

 public:
  // A fight speed listener; listeners are kept as a set by identity (adding one twice keeps one).
  using FightSpeedEvent = std::shared_ptr<std::function<void(float)>>;

  // One damage point of the skill timeline.
  struct UseSkillData {
    int beHurtType = 0;
    bool isPlay = true;
  };

  static FightManager* GetInstance() { return Instance(); }

  // Offers every registered type to the skill-event registry, which keeps the handler classes.
  static void SkillManagerInit();

  // Starts an attack from the scripts' operation table ("targetList", "enemyList", "skillIndex").
  static void DoOperation(SceneEntity* atkFsm, const engine::LuaTable& operateInfo);
  static void DoOperation(SceneEntity* atkFsm, std::vector<int> targets, std::vector<int> enemies,
                          int skillIndex);
  // One damage point: with isPlay, FightLogic.UseSkillDoDamage(_dmgIndex, _artCount), then the next index.
  static void AttackEventHandle(const UseSkillData& useSkillData);
  // One expected hit reaction has ended (the count may go below 0).
  static void OnBeHurtComplete() { --_beHurtCount; }
  static SceneEntity* GetCurAtkFsm();
  static int GetArtCount() { return _artCount; }
  static void AddFightSpeedEventListenr(const FightSpeedEvent& listener);
  static void RemoveFightSpeedEventListenr(const FightSpeedEvent& listener);

  // The number of "UseSkill" events with BoolParams0 plus "Trajectory" events over the skill's blocks;
  // 0 for index 0; 0 with an error for a missing skill or one without blocks.
  static int GetUseSkillCountBySkillActionIndex(SceneEntity* atkFsm, int index);
  // 2 x the sum of the last event's frame of every block with events; 400 without such a skill.
  static int GetFrameMax(SceneEntity* atkFsm, int index);

  float fightSpeed() const { return _fightSpeed; }
  // Stores the speed, sets the pose players' speed and the engine's time scale, then tells the listeners.
  void fightSpeed(float value);
  // The fight speed as a divisor: a speed of 0 or less counts as the smallest positive speed.
  static float SpeedDivisor();

  // otherEffectParent = the scene object "otherSkillEffect" (run once the battle scene has loaded).
  void Init() override;
  // Clears leftover effects under the battle scene's slot anchors.
  void InitFightScene();
  // exitFight: the attack flag off and every unit removed. Always: the battle camera cleared
  // (fight/fight_camera.h), the live skill-event handlers destroyed and the loose effects under
  // otherEffectParent destroyed.
  void Clear(bool exitFight);

  engine::Handle<engine::Transform> otherEffectParent;
  engine::Vector3 POP_Y_OFFSET{0, 70, 0};

  // Pop-up labels on the fight canvas (SkillDamage). Each takes the label template of `fontIndex` (a
  // negative one shows nothing) from the pop-up pool, scales the item by `factor`, stores `totalScale`,
  // sets the text (not for the miss and block labels, which show their own) and pops the item up;
  // `extend` has no effect.
  // Under `parent` (the damage panel when none) at the anchored position POP_Y_OFFSET x YOffset.
  void ShowPopUpText(const std::string& text, int fontIndex, engine::Transform* parent, float YOffset,
                     float factor, float totalScale = 1, const std::string& extend = {});
  // On the damage panel at the UI point of the world position, plus POP_Y_OFFSET x YOffset.
  void ShowFightPopUpText(const std::string& text, int fontIndex, engine::Vector3 pos, float YOffset,
                          float factor, float totalScale = 1, const std::string& extend = {});
  // On the damage panel exactly at the UI point of the world position; YOffset is not applied.
  void ShowFightBuffPop(const std::string& text, int fontIndex, engine::Vector3 pos, float YOffset,
                        float factor, float totalScale = 1);
  // Starts the chains of a label item (PopUpTextAndImg::ShowHpText) when `go` exists.
  static void ShowHpText(engine::SceneObject* go, const std::vector<engine::Vector3>& scalePaths,
                         const std::vector<float>& mTimes, const std::vector<float>& sTimes,
                         const std::vector<float>& mHeight, const std::vector<RangeDefine>& mDir,
                         const std::vector<engine::Ease>& ease, const std::vector<engine::Ease>& sease,
                         const std::vector<float>& cTimes, const std::vector<RangeDefine>& mColor,
                         const std::vector<engine::Ease>& cEase, float totalScale);

  static inline bool isPlaying = false;
  static inline std::vector<int> _curSelectTargetIds;
  static inline int _beHurtCount = 0;
  static inline int _beBuffCount = 0;
  static inline int _timeFrameCount = 0;
  static inline int _timeFrameMax = 0;
  static inline int _eId = -1;
  static inline int _artCount = 0;
  static inline int _dmgIndex = 0;

  // The attack's end (the skill player's all-blocks-ended event).
  void OnAllBlockEnd(const Zal::Skill::G_SkillEventList* events);
  // A newly reached frame's events, run as handlers for the attacker.
  void OnDoBlockEvent(const Zal::Skill::G_SkillEventList* events);

 protected:
  // Waking: adds the routine runner to its own object and registers the skill-event handlers.
  void OnCreate() override;

 private:
  static void Unsubscribe(SceneEntity* atkFsm);
  // The shared steps of the show operations; `place` gives the anchored position once the item is under
  // `parent`.
  static void ShowLabel(const std::string& text, int fontIndex, engine::Transform* parent, float factor,
                        float totalScale, const std::function<engine::Vector3(engine::SceneObject*)>& place);

  float _fightSpeed = 1;
  static inline std::vector<FightSpeedEvent> fightSpeedEventListeners;
};
