#pragma once
// EscapeQuit: the Back key and quit. A manager on the facade's host object, added by the start-up command.

#include "core/base.h"

namespace Brimwick {

class EscapeQuit : public Manager {
  ZR5_TYPE(EscapeQuit, Manager, "Brimwick.EscapeQuit")
};

}  // namespace Brimwick
