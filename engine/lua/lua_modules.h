#pragma once
// The native modules that the scripts require, for LuaState::OpenModule. The host opens them in its own
// order:
//
//   lua.OpenModule("cjson", engine::LuaModules::OpenCJson);
//   lua.OpenModule("cjson.safe", engine::LuaModules::OpenCJsonSafe);
//   lua.OpenModule("lpeg", engine::LuaModules::OpenLpeg);
//   lua.OpenModule("bit", engine::LuaModules::OpenBit);
//   lua.OpenModule("socket.core", engine::LuaModules::OpenSocketCore);
//
// cjson, cjson.safe, lpeg and socket.core are the Debian builds (lua-cjson, lua-lpeg, lua-socket) linked
// against LuaJIT's symbols; bit is LuaJIT's own. The protocol-buffer codecs "pb" and "protobuf.c" have no
// Debian package: their open functions give empty module tables, so a script that requires them loads, but
// encodes and decodes nothing.

#include <lua.hpp>

namespace engine::LuaModules {

int OpenCJson(lua_State* L);
int OpenCJsonSafe(lua_State* L);
int OpenLpeg(lua_State* L);
int OpenBit(lua_State* L);
int OpenSocketCore(lua_State* L);
int OpenPb(lua_State* L);
int OpenProtobufC(lua_State* L);

}  // namespace engine::LuaModules
