#pragma once
// PowerSaveMode: the power-save screen's holder. Nothing counts its delay down or shows anything; a
// template may bind OnPowerSaveClick to a button.

#include "engine/core/component.h"
#include "network/network_manager.h"

class PowerSaveMode : public engine::Component {
  ZR5_TYPE(PowerSaveMode, engine::Component, "PowerSaveMode")

 public:
  static void Describe(engine::TypeBuilder<PowerSaveMode>& t) {
    t.Field("powerSaveDelay", &PowerSaveMode::powerSaveDelay)
        .Field("showPowerSave", &PowerSaveMode::showPowerSave)
        .Method("Init", &PowerSaveMode::Init)
        .Method("OnPowerSaveClick", &PowerSaveMode::OnPowerSaveClick);
  }

  static constexpr float POWER_SAVE_DELAY = 300.0f;
  // The component created last; none before.
  static PowerSaveMode* Instance();

  engine::Handle<Brimwick::NetworkManager> NetManager;
  float powerSaveDelay = 0.0f;
  bool showPowerSave = false;

  // Takes the network manager and sets the delay to 300 s.
  void Init();
  void OnPowerSaveClick();

 protected:
  void OnCreate() override;
};
