#pragma once
// NetworkManager: the manager of the game-server connection, added by the start-up command.

#include "core/base.h"

namespace Brimwick {

class NetworkManager : public Manager {
  ZR5_TYPE(NetworkManager, Manager, "Brimwick.NetworkManager")

 public:
  // Calls the script function Network.Start with no arguments.
  void OnInit();
  // Calls the script function Network.Unload with no arguments.
  void Unload();
};

}  // namespace Brimwick
