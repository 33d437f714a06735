#pragma once
// Makes the core's managers and components known to the type registry, so that templates, scene data and
// scripts can name them (LuaHelper.GetType).

namespace Brimwick {

// Registers them; calling it again changes nothing. The application's boot calls it.
void RegisterCoreTypes();

}  // namespace Brimwick
