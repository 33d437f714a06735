/*
 * Exposes the developer overlay and the frame-rate monitor to one Lua state, so that scripts can
 * read the develop mode and run frame-rate detection with a callback of their own.
 */
#include "startup/debug/debug_lua.h"

#include "engine/log/error.h"
#include "engine/lua/lua_state.h"
#include "foundation/services/singleton_lua.h"
#include "startup/debug/debug_manager.h"
#include "startup/debug/fps.h"

namespace Brimwick {

// Instance and developMode are getters without setters; scripts change the mode through
// SetDevelopMode and ExitDevelopMode.
void BindDebug(engine::LuaState& lua) {
  // The four operations come with the type description.
  engine::LuaClass<DebugManager>(lua)
      .StaticProperty("Instance", [] { return DebugManager::Instance(); })
      .Property("developMode", [](const DebugManager& d) { return d.developMode; });

  engine::LuaEnum<Fps::Status>(lua, "Fps.Status")
      .Value("None", Fps::Status::None)
      .Value("Limited", Fps::Status::Limited)
      .Value("UnlockLimit", Fps::Status::UnlockLimit);
  engine::LuaClass<Fps> fps(lua);
  Quillmore::BindSingleton(fps)
      // The callback type, for scripts that build one before passing it.
      .Static("FPSDelegate",
              [](Fps::FPSDelegate callback) {
                // An empty callback would otherwise go unnoticed, since Fps::OnLateUpdate skips
                // one silently.
                if (!callback) throw engine::ArgumentError("FPSDelegate needs a function");
                return callback;
              })
      .Method("SetLimitData", &Fps::SetLimitData)
      .Method("Reset", &Fps::Reset);
}

}  // namespace Brimwick
