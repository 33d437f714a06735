#pragma once
// The codecs' test fixture (tests/data/protobuf): the descriptor set protoc made at build time, and a script
// state with both codecs open and the fixture loaded.

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "engine/lua/lua_state.h"
#include "engine/protobuf/pb_lua.h"

namespace zr5::test {

// The bytes of the fixture's FileDescriptorSet (every file with its imports).
inline std::string FixtureDescriptorSet() {
  std::ifstream in(ZR5_PROTO_FIXTURE, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the protocol-buffer fixture");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Opens "pb" and "protobuf.c" in `lua` and loads the fixture through pb.load, passed as the global
// `fixture_bytes` (left in place for tests that load it again).
inline void OpenCodecs(engine::LuaState& lua) {
  lua.OpenModule("pb", engine::LuaModules::OpenPb);
  lua.OpenModule("protobuf.c", engine::LuaModules::OpenProtobufC);
  lua_State* L = lua.L();
  const std::string bytes = FixtureDescriptorSet();
  lua_pushlstring(L, bytes.data(), bytes.size());
  lua_setglobal(L, "fixture_bytes");
  lua.DoString("pb = require 'pb'; assert(pb.load(fixture_bytes))", "=fixture");
}

}  // namespace zr5::test
