#pragma once
// The scripts' two protocol-buffer codecs, for LuaState::OpenModule. The host opens them as
//
//   lua.OpenModule("pb", engine::LuaModules::OpenPb);
//   lua.OpenModule("protobuf.c", engine::LuaModules::OpenProtobufC);
//
// `pb` loads descriptor sets (pb.load, pb.loadfile), encodes and decodes (pb.encode, pb.decode) and
// describes the loaded types (pb.type, pb.fields, pb.clear); `protobuf.c` is the older form (register,
// encode, decode). Both share the one set of types of their script state and the one codec
// (pb_codec.h); docs/protobuf.md lists every function. Their errors are Lua errors naming the type and
// the field; nothing a script passes can crash the state.

#include <lua.hpp>

#include "engine/protobuf/pb_codec.h"

namespace engine {

namespace LuaModules {

int OpenPb(lua_State* L);
int OpenProtobufC(lua_State* L);

}  // namespace LuaModules

// The limits of both codecs in the script state of `L` (PbLimits states the defaults); depths beyond
// PbLimits::kMostDepth are taken as that.
void SetPbLimits(lua_State* L, PbLimits limits);

// Encode first through a Lua encoder made from each type (pb_fast.h) for the JIT compiler to trace, and
// through the codec's encoder only for the tables it does not take. The bytes are the same either way;
// off by default.
void SetPbFastEncode(lua_State* L, bool on);
// How many encodes the traced encoder wrote, for tests and benchmarks.
std::uint64_t PbFastEncodes(lua_State* L);

}  // namespace engine
