// The traced encoder against the codec's encoder: what it takes gives the encoder's bytes, traced or
// interpreted; what it does not take it gives back, and pb.encode then answers as the encoder alone does.

#include "engine/protobuf/pb_fast.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/protobuf/pb_lua.h"
#include "support/lua_eval.h"
#include "support/pb_fixture.h"

namespace engine {
namespace {

using zr5::test::ErrorOf;
using zr5::test::Eval;

// The fixture has two sides: `types` supplies the plans from which encoder source is generated,
// and `lua` runs that source as the global fast beside its own pb.encode. A test can thus call the
// generated function directly, or go through pb.encode with the fast encoder switched on and watch
// the counter to see which encoder answered.
class PbFastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zr5::test::OpenCodecs(lua);
    // Load's result tests false on success. A failure ends the setup, because MakeFast would find
    // no plans to work from.
    ASSERT_FALSE(types.Load(zr5::test::FixtureDescriptorSet()));
    lua.DoString(zr5::test::kBattleReportScript, "=battle");
    // The memmove declaration sits in a pcall so that an error from ffi.cdef does not end the
    // setup. battle takes no arguments, which lets a case name the same report with a short
    // expression.
    lua.DoString(R"(
      ffi = require 'ffi'
      pcall(ffi.cdef, 'void *memmove(void *, const void *, size_t);')
      function chain(n) local node = {value = n} for i = n - 1, 1, -1 do node = {child = node, value = i} end return node end
      function battle() return battle_report(481036341394, {kills = 6, deaths = 0}) end
    )",
                 "=cases");
  }

  // The traced encoder of `type` as the global `fast`.
  void MakeFast(const std::string& type) {
    // A fatal assertion can only be used in a function that returns void, so the result is handed
    // on through the Lua global fast and not as a return value.
    const PbMessagePlan* plan = types.Current()->FindMessage(type);
    ASSERT_NE(plan, nullptr) << type;
    const std::string source = PbFastEncoderSource(*plan);
    ASSERT_FALSE(source.empty()) << type;
    // The source is passed as a string value with its length, so none of its quotes or backslashes
    // need escaping again.
    lua_pushlstring(lua.L(), source.data(), source.size());
    lua_setglobal(lua.L(), "source");
    // The loaded chunk is a factory: it receives the libraries and functions it needs as arguments
    // and returns the encoder, called as fast(table, depth). assert turns a syntax error in the
    // generated source into a Lua error with its message.
    lua.DoString(
        "fast = assert(load(source, '=fast'))(require 'ffi', require 'bit', type, rawget, next, "
        "getmetatable, math.floor)",
        "=make");
  }

  // The traced encoder of `type` as `fast`, the case's table as `m` and its type's name as `t`.
  void UseCase(const char* type, const char* table) {
    MakeFast(type);
    // m and t stay global because the later chunks of a case, each compiled on its own, refer to
    // them by name.
    lua.DoString(std::string("m = ") + table + "; t = '" + type + "'", "=case");
  }

  LuaState lua;
  // These types are separate from the ones pb.encode uses inside `lua`; both describe the same
  // messages, or the bytes could not be compared.
  PbTypes types;
};

