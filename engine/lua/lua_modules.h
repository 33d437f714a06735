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
// against LuaJIT's symbols; bit is LuaJIT's own. The protocol-buffer codecs "pb" and "protobuf.c" are a
// library of their own, on libprotobuf (engine/protobuf/pb_lua.h), so only their host links it.

#include <lua.hpp>

#include <optional>
#include <string_view>

#include "engine/lua/lua_loader.h"

namespace engine::LuaModules {

int OpenCJson(lua_State* L);
int OpenCJsonSafe(lua_State* L);
int OpenLpeg(lua_State* L);
int OpenBit(lua_State* L);
int OpenSocketCore(lua_State* L);

// For native modules that read files by name (pb.loadfile): the file through the file loader of the script
// state that `L` belongs to, exactly as a script of that name is read (the loaders add ".lua" to a name
// without it). None when the loader does not have it, and for a name that is empty, absolute or has a
// ".." part, a "\" or a NUL. The loader's exceptions pass through.
std::optional<LuaChunk> ReadFile(lua_State* L, std::string_view name);

}  // namespace engine::LuaModules
