#include "engine/lua/lua_modules.h"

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

int OpenPb(lua_State* L) {
  lua_newtable(L);
  return 1;
}

int OpenProtobufC(lua_State* L) {
  lua_newtable(L);
  return 1;
}

}  // namespace engine::LuaModules
