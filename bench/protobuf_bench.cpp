// The scripts' codec beside the C++ library on the same thirty-field message (game.Profile of the tests'
// fixture: numbers, texts, an enum, a nested message, five repeated messages, ten repeated numbers and a
// three-entry map; 330 bytes encoded), in messages per second.
//
// - Cpp_Serialize / Cpp_Parse: the generated C++ class, serializing into one kept string and parsing into
//   one kept message (the library's best case: no allocation once warm).
// - Lua_Encode / Lua_Decode: pb.encode of one table and pb.decode of the bytes, called from a script loop
//   with the JIT compiler off (as on the device); decode builds fresh tables each time, and the collector's
//   work for them is part of the figure.
// Each Lua iteration runs kCalls calls.

#include <benchmark/benchmark.h>

#include <google/protobuf/util/message_differencer.h>

#include <string>

#include "engine/lua/lua_state.h"
#include "game.pb.h"
#include "support/pb_fixture.h"

namespace {

constexpr int kCalls = 100;

game::Profile MakeProfile() {
  game::Profile p;
  p.set_role_id((std::uint64_t{1} << 40) + 12345);
  p.set_name("Ayla Stormwind");
  p.set_level(87);
  p.set_exp(1234567);
  p.set_gold(9876543);
  p.set_diamond(4321);
  p.set_vip(9);
  p.set_online(true);
  p.set_power_ratio(1.25f);
  p.set_last_login(1700000000.5);
  p.set_quality(game::QUALITY_LEGENDARY);
  p.set_guild("Night Watch");
  p.set_guild_id(77001);
  p.set_server_id(12);
  p.set_create_time(1650000000123);
  p.set_signature("Fortune favours the bold.");
  p.set_avatar(30012);
  p.set_frame(40003);
  p.set_stamina(118);
  p.set_stamina_max(160);
  p.set_rank_delta(-14);
  p.set_flags(0x8000'0101u);
  p.set_muted(false);
  p.set_title("Dragon Slayer");
  p.mutable_weapon()->set_id(501);
  p.mutable_weapon()->set_count(1);
  p.mutable_weapon()->set_quality(game::QUALITY_RARE);
  p.mutable_weapon()->set_name("Frostbite");
  for (int i = 0; i < 5; ++i) {
    game::Item& item = *p.add_bag();
    item.set_id(2000 + i);
    item.set_count(i * 3 + 1);
    item.set_quality(game::QUALITY_COMMON);
    item.set_name("potion");
  }
  for (int i = 0; i < 10; ++i) p.add_hero_ids(100 + i * 7);
  (*p.mutable_counters())["arena"] = 3;
  (*p.mutable_counters())["dungeon"] = 12;
  (*p.mutable_counters())["daily"] = 1;
  p.set_extra(std::string("\x01\x02\x03\x00\xff", 5));
  p.set_arena_rank(1024);
  return p;
}

void PerMessage(benchmark::State& state, int perIteration, std::size_t bytes) {
  state.counters["msgs_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * perIteration, benchmark::Counter::kIsRate);
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_Cpp_Serialize(benchmark::State& state) {
  const game::Profile profile = MakeProfile();
  std::string out;
  for (auto _ : state) {
    profile.SerializeToString(&out);
    benchmark::DoNotOptimize(out.data());
  }
  PerMessage(state, 1, out.size());
}
BENCHMARK(BM_Cpp_Serialize);

void BM_Cpp_Parse(benchmark::State& state) {
  const std::string bytes = MakeProfile().SerializeAsString();
  game::Profile parsed;
  for (auto _ : state) {
    benchmark::DoNotOptimize(parsed.ParseFromString(bytes));
  }
  PerMessage(state, 1, bytes.size());
}
BENCHMARK(BM_Cpp_Parse);

// A state with the codecs, the fixture, the message as `profile` (decoded from the C++ bytes) and the
// bytes as `bytes`; false when the script's encoding does not give the same message back.
bool Prepare(engine::LuaState& lua, const std::string& bytes) {
  zr5::test::OpenCodecs(lua);
  lua.SetJit(false);
  lua_pushlstring(lua.L(), bytes.data(), bytes.size());
  lua_setglobal(lua.L(), "bytes");
  lua.DoString(R"(
    profile = pb.decode('game.Profile', bytes)
    function encode(n) local e, p = pb.encode, profile for i = 1, n do e('game.Profile', p) end end
    function decode(n) local d, b = pb.decode, bytes for i = 1, n do d('game.Profile', b) end end
  )");
  lua.DoString("encoded = pb.encode('game.Profile', profile)");
  lua_getglobal(lua.L(), "encoded");
  std::size_t size = 0;
  const char* encoded = lua_tolstring(lua.L(), -1, &size);
  game::Profile back;
  const bool parsed = back.ParseFromArray(encoded, static_cast<int>(size));
  lua_pop(lua.L(), 1);
  return parsed && google::protobuf::util::MessageDifferencer::Equals(back, MakeProfile());
}

void BM_Lua_Encode(benchmark::State& state) {
  engine::LuaState lua;
  const std::string bytes = MakeProfile().SerializeAsString();
  if (!Prepare(lua, bytes)) {
    state.SkipWithError("the script's encoding differs from the C++ message");
    return;
  }
  engine::LuaFunction encode = lua.GetFunction("encode");
  for (auto _ : state) encode.Call(kCalls);
  PerMessage(state, kCalls, bytes.size());
}
BENCHMARK(BM_Lua_Encode);

void BM_Lua_Decode(benchmark::State& state) {
  engine::LuaState lua;
  const std::string bytes = MakeProfile().SerializeAsString();
  if (!Prepare(lua, bytes)) {
    state.SkipWithError("the script's encoding differs from the C++ message");
    return;
  }
  engine::LuaFunction decode = lua.GetFunction("decode");
  for (auto _ : state) decode.Call(kCalls);
  PerMessage(state, kCalls, bytes.size());
}
BENCHMARK(BM_Lua_Decode);

}  // namespace
