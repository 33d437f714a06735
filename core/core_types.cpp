/*
 * Registers the core's component classes with the engine's type registry once per process, behind
 * a call_once flag that also makes a concurrent first caller wait until the whole set is
 * registered.
 */
#include "core/core_types.h"

#include <mutex>

#include "core/base.h"
#include "core/script/lua_manager.h"
#include "core/sound_manager.h"
#include "core/timer_manager.h"
#include "engine/core/type_info.h"

namespace Brimwick {

void RegisterCoreTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    engine::TypeRegistry::Register<Base>();
    engine::TypeRegistry::Register<Manager>();
    engine::TypeRegistry::Register<View>();
    engine::TypeRegistry::Register<LuaManager>();
    engine::TypeRegistry::Register<SoundManager>();
    engine::TypeRegistry::Register<TimerManager>();
    engine::TypeRegistry::Register<LuaTimerBehaviour>();
  });
}

}  // namespace Brimwick
