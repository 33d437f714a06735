#include "skill/skill_event_manager.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/value.h"
#include "engine/log/log.h"

namespace Zal::Skill {

void SkillEventManager::DoEventNew(const EventRecord& gSkillEvent, SceneEntity* selfFSM) {
  if (!gSkillEvent) return;
  const std::optional<ZAL::Mgr::ClassData> record = GetClassData(std::string_view(gSkillEvent->EventName));
  if (!record) {
    engine::Log::Error("未找到技能事件:{}", gSkillEvent->EventName);
    return;
  }
  const engine::Value argument(engine::Handle<G_SkillEvent>(gSkillEvent.get()));
  std::shared_ptr<ISkillEvent> handler = CreateInstance<ISkillEvent>(*record, std::span(&argument, 1));
  if (!handler) return;  // the registry logged why
  eventList.push_back(handler);
  Index(handler);
  handler->DoNew(selfFSM);
}

void SkillEventManager::ClearDeadEvent() {
  // Dropped together at the end, so that a sweep of many dead handlers stays one pass over the list.
  std::vector<std::shared_ptr<ISkillEvent>> dropped;
  std::unordered_set<const ISkillEvent*> destroyed;
  for (std::size_t i = eventList.size(); i-- > 0;) {
    if (i >= eventList.size() || !eventList[i]->IsDead()) continue;
    const std::shared_ptr<ISkillEvent> handler = eventList[i];
    // Listed twice, it was destroyed at its later place already.
    if (!destroyed.insert(handler.get()).second) continue;
    handler->Destroy();
    dropped.push_back(handler);
  }
  if (dropped.empty()) return;
  std::vector<const ISkillEvent*> gone;
  for (const auto& handler : dropped) gone.push_back(handler.get());
  std::sort(gone.begin(), gone.end());
  // Destroy may have changed the list (a handler that fires another event): each dropped handler goes
  // wherever it stands now.
  std::erase_if(eventList, [&gone](const std::shared_ptr<ISkillEvent>& handler) {
    return std::binary_search(gone.begin(), gone.end(), handler.get());
  });
  Reindex();
}

void SkillEventManager::OnClear() {
  const std::vector<std::shared_ptr<ISkillEvent>> handlers = std::move(eventList);
  eventList.clear();
  byClass_.clear();
  for (const auto& handler : handlers) handler->Destroy();
}

void SkillEventManager::Index(const std::shared_ptr<ISkillEvent>& handler) {
  for (const engine::TypeInfo* t = &handler->GetType(); t && t != &ISkillEvent::StaticType(); t = t->Base())
    byClass_[t].push_back(handler);
}

void SkillEventManager::Reindex() {
  for (auto& [type, handlers] : byClass_) handlers.clear();  // the lists keep their room
  for (const auto& handler : eventList) Index(handler);
}

}  // namespace Zal::Skill
