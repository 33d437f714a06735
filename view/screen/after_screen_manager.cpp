#include "view/screen/after_screen_manager.h"

#include <algorithm>

#include "foundation/config/user_config.h"

void AfterScreenManager::EnableAfterScreen(EventType type, bool Enable, EffectUseType useType) {
  // The lowest configured quality gets no blur; switching it off always goes through.
  if (type == EventType::GuassBlur && Enable && Config::User_Config::quality == 0) return;
  // The items of the moment: a switch may destroy effects or make new ones, which changes the list.
  const std::vector<EventItem> snapshot = events;
  for (const EventItem& item : snapshot) {
    if (item.eventType != type) continue;
    if (std::find(events.begin(), events.end(), item) == events.end()) continue;
    item.eventA(Enable, useType);
  }
}

void AfterScreenManager::RemoveEvent(const EventItem& item) {
  auto it = std::find(events.begin(), events.end(), item);
  if (it != events.end()) events.erase(it);
}
