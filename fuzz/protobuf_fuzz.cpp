// The scripts' protocol-buffer codec: any bytes of a game frame decode as one of the fixture's messages
// or fail with a Lua error naming the type; what decodes encodes again, to the same bytes through the
// traced encoder, through the codec's own reading the tables directly and through it calling the Lua
// library alone, and decodes again; no decode makes more than its value limit.
// The first byte picks the type; the rest is the message.
#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/lua/lua_error.h"
#include "engine/lua/lua_state.h"
#include "engine/protobuf/pb_direct.h"
#include "engine/protobuf/pb_lua.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr const char* kTypes[] = {"game.LoginReply", "game.Scalars", "game.Node", "game.Hero", "legacy.Old"};

// One state for the run, closed at its end (its codec's memory is held by Lua, freed by the state's close).
// The leak checks cannot see into the state's own memory, which LuaJIT maps itself, so what only the state
// holds would read as lost at the first input whose check runs: the state and its setup are made with the
// checks off.
engine::LuaState& State() {
  static engine::LuaState& state = []() -> engine::LuaState& {
    __lsan::ScopedDisabler unseen;
    static engine::LuaState lua;
    lua.OpenModule("pb", engine::LuaModules::OpenPb);
    std::ifstream in(ZR5_PROTO_FIXTURE, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) zr5::fuzz::Fail("the descriptor fixture cannot be read");
    lua_pushlstring(lua.L(), bytes.data(), bytes.size());
    lua_setglobal(lua.L(), "fixture_bytes");
    // A small value limit, so the fuzzer meets it within its input sizes.
    engine::PbLimits limits;
    limits.maxElements = 20000;
    engine::SetPbLimits(lua.L(), limits);
    engine::SetPbFastEncode(lua.L(), true);
    lua.DoString(R"(
      pb = require 'pb'
      assert(pb.load(fixture_bytes))
      function roundtrip(type, bytes)
        local ok, m = pcall(pb.decode, type, bytes)
        if not ok then
          if not m:find('pb.decode: ' .. type, 1, true) then return 'an error that names no type: ' .. m end
          return 'refused'
        end
        local encoded, again = pcall(pb.encode, type, m)
        if not encoded then return 'decoded but does not encode: ' .. again end
        last_type, last_message, last_bytes = type, m, again
        local decoded, back = pcall(pb.decode, type, again)
        if not decoded then return 'its own encoding does not decode: ' .. back end
        return 'decoded'
      end
      -- The decoded message again, by another encoder.
      function again() return pb.encode(last_type, last_message) == last_bytes end
    )",
                 "=fuzz");
    return lua;
  }();
  return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr5::fuzz::InputScope input(data, size);
  if (size < 1) return 0;
  engine::LuaState& lua = State();
  const char* type = kTypes[data[0] % std::size(kTypes)];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string result;
  try {
    result = lua.GetFunction("roundtrip").Call<std::string>(type, bytes);
  } catch (const engine::LuaError&) {
    zr5::fuzz::Fail("the codec raised outside pcall");
  }
  if (result != "decoded" && result != "refused") {
    std::fprintf(stderr, "%s\n", result.c_str());
    zr5::fuzz::Fail("the codec broke a property");
  }
  if (result == "decoded") {
    // The traced encoder wrote it (when it takes the table); the codec's encoder must give the same bytes,
    // reading the tables directly and through the library's calls.
    engine::SetPbFastEncode(lua.L(), false);
    const bool direct = lua.GetFunction("again").Call<bool>();
    engine::SetPbDirectReads(false);
    const bool checked = lua.GetFunction("again").Call<bool>();
    engine::SetPbDirectReads(true);
    engine::SetPbFastEncode(lua.L(), true);
    if (!direct || !checked) zr5::fuzz::Fail("the encoders gave different bytes");
  }
  // A full collection once garbage passes 32 MiB: left to itself, the collector's pause grows with the
  // run, and one long enough reads as a hang.
  lua.DoString("if collectgarbage('count') > 32768 then collectgarbage() end", "=gc");
  return 0;
}