// Many cases sit at the edge of what is taken: i64 goes up to 2^53 - 1 but s64 only to 2^52 - 1,
// and 3.4028234663852886e38 is the largest finite 32-bit float. The neighbours just past these
// edges, 2^53, 2^52 and 1e39, are in the cases that are not taken.
TEST_F(PbFastTest, WhatItTakesGivesTheEncodersBytesTracedOrNot) {
  struct Case {
    const char* type;
    const char* table;
  } cases[] = {
      {"game.Scalars", "{}"},
      {"game.Scalars",
       "{i32 = 0, i64 = 0, u32 = 0, u64 = 0, s32 = 0, s64 = 0, f32 = 0, f64 = 0, sf32 = 0, "
       "sf64 = 0, fl = 0, db = 0, b = false, s = '', by = '', q = 0}"},
      {"game.Scalars", "{i32 = -1, i64 = -1, s32 = -1, s64 = -1, sf32 = -1, sf64 = -1, q = -1}"},
      {"game.Scalars",
       "{i32 = 2147483647, i64 = 2^53 - 1, u32 = 4294967295, u64 = 2^53 - 1, s32 = 2147483647, "
       "s64 = 2^52 - 1, f32 = 4294967295, f64 = 2^53 - 1, sf32 = 2147483647, sf64 = 2^53 - 1}"},
      {"game.Scalars",
       "{i32 = -2147483648, i64 = -(2^53 - 1), s32 = -2147483648, s64 = -(2^52 - 1), "
       "sf32 = -2147483648, sf64 = -(2^53 - 1), q = -2147483648}"},
      {"game.Scalars",
       "{i32 = -0.0, u64 = 127, u32 = 128, i64 = 16383, s64 = 2^31, f64 = 2^32, sf64 = -2^32}"},
      {"game.Scalars", "{u64 = 2^35 + 5, i64 = 2^49 + 3, s32 = 1, fl = 1.1, db = 1.1}"},
      {"game.Scalars", "{fl = 0/0, db = 0/0, b = true}"},
      {"game.Scalars", "{fl = 1/0, db = -1/0}"},
      {"game.Scalars", "{fl = -1/0, db = 1/0}"},
      {"game.Scalars", "{fl = -0.0, db = -0.0}"},
      {"game.Scalars", "{fl = 1e-50, db = 5e-324}"},
      {"game.Scalars", "{fl = 3.4028234663852886e38, db = -1.7976931348623157e308}"},
      {"game.Scalars", "{s = string.rep('long text ', 40), by = '\\0\\1\\0\\255\\0'}"},
      {"game.Scalars", "{q = 'QUALITY_RARE'}"},
      {"game.Scalars", "{q = 'QUALITY_NONE', s = 'x'}"},
      {"game.Scalars", "{q = 77}"},
      {"game.Scalars",
       "{ri32 = {0, -1, 2147483647, -2147483648}, rs64 = {0, -1, 1, 2^52 - 1, -(2^52 - 1)}, "
       "rf32 = {0, 4294967295}, rdb = {0/0, -0.0, 1.5}, rb = {true, false}, "
       "rq = {'QUALITY_COMMON', 2, 0}, rs = {'', 'a'}, rby = {'\\0', ''}, unpacked = {1, -1, 0}}"},
      {"game.Scalars", "{ri32 = {}, rs = {}, unpacked = {}}"},
      {"game.Scalars", "{ri32 = range(200, function(i) return i * 1000 - 90000 end)}"},
      {"game.Scalars", "{ri32 = range(20000, function(i) return i end), rs = range(300, tostring)}"},
      {"game.Scalars",
       "{m64 = {[-1] = 'a', [5] = '', [2^40] = 'b'}, mb = {[true] = 0, [false] = -1}, "
       "ms = {[-3] = 'QUALITY_RARE', [4] = 0}, mf = {[7] = '\\0', [0] = ''}}"},
      {"game.Hero",
       "{name = 'Ayla', level = 3, speed = 1.25, exp = 2.5, online = true, quality = 'QUALITY_RARE', "
       "equips = {{id = 1, name = 'x'}, {}, {count = -2}}, skills = {[3] = {id = 1}, [9] = {}}}"},
      {"game.LoginReply",
       "{code = 0, role_id = 9, hero = {name = 'A', skills = {[1] = {quality = 5}}}, "
       "bag = {{id = 1}, {id = 2}}, currencies = {gold = 5, gems = 0}, session = '\\0', "
       "text = 'hi', text_id = 3, vip_level = 0}"},
      {"game.LoginReply",
       "{hero = {name = string.rep('n', 200), equips = range(40, function(i) "
       "return {id = i, name = string.rep('e', i * 5)} end)}}"},
      {"game.LoginRequest",
       "{account = 'a', token = 't', server_id = 1, device_id = -5, "
       "client_flags = {1, 2, 3}, platform = 'PLATFORM_IOS', ignored = 'x', [1] = 2}"},
      {"legacy.Old",
       "{id = 1, name = '', mode = 'MODE_A', plain = {1, 2}, packed = {3, 4}, level = 0, "
       "extra = {x = -5}, blob = '', big = -5}"},
      {"legacy.Old", "{id = 0, extra = {}}"},
      {"game.Node", "chain(100)"},
      {"game.Node", "{value = 1, children = {[1] = {value = 2, children = {[5] = chain(3)}}}}"},
      {"game.BattleReport", "battle()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.table);
    UseCase(c.type, c.table);
    // The expected bytes are made once and 240 calls are held against them, 120 with the compiler
    // on and 120 after jit.off(). A failure says what came back and when, such as "nil at 57 mode
    // 1", so a fault that starts only once the code is traced can be told from one present at the
    // first call.
    lua.DoString("expected = pb.encode(t, m)");
    // Enough calls for the compiler to trace the encoder, then as many interpreted.
    EXPECT_EQ(Eval<std::string>(lua, R"((function()
      for mode = 1, 2 do
        if mode == 2 then jit.off() end
        for i = 1, 120 do
          local s = fast(m, 100)
          if s ~= expected then jit.on() return (s and 'other bytes' or 'nil') .. ' at ' .. i .. ' mode ' .. mode end
        end
      end
      jit.on()
      return 'same'
    end)())"),
              "same");
    SetPbFastEncode(lua.L(), true);
    // Equal bytes do not show who wrote them, since pb.encode falls back on the codec's encoder.
    // The counter must rise by exactly one for the single call below.
    const std::uint64_t before = PbFastEncodes(lua.L());
    EXPECT_TRUE(Eval<bool>(lua, "pb.encode(t, m) == expected"));
    EXPECT_EQ(PbFastEncodes(lua.L()), before + 1);
    // Switched off so that the next case takes its expected bytes from the codec's encoder and not
    // from the one being tested.
    SetPbFastEncode(lua.L(), false);
  }
}

