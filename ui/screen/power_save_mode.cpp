/*
 * Remembers the most recently created holder for Instance and resets its delay and flag;
 * NetManager is set only by Init, not on creation.
 */
#include "ui/screen/power_save_mode.h"

#include "core/facade.h"

namespace {
engine::Handle<PowerSaveMode>& Current() {
  static engine::Handle<PowerSaveMode> current;
  return current;
}
}  // namespace

PowerSaveMode* PowerSaveMode::Instance() {
  return Current().Get();
}

void PowerSaveMode::OnCreate() {
  Current() = this;
}

void PowerSaveMode::Init() {
  NetManager = Brimwick::AppFacade::Instance().GetManager<Brimwick::NetworkManager>();
  powerSaveDelay = POWER_SAVE_DELAY;
}

void PowerSaveMode::OnPowerSaveClick() {
  powerSaveDelay = POWER_SAVE_DELAY;
  showPowerSave = false;
}
