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
//
// The same for a fight's report, game.BattleReport (sixteen units, sixteen rounds of six actions, a map;
// about 4 KB encoded): Cpp_SerializeBattle / Cpp_ParseBattle, Lua_EncodeBattle / Lua_DecodeBattle, and
// Lua_EncodeBattleBesideCpp / Lua_DecodeBattleBesideCpp, which run the script's calls and the C++ class's
// interleaved in one run and print both (lua_us, cpp_us) and their ratio.
//
// The encodes read the tables directly (where that reading is on, each refuses to run unless it took the
// message); the ...Checked variants switch it off, so that the encoder reads through the Lua library's
// calls alone.

#include <benchmark/benchmark.h>

#include <google/protobuf/util/message_differencer.h>

#include <chrono>
#include <memory>
#include <string>

#include "battle.pb.h"
#include "engine/lua/lua_state.h"
#include "engine/protobuf/pb_direct.h"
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

game::BattleReport MakeBattle() {
  game::BattleReport b;
  b.set_battle_id((std::uint64_t{7} << 36) + 4242);
  b.set_seed(0x5eed1234u);
  b.set_result(1);
  b.set_map("Ashen Gate");
  for (int i = 0; i < 16; ++i) {
    game::BattleUnit& u = *b.add_units();
    u.set_uid(100 + i);
    u.set_hero_id(30000 + i * 17);
    u.set_level(60 + i);
    u.set_side(i < 8 ? 1 : 2);
    u.set_hp(150000 + i * 911);
    u.set_max_hp(180000 + i * 1000);
    u.set_attack(4000 + i * 37);
    u.set_defense(2500 + i * 21);
    u.set_x(1.5f * static_cast<float>(i % 3));
    u.set_y(-2.25f * static_cast<float>(i / 3));
    u.set_quality(i % 4 == 0 ? game::QUALITY_LEGENDARY : game::QUALITY_RARE);
    u.set_name(i < 8 ? "Vanguard of the Dawn" : "Hollow Reaver");
    for (int k = 0; k < 4; ++k) u.add_skills(5000 + i * 10 + k);
    for (int k = 0; k < 2; ++k) {
      game::Buff& buff = *u.add_buffs();
      buff.set_id(700 + k);
      buff.set_stacks(k + 1);
      buff.set_turns(3);
    }
  }
  for (int r = 0; r < 16; ++r) {
    game::BattleRound& round = *b.add_rounds();
    round.set_index(r + 1);
    for (int a = 0; a < 6; ++a) {
      game::BattleAction& action = *round.add_actions();
      action.set_actor(100 + (r * 6 + a) % 16);
      action.set_skill(5000 + a * 10);
      for (int t = 0; t < 3; ++t) {
        action.add_targets(100 + (a + t + 8) % 16);
        action.add_damage(-(1200 + r * 100 + a * 10 + t));
      }
      action.set_crit((r + a) % 3 == 0);
      if (a % 2 == 0) {
        game::Buff& buff = *action.add_added();
        buff.set_id(800 + a);
        buff.set_stacks(1);
        buff.set_turns(2);
      }
    }
  }
  (*b.mutable_stats())["damage_dealt"] = 812345;
  (*b.mutable_stats())["healing"] = 64000;
  (*b.mutable_stats())["kills"] = 6;
  b.set_replay_key(std::string("\x9a\x01\x00\x7f replay-0042", 16));
  b.set_duration(87.25);
  return b;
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

// A state with the codecs, the fixture, the message `expected` as the table `message` (decoded from the
// C++ bytes), the bytes as `bytes`, and the loops encode(n) and decode(n); false when the script's
// encoding does not give the same message back.
// With `jit` the JIT compiler stays on; with `traced` pb.encode goes through the traced encoder first.
bool Prepare(engine::LuaState& lua, const google::protobuf::Message& expected, bool jit = false,
             bool traced = false) {
  const std::string bytes = expected.SerializeAsString();
  const std::string& type = expected.GetDescriptor()->full_name();
  zr5::test::OpenCodecs(lua);
  lua.SetJit(jit);
  engine::SetPbFastEncode(lua.L(), traced);
  lua_pushlstring(lua.L(), bytes.data(), bytes.size());
  lua_setglobal(lua.L(), "bytes");
  lua_pushlstring(lua.L(), type.data(), type.size());
  lua_setglobal(lua.L(), "type");
  lua.DoString(R"(
    message = pb.decode(type, bytes)
    function encode(n) local e, t, m = pb.encode, type, message for i = 1, n do e(t, m) end end
    function decode(n) local d, t, b = pb.decode, type, bytes for i = 1, n do d(t, b) end end
  )");
  const std::uint64_t direct = engine::PbDirectEncodes();
  lua.DoString("encoded = pb.encode(type, message)");
  // Unless the traced encoder wrote it, the direct reading did, where it is on.
  const bool road = (traced && jit) || !engine::PbDirectReads(lua.L()) || engine::PbDirectEncodes() > direct;
  lua_getglobal(lua.L(), "encoded");
  std::size_t size = 0;
  const char* encoded = lua_tolstring(lua.L(), -1, &size);
  std::unique_ptr<google::protobuf::Message> back(expected.New());
  const bool parsed = back->ParseFromArray(encoded, static_cast<int>(size));
  const std::string first(encoded, size);
  lua_pop(lua.L(), 1);
  // The traced encoder's bytes are the codec's encoder's, byte for byte.
  engine::SetPbFastEncode(lua.L(), false);
  lua.DoString("encoded = pb.encode(type, message)");
  lua_getglobal(lua.L(), "encoded");
  encoded = lua_tolstring(lua.L(), -1, &size);
  const bool same =
      first == std::string(encoded, size) && (!traced || !jit || engine::PbFastEncodes(lua.L()) == 1);
  lua_pop(lua.L(), 1);
  engine::SetPbFastEncode(lua.L(), traced);
  return road && same && parsed && google::protobuf::util::MessageDifferencer::Equals(*back, expected);
}

void BM_Lua_Encode(benchmark::State& state) {
  engine::LuaState lua;
  const std::string bytes = MakeProfile().SerializeAsString();
  if (!Prepare(lua, MakeProfile())) {
    state.SkipWithError("the script's encoding differs from the C++ message");
    return;
  }
  engine::LuaFunction encode = lua.GetFunction("encode");
  for (auto _ : state) encode.Call(kCalls);
  PerMessage(state, kCalls, bytes.size());
}
BENCHMARK(BM_Lua_Encode);

void LuaEncodeTraced(benchmark::State& state, bool jit) {
  engine::LuaState lua;
  const std::string bytes = MakeProfile().SerializeAsString();
  if (!Prepare(lua, MakeProfile(), jit, true)) {
    state.SkipWithError("the script's encoding differs from the C++ message");
    return;
  }
  engine::LuaFunction encode = lua.GetFunction("encode");
  for (auto _ : state) encode.Call(kCalls);
  PerMessage(state, kCalls, bytes.size());
}
void BM_Lua_EncodeTracedJitOff(benchmark::State& state) {
  LuaEncodeTraced(state, false);
}
BENCHMARK(BM_Lua_EncodeTracedJitOff);
void BM_Lua_EncodeTracedJitOn(benchmark::State& state) {
  LuaEncodeTraced(state, true);
}
BENCHMARK(BM_Lua_EncodeTracedJitOn);

void BM_Lua_Decode(benchmark::State& state) {
  engine::LuaState lua;
  const std::string bytes = MakeProfile().SerializeAsString();
  if (!Prepare(lua, MakeProfile())) {
    state.SkipWithError("the script's encoding differs from the C++ message");
    return;
  }
  engine::LuaFunction decode = lua.GetFunction("decode");
  for (auto _ : state) decode.Call(kCalls);
  PerMessage(state, kCalls, bytes.size());
}
BENCHMARK(BM_Lua_Decode);

void BM_Cpp_SerializeBattle(benchmark::State& state) {
  const game::BattleReport battle = MakeBattle();
  std::string out;
  for (auto _ : state) {
    battle.SerializeToString(&out);
    benchmark::DoNotOptimize(out.data());
  }
  PerMessage(state, 1, out.size());
}
BENCHMARK(BM_Cpp_SerializeBattle);

void BM_Cpp_ParseBattle(benchmark::State& state) {
  const std::string bytes = MakeBattle().SerializeAsString();
  game::BattleReport parsed;
  for (auto _ : state) {
    benchmark::DoNotOptimize(parsed.ParseFromString(bytes));
  }
  PerMessage(state, 1, bytes.size());
}
BENCHMARK(BM_Cpp_ParseBattle);

void LuaBattle(benchmark::State& state, const char* loop) {
  engine::LuaState lua;
  const game::BattleReport battle = MakeBattle();
  if (!Prepare(lua, battle)) {
    state.SkipWithError("the script's encoding differs from the C++ message");
    return;
  }
  engine::LuaFunction run = lua.GetFunction(loop);
  for (auto _ : state) run.Call(kCalls);
  PerMessage(state, kCalls, battle.ByteSizeLong());
}

void BM_Lua_EncodeBattle(benchmark::State& state) {
  LuaBattle(state, "encode");
}
BENCHMARK(BM_Lua_EncodeBattle);

void BM_Lua_DecodeBattle(benchmark::State& state) {
  LuaBattle(state, "decode");
}
BENCHMARK(BM_Lua_DecodeBattle);

// The script's loop of kCalls calls and kCalls of the C++ class's `cpp`, by turns, so that both see the same
// machine. Counters: microseconds per message of both and their ratio.
template <typename Cpp>
void LuaBesideCpp(benchmark::State& state, const char* loop, Cpp cpp, bool jit = false, bool traced = false) {
  engine::LuaState lua;
  if (!Prepare(lua, MakeBattle(), jit, traced)) {
    state.SkipWithError("the script's encoding differs from the C++ message");
    return;
  }
  engine::LuaFunction run = lua.GetFunction(loop);
  using Clock = std::chrono::steady_clock;
  Clock::duration script{}, native{};
  for (auto _ : state) {
    const auto a = Clock::now();
    run.Call(kCalls);
    const auto b = Clock::now();
    for (int i = 0; i < kCalls; ++i) cpp();
    const auto c = Clock::now();
    script += b - a;
    native += c - b;
  }
  const double calls = static_cast<double>(state.iterations()) * kCalls;
  const double luaUs = std::chrono::duration<double, std::micro>(script).count() / calls;
  const double cppUs = std::chrono::duration<double, std::micro>(native).count() / calls;
  state.counters["lua_us"] = luaUs;
  state.counters["cpp_us"] = cppUs;
  state.counters["ratio"] = luaUs / cppUs;
}

void BM_Lua_EncodeBattleBesideCpp(benchmark::State& state) {
  const game::BattleReport battle = MakeBattle();
  std::string out;
  LuaBesideCpp(state, "encode", [&] {
    battle.SerializeToString(&out);
    benchmark::DoNotOptimize(out.data());
  });
}
BENCHMARK(BM_Lua_EncodeBattleBesideCpp);

// The same with the traced encoder in front: the JIT compiler off (as on the device) and on, and the
// codec's encoder alone with the compiler on.
void EncodeBattleBesideCpp(benchmark::State& state, bool jit, bool traced) {
  const game::BattleReport battle = MakeBattle();
  std::string out;
  LuaBesideCpp(
      state, "encode",
      [&] {
        battle.SerializeToString(&out);
        benchmark::DoNotOptimize(out.data());
      },
      jit, traced);
}
void BM_Lua_EncodeBattleBesideCppTracedJitOff(benchmark::State& state) {
  EncodeBattleBesideCpp(state, false, true);
}
BENCHMARK(BM_Lua_EncodeBattleBesideCppTracedJitOff);
void BM_Lua_EncodeBattleBesideCppTracedJitOn(benchmark::State& state) {
  EncodeBattleBesideCpp(state, true, true);
}
BENCHMARK(BM_Lua_EncodeBattleBesideCppTracedJitOn);
void BM_Lua_EncodeBattleBesideCppJitOn(benchmark::State& state) {
  EncodeBattleBesideCpp(state, true, false);
}
BENCHMARK(BM_Lua_EncodeBattleBesideCppJitOn);

// The encoder reading through the Lua library's calls alone, the JIT compiler off.
void BM_Lua_EncodeBattleBesideCppChecked(benchmark::State& state) {
  engine::SetPbDirectReads(false);
  EncodeBattleBesideCpp(state, false, false);
  engine::SetPbDirectReads(true);
}
BENCHMARK(BM_Lua_EncodeBattleBesideCppChecked);

void BM_Lua_EncodeChecked(benchmark::State& state) {
  engine::SetPbDirectReads(false);
  BM_Lua_Encode(state);
  engine::SetPbDirectReads(true);
}
BENCHMARK(BM_Lua_EncodeChecked);

void BM_Lua_DecodeBattleBesideCpp(benchmark::State& state) {
  const std::string bytes = MakeBattle().SerializeAsString();
  game::BattleReport parsed;
  LuaBesideCpp(state, "decode", [&] { benchmark::DoNotOptimize(parsed.ParseFromString(bytes)); });
}
BENCHMARK(BM_Lua_DecodeBattleBesideCpp);

}  // namespace
