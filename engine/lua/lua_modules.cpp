/*
 * Gives the native modules' open functions a C++ name each, and lets native code read files
 * through the loader of the script state it runs in.
 */
#include "engine/lua/lua_modules.h"

#include "engine/lua/detail/lua_core.h"

// The Debian modules' open functions; lua-cjson's header does not declare the safe variant, which the
// shared library exports.
extern "C" {
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
int luaopen_lpeg(lua_State* L);
int luaopen_socket_core(lua_State* L);
}

namespace engine::LuaModules {

int OpenCJson(lua_State* L) {
  return luaopen_cjson(L);
}
int OpenCJsonSafe(lua_State* L) {
  return luaopen_cjson_safe(L);
}
int OpenLpeg(lua_State* L) {
  return luaopen_lpeg(L);
}
int OpenBit(lua_State* L) {
  return luaopen_bit(L);
}
int OpenSocketCore(lua_State* L) {
  return luaopen_socket_core(L);
}

// The name is checked before any loader sees it, a host's own included.
std::optional<LuaChunk> ReadFile(lua_State* L, std::string_view name) {
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos ||
      !lua_detail::IsPlainRelative(name))
    return std::nullopt;
  lua_detail::Core* core = lua_detail::CoreOf(L);
  if (!core) return std::nullopt;
  // A host's loader replaces the folder search entirely: when it returns none, the search paths
  // are not tried.
  return core->loader ? core->loader(name) : lua_detail::ReadFromFolders(core->searchPaths, name);
}

}  // namespace engine::LuaModules
