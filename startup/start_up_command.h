#pragma once
// The start-up command: registers the socket command and adds the eight managers in their fixed order.

#include <string>

#include "core/base.h"
#include "core/constants.h"
#include "core/facade.h"

namespace Brimwick {

class StartUpCommand : public ControllerCommand {
 public:
  void Execute(const IMessage& message) override;
};

// The story mode's start-up: the managers without the game manager and the Back key, then the scripts.
// Nothing sends its notification.
class PlotStartUpCommand : public ControllerCommand {
 public:
  void Execute(const IMessage& message) override;
  LuaManager* luaMgr = nullptr;
};

// The framework's status view: keeps the body of the last update notice as its status text. Nothing in the
// system sends those notices; it is added only when the scene holds a "GlobalGenerator".
class AppView : public View {
  ZR5_TYPE(AppView, View, "Brimwick.AppView")

 public:
  void OnMessage(const IMessage& message) override;
  const std::string& StatusText() const { return status_; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  std::string status_;
};

}  // namespace Brimwick
