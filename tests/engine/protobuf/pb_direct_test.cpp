// The encoder's direct reading of the tables against its reading through the Lua library's calls: this
// library's tables read as the reader expects; the tables it takes get the same bytes, and the tables it
// leaves (text for numbers, arrays past the array part, bad values) get the same bytes or the same error,
// from the checked reading alone.

#include "engine/protobuf/pb_direct.h"

#include <gtest/gtest.h>

#include <string>

#include "support/lua_eval.h"
#include "support/pb_fixture.h"

namespace engine {
namespace {

using zr5::test::Eval;

// Each case is encoded twice in one Lua state, with the direct reader on and then off, and the two
// answers are compared as text. The reader's switch and its counter are reached without a state,
// so they are not confined to one fixture object the way the Lua globals are.
class PbDirectTest : public ::testing::Test {
 protected:
  // The codecs and the battle script come first because the later cases call pb.encode and
  // battle_report. chain(n) builds from the deepest node outwards: chain(3) gives values 1, 2, 3
  // from the top down, the last one two levels below the top. attempt catches the error, so a
  // refused table yields a string that can be compared like any other.
  void SetUp() override {
    zr5::test::OpenCodecs(lua);
    lua.DoString(zr5::test::kBattleReportScript, "=battle");
    lua.DoString(R"(
      function chain(n) local node = {value = n} for i = n - 1, 1, -1 do node = {child = node, value = i} end return node end
      -- 1, 2, 3 in the array part and 4 in the hash part, in the node of a key that died.
      function tailed()
        local t = {a = 1, b = 2, c = 3, d = 4}
        for i = 1, 3 do t[i] = i end
        t.a, t.b, t.c, t.d = nil, nil, nil, nil
        t[4] = 4
        return t
      end
      -- The encoding as hex, or the error.
      function attempt(type, m)
        local ok, s = pcall(pb.encode, type, m)
        if not ok then return 'error: ' .. s end
        return (s:gsub('.', function(c) return string.format('%02x', c:byte()) end))
      end
    )",
                 "=cases");
  }
  // The switch outlives the fixture, so a test that ended between turning it off and on would
  // otherwise leave the next test without the direct reader.
  void TearDown() override { SetPbDirectReads(true); }

  // Both strings are what attempt returned, hex digits or a text beginning with "error: ". taken
  // is true when the encode counter moved during the first of the two runs.
  struct Both {
    std::string direct;
    std::string checked;
    bool taken = false;
  };
  // The global `subject` encoded as `type` with the reader on, and with it off.
  Both EncodeSubject(const std::string& type) {
    // The type name is pasted between single quotes in Lua code, so it must contain neither a
    // quote nor a backslash.
    const std::string call = "attempt('" + type + "', subject)";
    Both both;
    SetPbDirectReads(true);
    // The counter runs on from case to case, so only the difference across this one call says
    // anything about the subject.
    const std::uint64_t before = PbDirectEncodes();
    both.direct = Eval<std::string>(lua, call);
    both.taken = PbDirectEncodes() != before;
    SetPbDirectReads(false);
    // The same table object is encoded again, not a rebuilt copy, so the order in which its keys
    // are walked cannot make the two results differ.
    both.checked = Eval<std::string>(lua, call);
    SetPbDirectReads(true);
    return both;
  }

