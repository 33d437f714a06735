#pragma once
// UpdateBattery: the battery indicator of a panel template. It polls the app's Android side every 5 s of
// scaled time from its creation on: the charging icon's object is shown while "getBatteryStats" answers 1,
// and the level bar is filled by "getBatteryLevel" percent, with the main atlas's "ui_icon_battery02" at
// 10 % or more and "ui_icon_battery_red" below. A failing bridge call raises to the scheduler, which logs
// it; the next poll runs as scheduled.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/platform/android_bridge.h"
#include "engine/ui/image.h"

// Makes UpdateBattery nameable by templates; calling it again changes nothing.
void RegisterBatteryTypes();

class UpdateBattery : public engine::Component {
  ZR5_TYPE(UpdateBattery, engine::Component, "UpdateBattery")

 public:
  static void Describe(engine::TypeBuilder<UpdateBattery>& t) {
    t.Field("batteryFg", &UpdateBattery::batteryFg)
        .Field("batteryCharging", &UpdateBattery::batteryCharging)
        .Method("UpdateBatteryState", &UpdateBattery::UpdateBatteryState);
  }

  static constexpr float kPollInterval = 5.0f;
  static constexpr const char* kSprite = "ui_icon_battery02";
  static constexpr const char* kLowSprite = "ui_icon_battery_red";

  // One poll.
  void UpdateBatteryState();
  // 1 means charging.
  std::int32_t GetBatteryState() const;
  // Percent, 0 to 100.
  std::int32_t GetBatteryLevel() const;

  // Set on the template.
  engine::Handle<engine::Image> batteryFg;
  engine::Handle<engine::Image> batteryCharging;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  engine::AndroidObject Activity() const;

  // The main activity's class, taken at creation; the activity is read from it each poll.
  std::string _jc;
  engine::AndroidObject _jo;
};
