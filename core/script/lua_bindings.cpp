/*
 * Exposes the native classes to one Lua state. BindAll runs the engine's, foundation's, network's,
 * platform's and scenes' binders, adds the Util members defined here, and finally runs a generated
 * chunk that gives chosen classes short global names.
 */
#include "core/script/lua_bindings.h"

#include <string>
#include <string_view>

#include "core/scenes/scenes_lua.h"
#include "core/script/lua_manager.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "foundation/foundation_lua.h"
#include "network/network_lua.h"
#include "network/platform/platform_lua.h"

namespace Brimwick {
namespace {

// Classes scripts reach by their simple names. A name that a script or another class already holds is
// left alone.
constexpr std::pair<std::string_view, std::string_view> kSimpleNames[] = {
    {"Util", "Brimwick.Util"},
    {"AppConst", "Brimwick.AppConst"},
    {"IniFile", "Quillmore.IniFile"},
    {"MD5", "Quillmore.MD5"},
    {"ByteBuffer", "Brimwick.ByteBuffer"},
    {"NetworkManager", "Brimwick.NetworkManager"},
    {"Protocal", "Brimwick.Protocal"},
    {"UpdateScene", "Brimwick.UpdateScene"},
    {"PreLoginScene", "Brimwick.PreLoginScene"},
    {"ExternalTextureReader", "Brimwick.ExternalTextureReader"},
};

// Builds one assignment per pair, such as "Util = Util or Brimwick.Util", and runs them as a
// single chunk. The "or" keeps a value that is already set. A dotted path is indexed when the
// chunk runs, so its outer table must exist by then or the chunk fails.
void SetSimpleNames(engine::LuaState& lua) {
  std::string chunk;
  for (auto [name, path] : kSimpleNames)
    chunk += std::string(name) + " = " + std::string(name) + " or " + std::string(path) + "\n";
  lua.DoString(chunk, "=bindings");
}

// Util's members that live with the host: script calls by name and the memory clean.
void BindScriptCalls(engine::LuaState& lua) {
  using engine::LuaRef;
  // The CallMethod overloads differ in their number of arguments, so a script can pass up to three
  // values after the module and function names. The lambdas return nothing, so the script gets no
  // result back.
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

void BindAll(engine::LuaState& lua) {
  engine::BindEngine(lua);
  BindFoundation(lua);
  BindScriptCalls(lua);
  BindNetwork(lua);
  BindPlatform(lua);
  BindScenes(lua);
  // This comes last because the chunk reads the class tables that the binders above create.
  SetSimpleNames(lua);
}

}  // namespace Brimwick