TEST_F(PbFastTest, ScriptsThatReplaceGlobalsLeaveTheEncoderItsOwnFunctions) {
  SetPbFastEncode(lua.L(), true);
  lua.DoString("expected = pb.encode('game.Hero', {name = 'x', equips = {{id = 3}}, skills = {[2] = {}}})");
  // type becomes a string and the other four become nil, so an encoder that looked them up as
  // globals at call time would raise an error at its first call to one of them.
  lua.DoString("type, rawget, next, getmetatable, math.floor = 'type', nil, nil, nil, nil");
  // Read after the first encode, so that only the one made with the replaced globals is counted.
  const std::uint64_t before = PbFastEncodes(lua.L());
  EXPECT_TRUE(Eval<bool>(
      lua, "pb.encode('game.Hero', {name = 'x', equips = {{id = 3}}, skills = {[2] = {}}}) == expected"));
  EXPECT_EQ(PbFastEncodes(lua.L()), before + 1);
  // Interpreted it is slower than the codec's encoder: with the compiler off, the encoder writes.
  lua.DoString("jit.off()");
  EXPECT_TRUE(Eval<bool>(
      lua, "pb.encode('game.Hero', {name = 'x', equips = {{id = 3}}, skills = {[2] = {}}}) == expected"));
  // The bytes are right and the counter has not moved, so the codec's encoder wrote them.
  EXPECT_EQ(PbFastEncodes(lua.L()), before + 1);
  lua.DoString("jit.on()");
}

