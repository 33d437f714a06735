/*
 * Shows the battery's charging state and level by polling Java methods of the app's current
 * activity. Creation looks the activity up and schedules the poll by its method name, the one
 * registered in Describe; destruction cancels it by the same name.
 */
#include "ui/battery/update_battery.h"

#include <mutex>

#include "engine/core/scene_object.h"
#include "engine/core/type_info.h"
#include "engine/log/log.h"
#include "network/platform/sdk_interface.h"
#include "resources/resource_manager.h"
#include "ui/panels/atlas_name.h"

using Quillmore::Resources::ResourceManager;

void RegisterBatteryTypes() {
  static std::once_flag once;
  std::call_once(once, [] { engine::TypeRegistry::Register<UpdateBattery>(); });
}

void UpdateBattery::OnCreate() {
  _jc = SDKInterfaceAndroid::activityClass;
  try {
    _jo = engine::AndroidClass::Find(_jc).GetStaticObject("currentActivity");
  } catch (const std::exception& e) {
    // The polls raise (and are logged) until the activity is there.
    engine::Log::Error("UpdateBattery has no activity: {}", e.what());
  }
  CallRepeating("UpdateBatteryState", 0.0f, kPollInterval);
}

void UpdateBattery::OnDestroy() {
  CancelCalls("UpdateBatteryState");
}

// Uses the activity found at creation; if that failed, it looks it up anew on each call without
// storing it.
engine::AndroidObject UpdateBattery::Activity() const {
  if (_jo) return _jo;
  return engine::AndroidClass::Find(_jc).GetStaticObject("currentActivity");
}

std::int32_t UpdateBattery::GetBatteryState() const {
  return Activity().CallInt("getBatteryStats");
}

std::int32_t UpdateBattery::GetBatteryLevel() const {
  return Activity().CallInt("getBatteryLevel");
}

// The state is read first, so if that call raises, icon and bar stay as they were.
void UpdateBattery::UpdateBatteryState() {
  const bool charging = GetBatteryState() == 1;
  if (engine::Image* icon = batteryCharging.Get()) icon->GetSceneObject()->SetActive(charging);
  const std::int32_t level = GetBatteryLevel();
  engine::Image* bar = batteryFg.Get();
  if (!bar) return;
  const char* wanted = level > 9 ? kSprite : kLowSprite;
  const engine::Sprite* shown = bar->sprite.Get();
  // Loads a sprite only when the wanted name changes, as between levels 10 and 9.
  if (!shown || shown->Name() != wanted)
    bar->sprite =
        ResourceManager::LoadSpriteFromAtlasBundle(bar->GetSceneObject(), wanted, AtlasName::Main).get();
  // Level 45 fills 0.45 of the bar.
  bar->fillAmount = static_cast<float>(level) / 100.0f;
}
