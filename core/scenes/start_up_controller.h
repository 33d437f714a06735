#pragma once
// StartUpController: the update scene's controller. It sets the cipher key, shows the loading bar, waits
// for the platform SDK in SDK builds, starts the facade and, when the game manager asks, obtains the
// server information (the content version and review flags in SDK builds, the server list otherwise),
// then raises onGetServerInfo.

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Brimwick {

class StartUpController : public engine::Component {
  ZR5_TYPE(StartUpController, engine::Component, "StartUpController")

 public:
  // The live controller: set by its creation, cleared by its destruction.
  static StartUpController* Instance();

  // Raised by the game manager when it starts; the update scene installs a handler that does nothing.
  std::function<void()> startUpEvent;
  // Raised once the server information is in place.
  engine::Event<> onGetServerInfo;
  // One-shot action for a tap on the update background (the update's retry).
  engine::Event<> clickEvent;

  void SetKey();
  void StartUp();
  void CheckServerInfo();
  void OnBackgroundClicked();
  void OnExitGame();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  std::string _serverInfo;
  int _getCount = 0;
};

}  // namespace Brimwick
