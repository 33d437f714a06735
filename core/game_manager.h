#pragma once
// GameManager: the start-up driver. A manager on the facade's host object, added by the start-up command.

#include "core/base.h"

namespace Brimwick {

class GameManager : public Manager {
  ZR5_TYPE(GameManager, Manager, "Brimwick.GameManager")
};

}  // namespace Brimwick
