/*
 * Sets the engine's quality level and passes each change to registered callbacks, which are known
 * by tokens counted up from 1 so that 0 can mean no registration.
 */
#include "view/quality_manager.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/platform/device.h"

QualityManager::Token QualityManager::AddQualityChangeDelegate(OnQualityChanged callback) {
  if (!callback) {
    engine::Log::Error("Added quality callback is null");
    return 0;
  }
  const Token token = next_++;
  eventDelegates.emplace_back(token, std::move(callback));
  return token;
}

void QualityManager::RemoveQualityChangeDelegate(Token token) {
  if (token == 0) {
    engine::Log::Error("Remove quality callback is null");
    return;
  }
  auto it = std::find_if(eventDelegates.begin(), eventDelegates.end(),
                         [token](const auto& entry) { return entry.first == token; });
  // A token that is unknown or already removed is ignored without a log entry.
  if (it != eventDelegates.end()) eventDelegates.erase(it);
}

std::int32_t QualityManager::currentQuality() {
  return engine::Device::Facts().qualityLevel;
}

void QualityManager::SetQuality(std::int32_t quality) {
  if (quality == currentQuality()) return;
  // Set before the calls, so a callback that asks currentQuality() sees the new level.
  engine::Device::Facts().qualityLevel = quality;
  // Indexing with a fresh size check survives a vector that grows or shrinks during a call;
  // iterators might not. A callback added meanwhile is called in this same round.
  for (std::size_t i = 0; i < eventDelegates.size(); ++i) {
    // A copy: the callback may remove itself.
    const OnQualityChanged callback = eventDelegates[i].second;
    callback(quality);
  }
  // The projector-shadow settings of the level are applied here once the projector shadows exist.
}
