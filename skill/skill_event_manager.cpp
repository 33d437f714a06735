#include "skill/skill_event_manager.h"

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
  handler->DoNew(selfFSM);
}

void SkillEventManager::ClearDeadEvent() {
  for (std::size_t i = eventList.size(); i-- > 0;) {
    if (i >= eventList.size() || !eventList[i]->IsDead()) continue;
    const std::shared_ptr<ISkillEvent> handler = eventList[i];
    handler->Destroy();
    // Destroy may have changed the list (a handler that fires another event): drop this very handler.
    std::erase(eventList, handler);
  }
}

void SkillEventManager::OnClear() {
  const std::vector<std::shared_ptr<ISkillEvent>> handlers = std::move(eventList);
  eventList.clear();
  for (const auto& handler : handlers) handler->Destroy();
}

}  // namespace Zal::Skill
