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

// Defines `range(n, f)` and `battle_report(id, stats)`: a fight report of 16 units and 16 rounds of six
// actions (about 4 KB), with the battle id and the stats table as given.
constexpr const char* kBattleReportScript = R"(
  function range(n, f) local t = {} for i = 1, n do t[i] = f(i) end return t end
  function battle_report(id, stats)
    local b = {battle_id = id, seed = 1592594996, result = 1, map = 'Ashen Gate',
               units = {}, rounds = {}, stats = stats, replay_key = '\154\1\0\127 replay', duration = 87.25}
    for i = 1, 16 do
      b.units[i] = {uid = 99 + i, hero_id = 30000 + i * 17, level = 60 + i, side = i <= 8 and 1 or 2,
                    hp = 150000 + i * 911, max_hp = 180000 + i, attack = 4000 + i, defense = 2500 - i,
                    x = 1.5 * (i % 3), y = -2.25 * i, quality = i % 4 == 0 and 'QUALITY_LEGENDARY' or 2,
                    name = 'Hollow Reaver', skills = range(4, function(k) return 5000 + i * 10 + k end),
                    buffs = range(2, function(k) return {id = 700 + k, stacks = k, turns = 3} end)}
    end
    for r = 1, 16 do
      b.rounds[r] = {index = r, actions = range(6, function(a)
        return {actor = 100 + (r * 6 + a) % 16, skill = 5000 + a * 10,
                targets = range(3, function(t) return 100 + (a + t) % 16 end),
                damage = range(3, function(t) return -(1200 + r * 100 + a * 10 + t) end),
                crit = (r + a) % 3 == 0, added = a % 2 == 0 and {{id = 800 + a, stacks = 1, turns = 2}} or {}}
      end)}
    end
    return b
  end
)";

}  // namespace zr5::test
