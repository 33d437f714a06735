#pragma once
// ThreadManager: worker jobs and main-thread notices. A manager on the facade's host object, added by the start-up command.

#include "core/base.h"

namespace Brimwick {

class ThreadManager : public Manager {
  ZR5_TYPE(ThreadManager, Manager, "Brimwick.ThreadManager")
};

}  // namespace Brimwick
