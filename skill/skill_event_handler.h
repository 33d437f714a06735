#pragma once
// The common ground of the skill-event handler classes: the event record each one is made with, the dead
// flag that only the handler itself sets (false until it does; each death is told to the registry, so that
// a sweep looks only at those), nothing to release by default, and the description every handler class
// declares (its event name as its skill-event tag, with an empty description, and its constructor from
// the record). Main thread only.
//
//   class SkillEvent_UseSkill : public SkillEventHandler {
//     ZR5_TYPE(SkillEvent_UseSkill, SkillEventHandler, "Zal.Skill.SkillEvent_UseSkill")
//    public:
//     static void Describe(engine::TypeBuilder<SkillEvent_UseSkill>& t) { DescribeHandler(t, "UseSkill"); }
//     using SkillEventHandler::SkillEventHandler;
//     void DoNew(SceneEntity* selfFSM) override;
//   };

#include <string>
#include <utility>

#include "engine/core/type_info.h"
#include "skill/skill_event_manager.h"

namespace Zal::Skill {

// No type description of its own: a handler's type reads as derived from ISkillEvent.
class SkillEventHandler : public ISkillEvent {
 public:
  // A fight makes and sweeps these by the hundred every frame.
  using RecycledObjects = void;

  explicit SkillEventHandler(EventRecord e) : eventData(std::move(e)) { ReportsDeath(); }

  bool IsDead() const final { return isDead_; }
  void Destroy() override {}

  // The event record the handler was made with.
  EventRecord eventData;

 protected:
  // The description of handler class T, registered under the event name `name`.
  template <typename T>
  static void DescribeHandler(engine::TypeBuilder<T>& t, std::string name) {
    t.Attribute(SkillEventAttribute(std::move(name), "")).template Constructor<EventRecord>();
  }

  // The one way to set the flag: a death is told to the registry, so that its sweep finds it.
  void SetDead(bool dead) {
    if (dead == isDead_) return;
    isDead_ = dead;
    if (dead) ReportDeath();
  }

 private:
  bool isDead_ = false;
};

}  // namespace Zal::Skill
