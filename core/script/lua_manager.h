#pragma once
// LuaManager: the Lua host. A manager on the facade's host object, added by the start-up command.

#include "core/base.h"

namespace Brimwick {

class LuaManager : public Manager {
  ZR5_TYPE(LuaManager, Manager, "Brimwick.LuaManager")
};

}  // namespace Brimwick
