#include "core/core_lua.h"

#include <string_view>

#include "core/base.h"
#include "core/script/lua_manager.h"
#include "core/timer_manager.h"
#include "engine/lua/lua_state.h"
#include "foundation/util.h"

namespace Brimwick {
namespace {

// Util's members that live with the host: script calls by name and the memory clean.
void BindScriptCalls(engine::LuaState& lua) {
  using engine::LuaRef;
  engine::LuaClass<Util>(lua, "Brimwick.Util")
      .Static("CallMethod", [](std::string_view m, std::string_view f) { Util::CallMethod(m, f); })
      .Static("CallMethod",
              [](std::string_view m, std::string_view f, LuaRef a) { Util::CallMethod(m, f, a); })
      .Static("CallMethod", [](std::string_view m, std::string_view f, LuaRef a,
                               LuaRef b) { Util::CallMethod(m, f, a, b); })
      .Static("CallMethod", [](std::string_view m, std::string_view f, LuaRef a, LuaRef b,
                               LuaRef c) { Util::CallMethod(m, f, a, b, c); })
      .Static("ClearMemory", &Util::ClearMemory);
}

// Named timers on scene objects; the callback is a script function (nil: an empty one).
void BindTimers(engine::LuaState& lua) {
  engine::LuaClass<TimerManager>(lua)
      .Method("AddTimer", &TimerManager::AddTimer)
      .Method("RemoveTimer", &TimerManager::RemoveTimer)
      .Method("AddRepeatingTimer", &TimerManager::AddRepeatingTimer)
      .Method("RemoveRepeatingTimer", &TimerManager::RemoveRepeatingTimer)
      // The callback type made from a script function, for scripts that build one before passing it.
      .Static("UpdateFunc", [](UpdateFunc func) {
        if (!func) throw engine::ArgumentError("UpdateFunc needs a function");
        return func;
      });
}

}  // namespace

void BindCore(engine::LuaState& lua) {
  // The managers' base: scripts see it with no members of its own.
  engine::LuaClass<Base>{lua};
  BindScriptCalls(lua);
  BindTimers(lua);
}

}  // namespace Brimwick
