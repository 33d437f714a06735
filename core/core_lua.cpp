#include "core/core_lua.h"

#include <string_view>

#include "core/base.h"
#include "core/script/lua_manager.h"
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

}  // namespace

void BindCore(engine::LuaState& lua) {
  // The managers' base: scripts see it with no members of its own.
  engine::LuaClass<Base>{lua};
  // Views too (the script-bound behaviours derive from it); no members of its own either.
  engine::LuaClass<View>{lua};
  BindScriptCalls(lua);
}

}  // namespace Brimwick
