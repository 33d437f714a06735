#pragma once
// TimerManager: script timers. A manager on the facade's host object, added by the start-up command.

#include "core/base.h"

namespace Brimwick {

class TimerManager : public Manager {
  ZR5_TYPE(TimerManager, Manager, "Brimwick.TimerManager")
};

}  // namespace Brimwick