// Giving a table back must not be visible to a script: pb.encode has to return the same bytes or
// raise the same error as with the fast encoder off. The cases where t contains itself have no
// bottom, so it is the depth limit that ends the walk.
TEST_F(PbFastTest, WhatItDoesNotTakeTheEncoderAnswersAlone) {
  struct Case {
    const char* type;
    const char* table;
  } cases[] = {
      // Taken by the encoder, left to it.
      {"game.Scalars", "{i32 = '5'}"},
      {"game.Scalars", "{i64 = 2^53}"},
      {"game.Scalars", "{i64 = '-9223372036854775808'}"},
      {"game.Scalars", "{u64 = 2^60}"},
      {"game.Scalars", "{s64 = 2^52}"},
      {"game.Scalars", "{sf64 = -2^53}"},
      {"game.Scalars", "{fl = 1e39}"},
      {"game.Scalars", "{fl = -3.5e38}"},
      {"game.Scalars", "{ri32 = setmetatable({1, 2}, {__index = function() return 9 end})}"},
      {"game.Scalars", "{m64 = {['7'] = 'x'}}"},
      // Refused by the encoder.
      {"game.Scalars", "{i32 = 1.5}"},
      {"game.Scalars", "{i32 = 0/0}"},
      {"game.Scalars", "{u32 = -1}"},
      {"game.Scalars", "{i32 = 2^31}"},
      {"game.Scalars", "{fl = '1'}"},
      {"game.Scalars", "{s = 5}"},
      {"game.Scalars", "{b = 1}"},
      {"game.Scalars", "{q = 'NOPE'}"},
      {"game.Scalars", "{q = {}}"},
      {"game.Scalars", "{q = 2^31}"},
      {"game.Scalars", "{ri32 = {1, 'two'}}"},
      {"game.Scalars", "{ri32 = 5}"},
      {"game.Scalars", "{mb = {[1] = 2}}"},
      {"game.Hero", "{equips = {{}, 'x'}}"},
      {"game.Hero", "{skills = {[1] = 5}}"},
      {"game.LoginReply", "{hero = 'Ayla'}"},
      {"game.LoginReply", "{hero = {equips = {{id = 1}, {id = -1}}}}"},
      {"game.Node", "chain(102)"},
      {"game.Node", "(function() local t = {} t.child = t return t end)()"},
      {"game.Node", "(function() local t = {} t.children = {[1] = t} return t end)()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.table);
    UseCase(c.type, c.table);
    // nil is the signal for "not taken"; the function itself raises no error, even for values that
    // the codec's encoder will refuse.
    EXPECT_TRUE(Eval<bool>(lua, "fast(m, 100) == nil"));
    const std::uint64_t before = PbFastEncodes(lua.L());
    const std::string alone = ErrorOf(lua, "r = pb.encode(t, m)");
    // Copied out now, because the second run assigns r again.
    const std::string bytesAlone = alone == "no error" ? Eval<std::string>(lua, "r") : "";
    SetPbFastEncode(lua.L(), true);
    // The chunk has the same text as before, so a position in the error message matches as well.
    EXPECT_EQ(ErrorOf(lua, "r = pb.encode(t, m)"), alone);
    if (alone == "no error") {
      EXPECT_EQ(Eval<std::string>(lua, "r"), bytesAlone);
    }
    // The counter was read before both calls, so this also covers the one made with the fast
    // encoder on: an attempt that is given up is not counted.
    EXPECT_EQ(PbFastEncodes(lua.L()), before);
    SetPbFastEncode(lua.L(), false);
  }
}

TEST_F(PbFastTest, TheDepthLimitAndACallInProgressLeaveTheTableToTheEncoder) {
  MakeFast("game.Node");
  lua.DoString("m = chain(5)");  // four levels below the top
  // The second argument is the number of levels allowed below the top table. chain(5) has four, so
  // 3 is refused and 4 is enough.
  EXPECT_TRUE(Eval<bool>(lua, "fast(m, 3) == nil and fast(m, 4) ~= nil"));
  SetPbFastEncode(lua.L(), true);
  SetPbLimits(lua.L(), PbLimits{3});
  // The path names child four times, once for each level down to the first message past the limit
  // of 3.
  EXPECT_NE(ErrorOf(lua, "pb.encode('game.Node', m)")
                .find("game.Node.child.child.child.child: messages nested deeper than 3 levels"),
            std::string::npos);
  SetPbLimits(lua.L(), PbLimits{4});
  EXPECT_EQ(Eval<std::string>(lua, "pb.encode('game.Node', m)"), Eval<std::string>(lua, "fast(m, 4)"));
  // The default limits have to return before the next part, whose chain(90) goes 89 levels deep.
  SetPbLimits(lua.L(), PbLimits{});

  // A finalizer that encodes while an encode is under way gets the encoder's bytes; the outer call's
  // buffer is untouched.
  lua.DoString(R"(
    inner = nil
    big = chain(90)
    expected = fast(big, 100)
    function encodeInFinalizer() inner = pb.encode('game.Node', chain(5)) end
  )");
  // Each round makes a userdata that nothing refers to and pushes the collector along, so
  // finalizers can run while big is being encoded. The full collection at the end runs those still
  // waiting, so inner is set before it is compared.
  EXPECT_TRUE(Eval<bool>(lua, R"((function()
    local ok = true
    for i = 1, 50 do
      getmetatable(newproxy(true)).__gc = encodeInFinalizer
      collectgarbage('step', 1000)
      local s = pb.encode('game.Node', big)
      ok = ok and s == expected
    end
    collectgarbage()
    return ok and inner == fast(chain(5), 100)
  end)())"));
}

TEST_F(PbFastTest, NamesReachTheSourceOnlyAsEscapedConstantsAndTypeNamesNotAtAll) {
  // Only the escaped names and numbers of the plan reach the source.
  const PbMessagePlan* plan = types.Current()->FindMessage("game.Scalars");
  // The plan is dereferenced on the next line, so a missing one has to end the test here.
  ASSERT_NE(plan, nullptr);
  const std::string source = PbFastEncoderSource(*plan);
  EXPECT_EQ(source.find("game.Scalars"), std::string::npos);
  // The field is read with rawget, which does not consult an __index metamethod.
  EXPECT_NE(source.find("rawget(t, \"i32\")"), std::string::npos);
  // The underscore is byte 95 and is written as \095, so QUALITY_RARE appears as QUALITY\095RARE.
  // Three digits are used, the most Lua reads for one escape, so a digit that follows in a name
  // cannot be taken as part of it.
  EXPECT_NE(source.find("[\"QUALITY\\095RARE\"] = 2"), std::string::npos);
}

}  // namespace
}  // namespace engine
