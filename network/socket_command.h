#pragma once
// The "DispatchMessage" command: hands a network event to the scripts' Network.OnSocket.

#include "core/facade.h"

namespace Brimwick {

class SocketCommand : public ControllerCommand {
 public:
  void Execute(const IMessage& message) override;
};

}  // namespace Brimwick
