#pragma once
// NetworkManager: the game-server connection's manager. A manager on the facade's host object, added by the
// start-up command.

#include "core/base.h"

namespace Brimwick {

class NetworkManager : public Manager {
  ZR5_TYPE(NetworkManager, Manager, "Brimwick.NetworkManager")
};

}  // namespace Brimwick
