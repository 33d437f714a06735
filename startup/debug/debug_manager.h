#pragma once
// DebugManager: the developer overlay. A component kept across scene loads (scenes or scripts place it;
// nothing of the system creates one) whose interface pass draws a few buttons: show or hide the models and
// the fight's head bars, the number of server messages the scripts handled in the last second, closing the
// overlay, and in develop mode the button that opens the scripts' test panel. It also shows and hides the
// in-game log console. Visible to scripts; main thread only.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Brimwick {
class NetworkManager;
}

class DebugManager : public engine::Component {
  ZR5_TYPE(DebugManager, engine::Component, "DebugManager")

 public:
  static void Describe(engine::TypeBuilder<DebugManager>& t);

  // The component last created; none before the first and once it is destroyed.
  static DebugManager* Instance() { return instance_.Get(); }

  // The overlay's buttons are shown; false at start.
  bool open = false;
  // Develop mode; false at start, set by SetDevelopMode until ExitDevelopMode.
  bool developMode = false;
  // The states of the two toggle buttons; both true at start.
  bool showModel = true;
  bool showBlood = true;

  void ShowHideDebugInfo(bool show) { open = show; }
  // false hides the in-game log console; true enables its component and shows it.
  void ShowHideKestrelview(bool show);
  // Once: a box "已进入开发者模式" with the button OK, develop mode on, the log console shown.
  void SetDevelopMode();
  // Develop mode off; the log console stays as it is.
  void ExitDevelopMode() { developMode = false; }
  // Does nothing.
  void ShowHideEntity(bool show);

 protected:
  void OnCreate() override;
  void OnGui() override;

 private:
  static inline engine::Handle<DebugManager> instance_;
  engine::Handle<Brimwick::NetworkManager> netMgr;
};

// Makes the overlay and the log forwarder nameable by scenes and templates.
void RegisterDebugTypes();
