#pragma once
// The template-built skill: a scene object whose root carries one Skill and any number of parts derived
// from SkillBase, each a small state machine that says once when it is finished. Parts talk to each other
// only by messages sent by method name to the skill object ("ApplyTargetEvent": the hit happened;
// "ClearTargetEvent": it will not) and by delayed calls of their own described methods. Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/math/vector.h"
#include "skill/template/child_name_cache.h"

class SceneEntity;
class Skill;
namespace Brimwick {
class SoundManager;
}

class SkillBase : public engine::Component {
  ZR5_TYPE(SkillBase, engine::Component, "SkillBase")

 public:
  static void Describe(engine::TypeBuilder<SkillBase>& t) {
    t.Field("enableParticle", &SkillBase::enableParticle)
        .Field("timestamp", &SkillBase::timestamp)
        .Field("initMaxSize", &SkillBase::initMaxSize)
        .Field("dontDestroy", &SkillBase::dontDestroy)
        .Field("playSpeed", &SkillBase::playSpeed)
        .Method("StartSkill", &SkillBase::StartSkill);
  }

  // Starts the part with the fight speed; the base does nothing.
  virtual void StartSkill(float speed);
  // Finishes the part: the skill's count of unfinished parts goes down by one (when counted and above 0)
  // and `destroyed` is set. The component stays on its object. Not virtual: the parts that can send the
  // hit message have their own.
  void DestroySelf();

  // The first transform at or below `parent` that was active when the parent's list was cached and whose
  // object bears exactly `childname`; none for none. Lists are cached by the parent's instance id and
  // rebuilt when a destroyed entry is met; objects activated later are found once the list is rebuilt. The
  // cache is bounded (skill/template/child_name_cache.h).
  static engine::Transform* Find(engine::Transform* parent, std::string_view childname);
  static void ClearCache();
  // The mount `name` on a unit: searched under its model when it has one, else under the unit; the unit's
  // own transform when nothing bears the name. None without a unit.
  static engine::Transform* MountPoint(SceneEntity* unit, std::string_view name);
  // Puts the object and all its descendants on the layer "RoleEffect" (nothing when no layer bears it).
  static void SetParticleLayer(engine::Transform* particle);
  // The fight-speed delay rule: delay + (delay - delay * speed); unchanged at 1, zero at 2, negative above.
  static float SpeedDelay(float delay, float speed) { return delay + (delay - delay * speed); }
  // The prototype an effect setting names: an object template's, or the template entry of a bundle (as a
  // template's asset reference gives it); none for anything else.
  static engine::SceneObject* TemplateOf(engine::Object* setting);
  // The component of the type registered under `typeName` on the object, added when missing. The effect
  // components (end of life, fight speed) belong to the effects library, which stands beside this one, so
  // they are reached by name; none when no such type is registered.
  static engine::Component* GetOrAddNamed(engine::SceneObject* object, std::string_view typeName);
  // The fight speed.
  static float FightSpeed();

  // Whether the part may show its effect; SetSkillInfo sets it on every part.
  bool enableParticle = true;
  // The scripts' time stamp of the cast; only the Skill's own is read.
  int timestamp = 0;
  // The skill object's root component, set by SetSkillInfo.
  engine::Handle<Skill> skill;
  // Kept for the scripts.
  int initMaxSize = 2;
  bool dontDestroy = true;
  // The part has finished; it does nothing more.
  bool destroyed = false;
  // The fight speed, for parts that follow it frame by frame.
  float playSpeed = 1;

  // The cache of Find, shared by every part.
  static ChildNameCache& childrenCacher();
  // The sound manager, fetched by the first part that plays a sound.
  static engine::Handle<Brimwick::SoundManager>& soundMgr();
};

// The root component of a skill template; it counts as a part itself.
class Skill : public SkillBase {
  ZR5_TYPE(Skill, SkillBase, "Skill")

 public:
  static void Describe(engine::TypeBuilder<Skill>& t) {
    t.Field("settingDuanCnt", &Skill::settingDuanCnt)
        .Field("realDuanCnt", &Skill::realDuanCnt)
        .Field("curDuanCnt", &Skill::curDuanCnt)
        .Field("needFeedback", &Skill::needFeedback)
        .Field("needDestoryCastSkill", &Skill::needDestoryCastSkill)
        .Field("targetPos", &Skill::targetPos)
        .Field("orgPos", &Skill::orgPos)
        .Field("movePos", &Skill::movePos)
        .Method("SetComponentCount", &Skill::SetComponentCount)
        .Method("Decrease", &Skill::Decrease);
  }

  // Only while uncounted (componentCount 0): skillbase becomes every SkillBase on the skill's own object,
  // this one included, and componentCount their number.
  void SetComponentCount();
  // componentCount goes down by one when above 0.
  void Decrease();
  int componentCount() const { return componentCount_; }
  const std::vector<engine::Handle<SkillBase>>& skillbase() const { return skillbase_; }

  // The caster, and the main target when its id is registered.
  engine::Handle<SceneEntity> startGo;
  engine::Handle<SceneEntity> targetGo;
  // One list of units per id group given to StartSkill, in the given order.
  std::vector<std::vector<engine::Handle<SceneEntity>>> targetGos;
  // The scripts' target (world space), the caster's local position at the start, a local position for
  // caster moves.
  engine::Vector3 targetPos;
  engine::Vector3 orgPos;
  engine::Vector3 movePos;
  // Kept for the scripts.
  int settingDuanCnt = 1;
  int realDuanCnt = 1;
  // The current hit stage, for the template players.
  int curDuanCnt = 0;
  // The server confirms the cast: parts report to the scripts instead of sending hits themselves.
  bool needFeedback = false;
  // Called when the skill object is destroyed, with needDestoryCastSkill.
  std::function<void(bool)> onDestory;
  // Destroying the skill object destroys the caster's object too.
  bool needDestoryCastSkill = false;

 protected:
  // Only the Skill itself unfinished: the skill object goes at once. 0 (not counted yet) never destroys.
  void OnFixedStep() override;
  void OnDestroy() override;

 private:
  int componentCount_ = 0;
  std::vector<engine::Handle<SkillBase>> skillbase_;
};

// The parts that can send "ApplyTargetEvent" when they arrive.
class SendTargetEventBase : public SkillBase {
  ZR5_TYPE(SendTargetEventBase, SkillBase, "SendTargetEventBase")

 public:
  static void Describe(engine::TypeBuilder<SendTargetEventBase>& t) {
    t.Field("sendTargetEvent", &SendTargetEventBase::sendTargetEvent)
        .Field("immediateDeleteParticle", &SendTargetEventBase::immediateDeleteParticle);
  }

  // Cancels every delayed call this component has scheduled, then finishes as SkillBase does.
  void DestroySelf();

  // On arrival, send "ApplyTargetEvent" to the skill object; SetSkillInfo with skill type 0 clears it.
  bool sendTargetEvent = false;
  // On arrival, remove the flying effect at once.
  bool immediateDeleteParticle = false;
  // Set by a part that must not send its arrival message any more.
  bool sendMessage = false;
};

// A component with one action field that nothing reads; it does nothing.
class SkillClearParticle : public engine::Component {
  ZR5_TYPE(SkillClearParticle, engine::Component, "SkillClearParticle")

 public:
  std::function<void()> onClear;
};
