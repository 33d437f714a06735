#include "skill/skill_event_manager.h"

#include <algorithm>

#include "engine/core/value.h"
#include "engine/log/log.h"

namespace Zal::Skill {

void ISkillEvent::ReportDeath() {
  SkillEventManager::Inst().NoteDeath(this);
}

void SkillEventManager::DoEventNew(const EventRecord& gSkillEvent, SceneEntity* selfFSM) {
  if (!gSkillEvent) return;
  const std::optional<ZAL::Mgr::ClassData> record = GetClassData(std::string_view(gSkillEvent->EventName));
  if (!record) {
    engine::Log::Error("未找到技能事件:{}", gSkillEvent->EventName);
    return;
  }
  const engine::Value argument(engine::Handle<G_SkillEvent>(gSkillEvent.get()));
  std::shared_ptr<ISkillEvent> handler = CreateShared<ISkillEvent>(*record, std::span(&argument, 1));
  if (!handler) return;  // the registry logged why
  handler->listedSerial_ = ++nextSerial_;
  const Candidate candidate{handler->listedSerial_, engine::Handle<ISkillEvent>(handler.get())};
  if (!handler->reportsDeath_)
    silent_.push_back(candidate);
  else if (handler->IsDead())  // dead from its making, before it could report it
    reportedDead_.push_back(candidate);
  eventList.push_back(handler);
  Index(handler);
  handler->DoNew(selfFSM);
}

void SkillEventManager::NoteDeath(ISkillEvent* handler) {
  const std::uint64_t serial = handler->listedSerial_;
  if (serial == 0) return;  // not listed (any more): nothing to sweep
  Candidate candidate{serial, engine::Handle<ISkillEvent>(handler)};
  // A sweep that has not reached it yet visits it, as a walk down the list would.
  if (serial < sweepBelow_) {
    sweep_.insert(std::upper_bound(sweep_.begin(), sweep_.end(), candidate), std::move(candidate));
  } else {
    reportedDead_.push_back(std::move(candidate));
  }
}

void SkillEventManager::ClearDeadEvent() {
  // Not again from a handler's Destroy while a sweep runs.
  if (sweepBelow_ != 0 || (reportedDead_.empty() && silent_.empty())) return;
  sweep_.swap(reportedDead_);  // each keeps its room
  reportedDead_.clear();
  sweep_.insert(sweep_.end(), silent_.begin(), silent_.end());
  // In creation order, visited from the back; deaths come nearly in that order, so a sort is cheaper than a
  // heap's sift at every visit.
  std::sort(sweep_.begin(), sweep_.end());
  sweepBelow_ = nextSerial_ + 1;
  // From the latest to the earliest, each once; a handler's Destroy may kill an earlier one, which is then
  // visited too, or fire another event, whose handler waits for the next sweep.
  std::vector<ISkillEvent*>& gone = gone_;
  gone.clear();
  while (!sweep_.empty()) {
    const Candidate candidate = std::move(sweep_.back());
    sweep_.pop_back();
    ISkillEvent* handler = candidate.handler.Get();
    if (candidate.serial >= sweepBelow_ || !handler || handler->listedSerial_ != candidate.serial) continue;
    sweepBelow_ = candidate.serial;
    if (!handler->IsDead()) continue;
    handler->Destroy();
    gone.push_back(handler);
  }
  sweepBelow_ = 0;
  if (gone.empty()) return;
  std::sort(gone.begin(), gone.end());
  // Asked once for every listed handler: a search without branches on the comparisons, which on
  // addresses are no better than a coin's toss.
  const auto isGone = [&gone](const ISkillEvent* handler) {
    const ISkillEvent* const* base = gone.data();
    std::size_t count = gone.size();
    while (count > 1) {
      const std::size_t half = count / 2;
      base = base[half] < handler ? base + half : base;
      count -= half;
    }
    // base is the last one below the handler, or the first of all.
    return *base == handler || (base + 1 != gone.data() + gone.size() && base[1] == handler);
  };
  for (ISkillEvent* handler : gone) handler->listedSerial_ = 0;
  std::erase_if(silent_, [](const Candidate& c) {
    const ISkillEvent* handler = c.handler.Get();
    return !handler || handler->listedSerial_ != c.serial;
  });
  for (auto& [type, handlers] : byClass_)
    std::erase_if(handlers, [&isGone](const Indexed& entry) { return isGone(entry.key); });
  // Destroy may have changed the list (a handler that fires another event): each dropped handler goes
  // wherever it stands now. The last, as it may hold the last reference.
  std::erase_if(eventList,
                [&isGone](const std::shared_ptr<ISkillEvent>& handler) { return isGone(handler.get()); });
}

void SkillEventManager::OnClear() {
  const std::vector<std::shared_ptr<ISkillEvent>> handlers = std::move(eventList);
  eventList.clear();
  byClass_.clear();
  reportedDead_.clear();
  silent_.clear();
  for (const auto& handler : handlers) handler->listedSerial_ = 0;
  for (const auto& handler : handlers) handler->Destroy();
}

void SkillEventManager::Index(const std::shared_ptr<ISkillEvent>& handler) {
  for (const engine::TypeInfo* t = &handler->GetType(); t && t != &ISkillEvent::StaticType(); t = t->Base())
    byClass_[t].push_back({handler.get(), handler});
}

}  // namespace Zal::Skill
