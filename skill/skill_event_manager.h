#pragma once
// The skill event registry: every frame event names its handler class by text. The registry records the
// handler classes once (by their skill-event tag), creates one handler each time an event fires, runs it
// for the acting unit and keeps it in a live list while its work may still go on; a handler that reports
// itself dead is destroyed and dropped when the next attack starts, the rest when the fight is cleared.
//
//   class SkillEvent_UseSkill : public Zal::Skill::ISkillEvent {
//     ZR5_TYPE(SkillEvent_UseSkill, Zal::Skill::ISkillEvent, "Zal.Skill.SkillEvent_UseSkill")
//    public:
//     static void Describe(engine::TypeBuilder<SkillEvent_UseSkill>& t) {
//       t.Attribute(Zal::Skill::SkillEventAttribute("UseSkill", "")).Constructor<Zal::Skill::EventRecord>();
//     }
//     ...
//   };
//
// The handler classes take that description, their record and their dead flag from SkillEventHandler
// (skill_event_handler.h).
//
// Handlers are shared-owned by the registry. Work a handler leaves pending (a routine, a timer, a listener)
// holds a handle to it, so that a completion after the handler was destroyed and dropped does nothing.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "foundation/services/manager_base.h"
#include "skill/skill_data.h"

// The fight unit, defined by the fight layer: the registry only hands it on to the handlers.
class SceneEntity;

namespace Zal::Skill {

// What a handler's constructor takes: its event record.
using EventRecord = std::shared_ptr<G_SkillEvent>;

class SkillEventManager;

// The handler interface. A handler class also has a constructor taking its EventRecord (declared in its
// description) and a dead flag that only the handler itself sets.
class ISkillEvent : public engine::Object {
  ZR5_TYPE(ISkillEvent, engine::Object, "Zal.Skill.ISkillEvent")

 public:
  // False while the handler's work may still need it.
  virtual bool IsDead() const = 0;
  // Runs the handler for the acting unit.
  virtual void DoNew(SceneEntity* selfFSM) = 0;
  // Releases what the handler still holds.
  virtual void Destroy() = 0;

 protected:
  // For a handler that tells the registry each time it dies (SkillEventHandler does), so that a sweep looks
  // only at those; the registry looks at every other listed handler in every sweep.
  void ReportsDeath() { reportsDeath_ = true; }
  // Tells the registry that the handler is dead now.
  void ReportDeath();

 private:
  friend class SkillEventManager;
  bool reportsDeath_ = false;
  // The handler's place in creation order while the registry lists it; 0 when it does not.
  std::uint64_t listedSerial_ = 0;
};

// The skill-event tag: the event name as the text tag, and a description.
class SkillEventAttribute : public ZAL::Mgr::ManagerAtrribute {
 public:
  SkillEventAttribute(std::string name, std::string des)
      : ManagerAtrribute(std::move(name)), Des(std::move(des)) {}
  std::string Des;
};

class SkillEventManager : public ZAL::Mgr::ManagerBase<SkillEventManager, SkillEventAttribute> {
 public:
  // The live handlers, in creation order.
  std::vector<std::shared_ptr<ISkillEvent>> eventList;

  // Creates the handler registered under the event's name (exact case) with the event as its one argument,
  // appends it to the live list and runs it for `selfFSM`. An unknown name logs "未找到技能事件:" and the
  // name, and nothing else happens.
  void DoEventNew(const EventRecord& gSkillEvent, SceneEntity* selfFSM);
  // From the last handler to the first: each that reports itself dead is destroyed and dropped. Only the
  // handlers that died since the last sweep are looked at (and those that do not tell when they die).
  void ClearDeadEvent();
  // Destroys every live handler in list order, dead or alive, and empties the list.
  void OnClear();
  // The same as OnClear.
  void OnDestroy() { OnClear(); }
  // The live handlers of class T that are not dead, in list order.
  template <typename T>
  std::vector<std::shared_ptr<T>> GetActiveEvent() const {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& handler : eventList)
      if (handler->GetType().IsA(T::StaticType()) && !handler->IsDead())
        out.push_back(std::static_pointer_cast<T>(handler));
    return out;
  }
  // The first of them, or none. Spawns ask it for every effect, so it looks only at the handlers of
  // class T made since the last clear-up, not at the whole live list.
  template <typename T>
  std::shared_ptr<T> FirstActiveEvent() const {
    const auto found = byClass_.find(&T::StaticType());
    if (found == byClass_.end()) return nullptr;
    for (const Indexed& entry : found->second)
      if (std::shared_ptr<ISkillEvent> handler = entry.handler.lock(); handler && !handler->IsDead())
        return std::static_pointer_cast<T>(handler);
    return nullptr;
  }

 private:
  friend class ISkillEvent;
  struct Indexed {
    const ISkillEvent* key;
    std::weak_ptr<ISkillEvent> handler;
  };
  // A handler that may be dead by the next sweep, with its place in creation order.
  struct Candidate {
    std::uint64_t serial;
    engine::Handle<ISkillEvent> handler;
    bool operator<(const Candidate& other) const { return serial < other.serial; }
  };

  // Indexes the handler under its class and each base class below ISkillEvent.
  void Index(const std::shared_ptr<ISkillEvent>& handler);
  void NoteDeath(ISkillEvent* handler);

  // The live handlers by class, in list order; the registry takes out those it drops. It holds them
  // weakly, so it never keeps one alive.
  std::unordered_map<const engine::TypeInfo*, std::vector<Indexed>> byClass_;
  // The handlers that reported their death since the last sweep (some may live again by then), and the
  // listed handlers that never report it.
  std::vector<Candidate> reportedDead_;
  std::vector<Candidate> silent_;
  // While a sweep runs: the handlers still to visit, latest first, and the place it has reached.
  std::vector<Candidate> sweep_;
  std::uint64_t sweepBelow_ = 0;
  std::vector<ISkillEvent*> gone_;
  std::uint64_t nextSerial_ = 0;
};

}  // namespace Zal::Skill