  LuaState lua;
};

// Comparing bytes alone could not show this, because both readings give the same ones.
TEST_F(PbDirectTest, TheLibrarysTablesReadAsTheReaderExpects) {
  // Where this fails the encoder still works, through the library's calls, at several times the cost.
  EXPECT_TRUE(PbDirectReads(lua.L()));
}

// The cases sit on both sides of each limit. For i64 the number 2^53 - 1 is taken and 2^60 is
// left; as text, '-9223372036854775808' is taken, while '9223372036854775808' is one past the
// largest signed 64-bit value and is left. chain(100) reaches 99 levels below its top and is
// taken, chain(102) reaches 101 and is left.
TEST_F(PbDirectTest, PlainTablesAreTakenWithTheCheckedBytesAndTheRestAreLeftWhole) {
  // table is Lua source, evaluated afresh for its case, so it may call the helpers from SetUp.
  // Backslashes are doubled for C++: '\\0' arrives in Lua as '\0', a single zero byte.
  struct Case {
    const char* type;
    const char* table;
    bool taken;
  } cases[] = {
      {"game.Item", "{}", true},
      {"game.Scalars",
       "{i32 = -1, u32 = 4294967295, s32 = -2147483648, s64 = -1, f32 = 4294967295, sf32 = -5, sf64 = -6,"
       " fl = 1.5, db = -0.25, b = true, s = 'h\\195\\169llo', by = '\\0\\1\\255', q = 'QUALITY_RARE'}",
       true},
      {"game.Scalars", "{i32 = 0, s = '', b = false, q = 'QUALITY_NONE', fl = 0, ri32 = {}, m64 = {}}", true},
      {"game.Scalars", "{fl = -0.0, db = -0.0}", true},
      {"game.Scalars", "{fl = 1e300, db = 0/0, i64 = 2^53 - 1, u64 = 0}", true},
      {"game.Scalars", "{q = 5, rq = {'QUALITY_COMMON', 5, 'QUALITY_NONE'}}", true},
      {"game.Scalars", "{ri32 = {1, -1, 300, 2147483647}, rs = {'a', '', 'ccc'}, rb = {true, false}}", true},
      {"game.Scalars", "{unpacked = {1, 2, 3, -1}, rdb = {0.5, -1e300}, rby = {'\\0'}}", true},
      {"game.Scalars", "{ms = {[-3] = 'QUALITY_LEGENDARY'}, mb = {[true] = 1}}", true},
      {"game.LoginReply", "{currencies = {gold = 500, gems = 3}, text_id = 17}", true},
      {"game.LoginReply",
       "{code = -3, hero = {name = 'Ayla', level = 42, equips = {{id = 1, name = 'sword'}, {id = 1002}}},"
       " bag = {{}, {count = 2}}}",
       true},
      {"game.BattleReport", "battle_report(481036341394, {kills = 6})", true},
      {"game.Item", "setmetatable({id = 1}, {__index = {name = 'x'}})", true},
      {"game.Node", "chain(100)", true},
      {"game.Scalars", "{i64 = '-9223372036854775808', u64 = '18446744073709551615', s32 = '-7', f64 = '0'}",
       true},
      // Left to the checked reading, which converts or refuses them.
      {"game.Scalars", "{i64 = '9223372036854775808'}", false},
      {"game.Scalars", "{i32 = '3000000000'}", false},
      {"game.Scalars", "{u64 = '-1'}", false},
      {"game.Scalars", "{i64 = '12x'}", false},
      {"game.Scalars", "{i64 = ' 12'}", false},
      {"game.Scalars", "{i64 = ''}", false},
      {"game.Scalars", "{i64 = 2^60}", false},
      {"game.Scalars", "{u64 = 2^53}", false},
      {"game.Scalars", "{i32 = 1.5}", false},
      {"game.Scalars", "{i32 = 2^31}", false},
      {"game.Scalars", "{u32 = -1}", false},
      {"game.Scalars", "{b = 1}", false},
      {"game.Scalars", "{s = 5}", false},
      {"game.Scalars", "{q = 'QUALITY_NOPE'}", false},
      {"game.Scalars", "{ri32 = {1, nil, 3}}", true},  // a hole: the border is the library's
      {"game.Scalars", "{ri32 = (function() local t = {1, 2, 3, 4} t[2] = nil return t end)()}", false},
      {"game.Scalars", "{ri32 = tailed()}", false},
      {"game.Scalars", "{ri32 = 5}", false},
      {"game.Scalars", "{m64 = {'one', 'two'}}", false},
      {"game.Scalars", "{m64 = {five = 'x'}}", false},
      {"game.LoginReply", "{hero = 'Ayla'}", false},
      {"game.BattleReport", "battle_report('481036341394', {kills = 6})", true},
      {"game.Node", "chain(102)", false},
  };
  for (const Case& c : cases) {
    lua.DoString(std::string("subject = ") + c.table, "=subject");
    const Both both = EncodeSubject(c.type);
    // A table that is left goes through the checked reading in both runs and matches trivially, so
    // this line is what proves that the direct reader did the work where it should.
    EXPECT_EQ(both.taken, c.taken) << c.table;
    EXPECT_EQ(both.direct, both.checked) << c.table;
  }
}

// Random tables of every kind of field, most of them plain and some not: whatever the reader takes gets
// the checked reading's bytes, and what it leaves gets the checked reading's bytes or error.
TEST_F(PbDirectTest, RandomTablesGetTheCheckedBytesOrError) {
  // Each of the 29 fields is present one time in four, so a message has about seven. The plain
  // numbers are shared by signed and unsigned fields, so -1 can land in u32 and make the reader
  // leave a table without any odd value. map drops nil and NaN keys, since Lua raises an error
  // when either is used to store. random_scalars is global because later chunks call it.
  lua.DoString(R"(
    math.randomseed(20261230)
    local R = math.random
    local function pick(t) return t[R(1, #t)] end
    -- Mostly plain values, one in twelve odd.
    local function either(plain, odd) return function() return pick(R(12) == 1 and odd or plain) end end
    local number = either({0, 1, -1, 127, 128, 300, 2^31 - 1, -2^31, 2^32 - 1, 2^53 - 1, -2^53 + 1, -0.0},
                          {2^53, 2^64, 1.5, 0/0, '12', '-3', '99999999999999999999', ' 1', 'x', true})
    local float = either({0, -0.0, 1.5, -1e300, 1e300, 1/0, -1/0, 0/0, 3.4028234663852886e+38}, {'1', false})
    local bool = either({true, false}, {1, 'true'})
    local text = either({'', 'a', 'h\195\169llo', ('z'):rep(200)}, {7, {}})
    local qual = either({'QUALITY_NONE', 'QUALITY_RARE', 'QUALITY_LEGENDARY', 0, 2, 5, 9}, {'BAD', 1.5})
    local function array(f)
      local n = R(0, 8)
      if R(20) == 1 then return tailed() end
      local t = {}
      for i = 1, n do t[i] = f() end
      if n > 2 and R(20) == 1 then t[R(1, n)] = nil end
      return t
    end
    local function map(key, value)
      local t = {}
      for i = 1, R(0, 4) do local k = key() if k ~= nil and k == k then t[k] = value() end end
      return t
    end
    local fields = {
      i32 = number, i64 = number, u32 = number, u64 = number, s32 = number, s64 = number, f32 = number,
      f64 = number, sf32 = number, sf64 = number, fl = float, db = float, b = bool, s = text, by = text, q = qual,
      ri32 = function() return array(number) end, rs64 = function() return array(number) end,
      rf32 = function() return array(number) end, rdb = function() return array(float) end,
      rb = function() return array(bool) end, rq = function() return array(qual) end,
      rs = function() return array(text) end, rby = function() return array(text) end,
      m64 = function() return map(either({-5, 2^40, 12}, {1, 2, 'k'}), text) end,
      mb = function() return map(bool, number) end,
      ms = function() return map(either({-3, 0, 7}, {1.5}), qual) end,
      mf = function() return map(either({0, 7, 2^52}, {-1}), text) end,
      unpacked = function() return array(number) end,
    }
    local names = {}
    for name in pairs(fields) do names[#names + 1] = name end
    table.sort(names)  -- the draws in one order, whatever the table's
    function random_scalars()
      local m = {}
      for _, name in ipairs(names) do if R(4) == 1 then m[name] = fields[name]() end end
      return m
    end
  )",
               "=random");
  int taken = 0;
  int left = 0;
  for (int i = 0; i < 3000; ++i) {
    lua.DoString("subject = random_scalars()", "=subject");
    const Both both = EncodeSubject("game.Scalars");
    // This stops at the first difference. With the fixed seed, the same message number leads to
    // the same table on the next run.
    ASSERT_EQ(both.direct, both.checked) << "message " << i;
    (both.taken ? taken : left) += 1;
  }
  // Both roads were met often.
  EXPECT_GT(taken, 200);
  // Each count has to pass 200 of the 3000 messages, one in fifteen, so a change that sends nearly
  // everything down one road fails here even though all the bytes agree.
  EXPECT_GT(left, 200);
}

}  // namespace
}  // namespace engine
