// The codec against the C++ library: every kind of value gives the C++ library's bytes and reads back from
// them; decode follows the encoding's rules (unknown fields, packing, merging, oneofs); values that do not
// fit and hostile bytes give Lua errors naming the type and the field; nesting is bounded both ways.

#include "engine/protobuf/pb_codec.h"

#include <gtest/gtest.h>

#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/util/message_differencer.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "common.pb.h"
#include "engine/protobuf/pb_direct.h"
#include "game.pb.h"
#include "legacy.pb.h"
#include "support/lua_eval.h"
#include "support/pb_fixture.h"

namespace engine {
namespace {

using google::protobuf::util::MessageDifferencer;
using zr5::test::ErrorOf;
using zr5::test::Eval;

// Writes the low seven bits first and sets the high bit on each byte but the last. For 300 the
// first byte is 0x2C with the high bit, 0xAC, and the second is 0x02. Zero gives a single zero
// byte, and the largest 64-bit value takes ten.
std::string Varint(std::uint64_t v) {
  std::string out;
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
  return out;
}
// A tag is the field number shifted left by three with the wire type in the low bits. Wire types
// are 0 for a varint, 1 for eight bytes, 2 for a length and its bytes, 3 and 4 for the start and
// end of a group, and 5 for four bytes. Tag(17, 0) is 136, written 88 01. The number is widened
// before the shift so that no high bits are lost.
std::string Tag(std::uint32_t number, int wire) {
  return Varint((std::uint64_t{number} << 3) | static_cast<std::uint64_t>(wire));
}
// Serves strings, nested messages, map entries and packed lists, which share this form. Length(4,
// "") is 22 00: a present but empty value costs two bytes.
std::string Length(std::uint32_t number, const std::string& body) {
  return Tag(number, 2) + Varint(body.size()) + body;
}

// Each test runs twice: encode reading the tables directly where it can, and encode through the Lua
// library's calls alone.
class PbCodecTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The parameter picks the way encode reads its tables. It is set before the codecs are opened
    // in this test's Lua state.
    SetPbDirectReads(GetParam());
    zr5::test::OpenCodecs(lua);
  }
  // The switch is not tied to the Lua state and would outlast the test, so it goes back on for
  // whatever runs next.
  void TearDown() override { SetPbDirectReads(true); }

  // The length is passed along, so zero bytes reach Lua intact; a plain C string would stop at the
  // first one.
  void SetBytes(const char* name, const std::string& bytes) {
    lua_pushlstring(lua.L(), bytes.data(), bytes.size());
    lua_setglobal(lua.L(), name);
  }
  // The table is Lua source pasted into the call, so a test can pass a literal, a function call or
  // the name of a global such as `m`.
  std::string Encode(const std::string& type, const std::string& table) {
    return Eval<std::string>(lua, "pb.encode('" + type + "', " + table + ")");
  }
  // Decodes into the global `m`.
  void Decode(const std::string& type, const std::string& bytes) {
    SetBytes("bytes", bytes);
    // The result stays in a global so that Holds can test it and Encode can be given "m" to write
    // it back.
    lua.DoString("m = pb.decode('" + type + "', bytes)", "=decode");
  }
  // Gives the message of the error raised, or the text "no error" when the bytes decode.
  std::string DecodeError(const std::string& type, const std::string& bytes) {
    SetBytes("bytes", bytes);
    return ErrorOf(lua, "pb.decode('" + type + "', bytes)");
  }
  bool Holds(const std::string& condition) { return Eval<bool>(lua, condition); }

  LuaState lua;
};

TEST_P(PbCodecTest, EveryKindOfValueGivesTheCppBytesAndReadsBackFromThem) {
  using S = game::Scalars;
  // One value told three ways: as a Lua table to encode, as a setter on the C++ message that gives
  // the expected bytes, and as a Lua condition on what decoding those bytes must yield.
  struct Case {
    const char* table;
    std::function<void(S&)> set;
    const char* check;  // on the decoded `m`
  } cases[] = {
      {"i32 = -1", [](S& s) { s.set_i32(-1); }, "m.i32 == -1"},
      {"i32 = 2147483647", [](S& s) { s.set_i32(INT32_MAX); }, "m.i32 == 2147483647"},
      {"i32 = '-2147483648'", [](S& s) { s.set_i32(INT32_MIN); }, "m.i32 == -2147483648"},
      {"i64 = 9007199254740992", [](S& s) { s.set_i64(std::int64_t{1} << 53); }, "m.i64 == 9007199254740992"},
      {"i64 = '9007199254740993'", [](S& s) { s.set_i64((std::int64_t{1} << 53) + 1); },
       "m.i64 == '9007199254740993'"},
      {"i64 = '-9223372036854775808'", [](S& s) { s.set_i64(INT64_MIN); }, "m.i64 == '-9223372036854775808'"},
      {"u32 = 4294967295", [](S& s) { s.set_u32(UINT32_MAX); }, "m.u32 == 4294967295"},
      {"u64 = '18446744073709551615'", [](S& s) { s.set_u64(UINT64_MAX); },
       "m.u64 == '18446744073709551615'"},
      {"u64 = 2^63", [](S& s) { s.set_u64(std::uint64_t{1} << 63); }, "m.u64 == '9223372036854775808'"},
      {"s32 = -2147483648", [](S& s) { s.set_s32(INT32_MIN); }, "m.s32 == -2147483648"},
      {"s32 = -1", [](S& s) { s.set_s32(-1); }, "m.s32 == -1"},
      {"s64 = '-9007199254740993'", [](S& s) { s.set_s64(-(std::int64_t{1} << 53) - 1); },
       "m.s64 == '-9007199254740993'"},
      {"f32 = 4294967295", [](S& s) { s.set_f32(UINT32_MAX); }, "m.f32 == 4294967295"},
      {"f64 = '18446744073709551615'", [](S& s) { s.set_f64(UINT64_MAX); },
       "m.f64 == '18446744073709551615'"},
      {"sf32 = -5", [](S& s) { s.set_sf32(-5); }, "m.sf32 == -5"},
      {"sf64 = -9007199254740992", [](S& s) { s.set_sf64(-(std::int64_t{1} << 53)); },
       "m.sf64 == -9007199254740992"},
      {"fl = 1.5", [](S& s) { s.set_fl(1.5f); }, "m.fl == 1.5"},
      {"fl = 0.1", [](S& s) { s.set_fl(0.1f); }, "m.fl ~= 0.1 and math.abs(m.fl - 0.1) < 1e-8"},
      {"fl = 1e300", [](S& s) { s.set_fl(std::numeric_limits<float>::infinity()); }, "m.fl == math.huge"},
      {"db = -0.0", [](S& s) { s.set_db(-0.0); }, "1 / m.db == -math.huge"},
      {"db = -1e-300", [](S& s) { s.set_db(-1e-300); }, "m.db == -1e-300"},
      {"b = true", [](S& s) { s.set_b(true); }, "m.b == true"},
      {"s = 'h\\195\\169llo'", [](S& s) { s.set_s("h\xc3\xa9llo"); }, "m.s == 'h\\195\\169llo'"},
      {"by = '\\0\\255\\0'", [](S& s) { s.set_by(std::string("\0\xff\0", 3)); }, "m.by == '\\0\\255\\0'"},
      {"q = 'QUALITY_RARE'", [](S& s) { s.set_q(game::QUALITY_RARE); }, "m.q == 'QUALITY_RARE'"},
      {"q = 5", [](S& s) { s.set_q(game::QUALITY_LEGENDARY); }, "m.q == 'QUALITY_LEGENDARY'"},
      {"q = 9", [](S& s) { s.set_q(static_cast<game::Quality>(9)); }, "m.q == 9"},
      {"ri32 = {1, -1, 300}",
       [](S& s) {
         s.add_ri32(1);
         // A negative int32 is sign-extended to 64 bits, so -1 alone takes ten bytes. With one
         // byte for 1 and two for 300, the packed list has a body of 13 bytes.
         s.add_ri32(-1);
         s.add_ri32(300);
       },
       "#m.ri32 == 3 and m.ri32[1] == 1 and m.ri32[2] == -1 and m.ri32[3] == 300"},
      {"rs64 = {'-9223372036854775808', 5}",
       [](S& s) {
         // Each element picks its Lua form by its own size: this one is beyond what a double holds
         // exactly and reads as text, while the 5 beside it reads as a number.
         s.add_rs64(INT64_MIN);
         s.add_rs64(5);
       },
       "m.rs64[1] == '-9223372036854775808' and m.rs64[2] == 5"},
      {"rf32 = {1, 2}",
       [](S& s) {
         s.add_rf32(1);
         s.add_rf32(2);
       },
       "m.rf32[1] == 1 and m.rf32[2] == 2"},
      {"rdb = {0.5, -0.0}",
       [](S& s) {
         s.add_rdb(0.5);
         // Negative zero equals zero in a comparison, so the condition divides by it: only -0.0
         // gives minus infinity.
         s.add_rdb(-0.0);
       },
       "m.rdb[1] == 0.5 and 1 / m.rdb[2] == -math.huge"},
      {"rb = {true, false, true}",
       [](S& s) {
         s.add_rb(true);
         s.add_rb(false);
         s.add_rb(true);
       },
       "m.rb[1] == true and m.rb[2] == false and m.rb[3] == true"},
      {"rq = {'QUALITY_COMMON', 2, 7}",
       [](S& s) {
         s.add_rq(game::QUALITY_COMMON);
         s.add_rq(game::QUALITY_RARE);
         // The enum has no name for 7. The number travels as it is and reads back as a number,
         // while the 2 before it comes back as a name.
         s.add_rq(static_cast<game::Quality>(7));
       },
       "m.rq[1] == 'QUALITY_COMMON' and m.rq[2] == 'QUALITY_RARE' and m.rq[3] == 7"},
      {"rs = {'', 'a'}",
       [](S& s) {
         // An empty string in a list is still written, as dropping it would shift the elements
         // after it; only a lone field without presence is left out when empty.
         s.add_rs("");
         s.add_rs("a");
       },
       "#m.rs == 2 and m.rs[1] == '' and m.rs[2] == 'a'"},
      {"rby = {'\\0'}", [](S& s) { s.add_rby(std::string(1, '\0')); }, "m.rby[1] == '\\0'"},
      {"unpacked = {1, 2}",
       [](S& s) {
         // Here each element carries a tag of its own, unlike the packed number lists above.
         s.add_unpacked(1);
         s.add_unpacked(2);
       },
       "#m.unpacked == 2 and m.unpacked[2] == 2"},
      {"m64 = {['-9007199254740993'] = 'x'}",
       [](S& s) { (*s.mutable_m64())[-(std::int64_t{1} << 53) - 1] = "x"; },
       "m.m64['-9007199254740993'] == 'x'"},
      {"m64 = {[12] = ''}", [](S& s) { (*s.mutable_m64())[12] = ""; }, "m.m64[12] == ''"},
      {"mb = {[true] = 0}", [](S& s) { (*s.mutable_mb())[true] = 0; }, "m.mb[true] == 0"},
      {"ms = {[-3] = 'QUALITY_RARE'}", [](S& s) { (*s.mutable_ms())[-3] = game::QUALITY_RARE; },
       "m.ms[-3] == 'QUALITY_RARE'"},
      {"mf = {[7] = '\\1'}", [](S& s) { (*s.mutable_mf())[7] = "\1"; }, "m.mf[7] == '\\1'"},
      // Zero values of fields without presence are left out, and read back as zero values.
      {"i32 = 0, s = '', b = false, q = 'QUALITY_NONE', by = '', fl = 0, ri32 = {}", [](S&) {},
       "m.i32 == 0 and m.s == '' and m.b == false and m.q == 'QUALITY_NONE' and m.by == '' and m.fl == 0 "
       "and next(m.ri32) == nil and next(m.m64) == nil and m.u64 == 0"},
  };
  for (const Case& c : cases) {
    S expected;
    c.set(expected);
    const std::string cpp = expected.SerializeAsString();
    // The bytes can be compared directly even for maps, since each map in these cases has a single
    // entry and so only one possible order.
    EXPECT_EQ(Encode("game.Scalars", std::string("{") + c.table + "}"), cpp) << c.table;
    // Decoding starts from the C++ library's bytes and not from those just encoded, so a mistake
    // shared by both Lua directions cannot cancel itself out.
    Decode("game.Scalars", cpp);
    EXPECT_TRUE(Holds(c.check)) << c.table;
    // Then the decoded table is encoded again. It also holds the zero values that decode filled
    // in, and these must not turn into extra content in the message.
    S back;
    ASSERT_TRUE(back.ParseFromString(Encode("game.Scalars", "m"))) << c.table;
    EXPECT_TRUE(MessageDifferencer::Equals(back, expected)) << c.table << "\n" << back.DebugString();
  }
}

// A reply with nested messages, lists, maps, a oneof and an optional number. It serves as the
// reference for the full round trip and as the valid input that the mutation test damages.
game::LoginReply FullReply() {
  game::LoginReply reply;
  reply.set_code(-3);
  // 2^60 + 1 is past 2^53, so a Lua number could not hold it exactly and decode gives it as text.
  reply.set_role_id((std::uint64_t{1} << 60) + 1);
  game::Hero& hero = *reply.mutable_hero();
  hero.set_name("Ayla");
  hero.set_level(42);
  hero.set_speed(2.5f);
  hero.set_exp(1e10);
  hero.set_online(true);
  hero.set_quality(game::QUALITY_LEGENDARY);
  game::Item& sword = *hero.add_equips();
  sword.set_id(1001);
  sword.set_count(1);
  sword.set_name("sword");
  // Only the id is set, so the checks can see the zero values that decode fills in for the other
  // fields.
  hero.add_equips()->set_id(1002);
  (*hero.mutable_skills())[7].set_name("fire");
  (*hero.mutable_skills())[8];  // an empty value
  // The first item's count is 0 and is not written, which makes its body empty; it must still take
  // its place in the list.
  for (int i = 0; i < 3; ++i) reply.add_bag()->set_count(i);
  (*reply.mutable_currencies())["gold"] = 500;
  (*reply.mutable_currencies())["gem"] = 0;
  reply.set_session(std::string("\0s\xfe", 3));
  reply.set_text_id(17);
  reply.set_vip_level(0);  // present, though zero
  return reply;
}

TEST_P(PbCodecTest, AFullMessageReadsAsTablesAndEncodesBackToTheSameMessage) {
  const game::LoginReply reply = FullReply();
  Decode("game.LoginReply", reply.SerializeAsString());
  const char* checks[] = {
      "m.code == -3",
      "m.role_id == '1152921504606846977'",
      "m.hero.name == 'Ayla' and m.hero.level == 42 and m.hero.speed == 2.5 and m.hero.exp == 1e10",
      "m.hero.online == true and m.hero.quality == 'QUALITY_LEGENDARY'",
      "#m.hero.equips == 2 and m.hero.equips[1].name == 'sword' and m.hero.equips[2].id == 1002",
      "m.hero.equips[2].name == '' and m.hero.equips[2].quality == 'QUALITY_NONE'",
      "m.hero.skills[7].name == 'fire' and m.hero.skills[8].id == 0 and m.hero.skills[9] == nil",
      "#m.bag == 3 and m.bag[3].count == 2",
      "m.currencies.gold == 500 and m.currencies.gem == 0",
      "m.session == '\\0s\\254'",
      "m.text_id == 17 and m.text == nil",
      "m.vip_level == 0",
  };
  for (const char* check : checks) EXPECT_TRUE(Holds(check)) << check;

  game::LoginReply back;
  ASSERT_TRUE(back.ParseFromString(Encode("game.LoginReply", "m")));
  // The messages are compared, not their bytes: the maps hold two entries each, and Lua visits
  // table keys in no fixed order.
  EXPECT_TRUE(MessageDifferencer::Equals(back, reply)) << back.DebugString();

  // Absent fields with presence read nil: the hero, the oneof, the optional number.
  Decode("game.LoginReply", "");
  // Fields with presence can tell "not sent" from zero and read nil, while the others read their
  // zero value and lists and maps read as empty tables.
  EXPECT_TRUE(Holds("m.hero == nil and m.text == nil and m.text_id == nil and m.vip_level == nil"));
  EXPECT_TRUE(Holds("m.code == 0 and m.session == '' and next(m.bag) == nil and next(m.currencies) == nil"));
}

TEST_P(PbCodecTest, MapsOfManyEntriesReachTheCppLibraryWhole) {
  // The empty key and the key of one zero byte must remain two entries, and an entry whose value
  // is zero or an empty message must not be dropped.
  const std::string bytes = Encode("game.LoginReply",
                                   "{currencies = {gold = 1, gem = 2, [''] = 0, ['\\0'] = -1},"
                                   " hero = {skills = {[1] = {}, [4294967295] = {name = 'max'}}}}");
  game::LoginReply reply;
  ASSERT_TRUE(reply.ParseFromString(bytes));
  EXPECT_EQ(reply.currencies().size(), 4u);
  // Entries are looked up by key, since the order in which they were written is not fixed.
  EXPECT_EQ(reply.currencies().at("gem"), 2);
  EXPECT_EQ(reply.currencies().at(""), 0);
  EXPECT_EQ(reply.currencies().at(std::string(1, '\0')), -1);
  EXPECT_EQ(reply.hero().skills().size(), 2u);
  EXPECT_EQ(reply.hero().skills().at(UINT32_MAX).name(), "max");
}

// The bytes that an earlier, plainer encoder gave for a table of messages: every kind and packing, zero
// values left out, batches of fields and elements, nesting with one-, two- and three-byte lengths, maps,
// groups. Short encodings are shown whole (hex), longer ones by length and FNV-1a digest.
TEST_P(PbCodecTest, EncodeGivesTheBytesTheEarlierEncoderGave) {
  lua.DoString(zr5::test::kBattleReportScript, "=battle");
  // The digest uses LuaJIT's 64-bit unsigned numbers, because an ordinary Lua number would lose
  // the low bits of the product. Each byte is xored in before the multiplication, and the product
  // wraps at 64 bits. chain(n) builds n nested nodes from the innermost outwards and gives all but
  // the last a one-entry map.
  lua.DoString(R"(
    function fnv(s)
      local h, p = 0xcbf29ce484222325ULL, 0x100000001b3ULL
      for i = 1, #s do h = bit.bxor(h, s:byte(i)) * p end
      return bit.tohex(h)
    end
    function shown(s)
      if #s <= 48 then return (s:gsub('.', function(c) return string.format('%02x', c:byte()) end)) end
      return #s .. ' bytes ' .. fnv(s)
    end
    function battle() return battle_report('481036341394', {kills = 6}) end
    function chain(n) local node = {value = n} for i = n - 1, 1, -1 do node = {child = node, value = i, children = {[i] = {value = -i}}} end return node end
  )",
               "=cases");
  struct Case {
    const char* type;
    const char* table;
    // Plain hex up to 48 bytes, else the length and the digest. The length can be checked by hand:
    // the 20000-byte name takes 20004 bytes with its tag and three-byte length, its item 20008,
    // and the hero with a 300-byte name 306, together 20314.
    const char* bytes;
  } cases[] = {
      {"game.Scalars",
       "{i32 = -1, i64 = '-9223372036854775808', u32 = 4294967295, u64 = '18446744073709551615', s32 = "
       "-2147483648,"
       " s64 = -1, f32 = 4294967295, f64 = '18446744073709551615', sf32 = -5, sf64 = -6, fl = 1.5, db = "
       "-0.25,"
       " b = true, s = 'h\\195\\169llo', by = '\\0\\1\\255', q = 'QUALITY_RARE'}",
       "107 bytes 1c97d6a786c759ec"},
      {"game.Scalars",
       "{ri32 = {1, -1, 300, 2147483647}, rs64 = {-1, 1, '-9223372036854775808'}, rf32 = {1, 2, 3},"
       " rdb = {0.5, -1e300}, rb = {true, false, true}, rq = {'QUALITY_COMMON', 5, 'QUALITY_NONE'},"
       " rs = {'a', '', 'ccc'}, rby = {'\\0'}, unpacked = {1, 2, 3, -1}}",
       "120 bytes 6b6a43428856ca62"},
      {"game.Scalars",
       "{m64 = {[5] = 'five'}, mb = {[true] = 1}, ms = {[-3] = 'QUALITY_LEGENDARY'}, mf = {[7] = '\\7'}}",
       "ca01080805120466697665d2010408011001da010408051005e2010c090700000000000000120107"},
      {"game.Scalars", "{i32 = 0, s = '', b = false, q = 'QUALITY_NONE', fl = 0, ri32 = {}, m64 = {}}", ""},
      {"game.Scalars",
       "{ri32 = range(40, function(i) return i * i - 500 end), unpacked = range(40, function(i) return -i "
       "end),"
       " rs = range(20, function(i) return ('x'):rep(i) end), rb = range(33, function(i) return i % 2 == 0 "
       "end)}",
       "1043 bytes 357f5de8ae85dd58"},
      {"game.LoginReply",
       "{code = -3, role_id = '1152921504606846977', hero = {name = 'Ayla', level = 42, speed = 2.5, exp = "
       "1e10,"
       " online = true, quality = 5, equips = {{id = 1, name = 'sword'}, {id = 1002}}, skills = {[7] = {name "
       "= 'fire'}}},"
       " bag = {{}, {count = 2}, {id = 3}}, currencies = {gold = 500}, session = '\\0s\\254', text_id = 17, "
       "vip_level = 0}",
       "107 bytes d6dc00e19aa0ccd3"},
      {"game.LoginReply", "{text = 'hi', vip_level = 0}", "3a0268694800"},
      {"game.LoginReply", "{hero = {name = ('n'):rep(300)}, bag = {{name = ('b'):rep(20000)}}}",
       "20314 bytes 55be7a5d51655240"},
      {"game.Node", "chain(40)", "854 bytes d73ae14a4ad29ff3"},
      {"game.BattleReport", "battle()", "3827 bytes 3930c6d01e28284f"},
      {"legacy.Old",
       "{id = 0, name = 'none', mode = 'MODE_A', plain = {1, 2}, packed = {3, 4}, extra = {x = 9}, blob = '',"
       " big = '-9007199254740993'}",
       "080012046e6f6e651801200120022a0203043b40093c4a0050ffffffffffffffefff01"},
  };
  // The reply with the text 'hi' gives 3a 02 68 69 for field 7 and 48 00 for field 9: a zero is
  // written when the field has presence. The maps spelled out in the table have one entry each, as
  // a changing order of entries would change the digest.
  for (const Case& c : cases)
    EXPECT_EQ(Eval<std::string>(lua, std::string("shown(pb.encode('") + c.type + "', " + c.table + "))"),
              c.bytes)
        << c.type << " " << c.table;
}

// More message types than one encode keeps the names of, each met many times in the call, with more names
// in all than it keeps on the stack: every message reads back whole (a name taken from another type's
// names would lose its value), and the bytes are those the C++ library writes for the same message.
TEST_P(PbCodecTest, ManyTypesMetManyTimesInOneCallEncodeWhole) {
  namespace gpb = google::protobuf;
  using F = gpb::FieldDescriptorProto;
  // T0 holds T1, T1 holds T2 and so on to T11. Eleven types have seven fields and the last has
  // six, which makes 83 field names.
  constexpr int kTypes = 12;
  // The schema is built once in C++ and used on both sides: serialized for pb.load in Lua, and
  // directly for the C++ library's dynamic messages.
  gpb::FileDescriptorSet set;
  gpb::FileDescriptorProto& file = *set.add_file();
  file.set_name("chain.proto");
  file.set_package("chain");
  file.set_syntax("proto3");
  for (int i = 0; i < kTypes; ++i) {
    gpb::DescriptorProto& m = *file.add_message_type();
    m.set_name("T" + std::to_string(i));
    for (int k = 1; k <= 6; ++k) {
      F& f = *m.add_field();
      // Field numbers repeat from type to type but the names differ, such as t3_2 in T3 and t4_2
      // in T4. Looking up a name of the wrong type would find nothing in the table, and the value
      // would be lost.
      f.set_name("t" + std::to_string(i) + "_" + std::to_string(k));
      f.set_number(k);
      f.set_label(F::LABEL_OPTIONAL);
      f.set_type(k == 6 ? F::TYPE_STRING : F::TYPE_SINT32);
    }
    if (i + 1 == kTypes) continue;
    F& next = *m.add_field();
    next.set_name("next");
    next.set_number(7);
    next.set_label(F::LABEL_REPEATED);
    next.set_type(F::TYPE_MESSAGE);
    // The leading dot marks a full name, so it is not searched for relative to the enclosing
    // message.
    next.set_type_name(".chain.T" + std::to_string(i + 1));
  }
  SetBytes("set", set.SerializeAsString());
  // The first three levels have two children each and the later ones a single child, so there are
  // 1, 2 and 4 messages of the first types and 8 of each of the other nine, 79 in all. The numbers
  // are i * 10 - k with k from 1 to 5 and so never zero, which means that no field is left out.
  // same() compares in both directions to catch lost keys as well as added ones.
  lua.DoString(R"(
    assert(pb.load(set))
    function make(i)
      local t = {}
      for k = 1, 5 do t['t' .. i .. '_' .. k] = i * 10 - k end
      t['t' .. i .. '_6'] = 'type ' .. i
      if i < 11 then t.next = i < 3 and {make(i + 1), make(i + 1)} or {make(i + 1)} end
      return t
    end
    function same(a, b)
      if type(a) ~= 'table' or type(b) ~= 'table' then return a == b end
      for k, v in pairs(a) do if not same(v, b[k]) then return false end end
      for k in pairs(b) do if a[k] == nil then return false end end
      return true
    end
    message = make(0)
    encoded = pb.encode('chain.T0', message)
  )",
               "=chain");
  EXPECT_TRUE(Holds("same(message, pb.decode('chain.T0', encoded))"));

  // The pool must outlive the factory, and the factory the message made from its prototype.
  // Declared in this order, they are destroyed in the reverse one.
  gpb::DescriptorPool pool;
  const gpb::FileDescriptor* built = pool.BuildFile(file);
  ASSERT_NE(built, nullptr);
  gpb::DynamicMessageFactory factory(&pool);
  std::unique_ptr<gpb::Message> parsed(factory.GetPrototype(built->message_type(0))->New());
  const std::string encoded = Eval<std::string>(lua, "encoded");
  ASSERT_TRUE(parsed->ParseFromString(encoded));
  // The C++ library writes known fields in the order of their numbers with the shortest lengths,
  // so equal bytes show that encode does the same, whatever order the Lua table has.
  EXPECT_EQ(parsed->SerializeAsString(), encoded);
  EXPECT_EQ(parsed->ByteSizeLong(), encoded.size());
}

TEST_P(PbCodecTest, OlderMessagesKeepPresenceGroupsAndClosedEnums) {
  legacy::Old old;
  // In this older syntax an optional field has presence, so an id of 0 that was set is written,
  // where a newer field without presence would be left out.
  old.set_id(0);
  old.set_mode(legacy::MODE_A);
  old.add_plain(1);
  old.add_plain(2);
  old.add_packed(3);
  old.add_packed(4);
  // A group is closed by an end tag instead of being preceded by its length.
  old.mutable_extra()->set_x(9);
  old.set_big(-5);
  EXPECT_EQ(Encode("legacy.Old",
                   "{id = 0, mode = 'MODE_A', plain = {1, 2}, packed = {3, 4}, extra = {x = 9}, big = -5}"),
            old.SerializeAsString());
  Decode("legacy.Old", old.SerializeAsString());
  EXPECT_TRUE(Holds("m.id == 0 and m.mode == 'MODE_A' and m.extra.x == 9 and m.big == -5"));
  // Absent optional fields read nil, whatever their declared default.
  EXPECT_TRUE(Holds("m.name == nil and m.level == nil and m.blob == nil"));
  // A number the closed enum lacks reads as the number.
  Decode("legacy.Old", Tag(3, 0) + Varint(9));
  EXPECT_TRUE(Holds("m.mode == 9"));
}

TEST_P(PbCodecTest, DecodeSkipsUnknownFieldsReadsBothPackingsMergesAndKeepsTheLastOfAOneof) {
  // Item with unknown fields of every wire type, a nested group among them, around its id.
  const std::string unknown = Tag(100, 0) + Varint(1) + Tag(101, 1) + std::string(8, '\x7f') +
                              Length(102, "abc") + Tag(103, 5) + std::string(4, '\1') + Tag(104, 3) +
                              Tag(1, 0) + Varint(5) + Tag(2, 3) + Tag(2, 4) + Tag(104, 4);
  // The unknown fields come both before and after the id, so skipping must stop at exactly the
  // right byte each time. The unknown group holds a field 1 with value 5, which must not be taken
  // for the item's own id.
  Decode("game.Item", unknown + Tag(1, 0) + Varint(7) + unknown);
  EXPECT_TRUE(Holds("m.id == 7 and m.count == 0 and m.name == ''"));
  // Exactly the item's four fields are there: id, count, name and quality. Unknown fields add no
  // keys.
  EXPECT_TRUE(Holds("(function() local n = 0 for _ in pairs(m) do n = n + 1 end return n end)() == 4"));

  // A packed field sent unpacked, an unpacked one sent packed, and more values after: all appended.
  Decode("game.Scalars", Tag(17, 0) + Varint(5) + Length(17, Varint(6) + Varint(7)) + Tag(17, 0) + Varint(8) +
                             Length(29, Varint(1) + Varint(2)) + Tag(29, 0) + Varint(3));
  // Field 17 arrives as 5 alone, then 6 and 7 packed, then 8 alone. Each piece adds to the same
  // list instead of starting it anew.
  EXPECT_TRUE(Holds("table.concat(m.ri32, ',') == '5,6,7,8' and table.concat(m.unpacked, ',') == '1,2,3'"));

  // A message field that comes twice merges; a scalar that comes twice keeps the last.
  game::Hero first;
  first.set_name("a");
  first.set_level(1);
  first.add_equips()->set_id(1);
  game::Hero second;
  second.set_level(2);
  second.add_equips()->set_id(2);
  // The first hero has the name "a", level 1 and one item, the second only level 2 and another
  // item. Merged, the name stays, the level becomes 2 and the items are joined.
  const std::string twice = Length(3, first.SerializeAsString()) + Length(3, second.SerializeAsString()) +
                            Tag(1, 0) + Varint(4) + Tag(1, 0) + Varint(5);
  game::LoginReply cpp;
  ASSERT_TRUE(cpp.ParseFromString(twice));
  Decode("game.LoginReply", twice);
  EXPECT_TRUE(Holds("m.hero.name == 'a' and m.hero.level == 2 and #m.hero.equips == 2 and m.code == 5"));
  EXPECT_EQ(cpp.hero().name(), "a");
  EXPECT_EQ(cpp.hero().equips_size(), 2);

  // The oneof holds whichever of its fields came last.
  Decode("game.LoginReply", Length(7, "hi") + Tag(8, 0) + Varint(3));
  // A later field of the oneof must also remove the earlier one from the table, or a script would
  // see two values set.
  EXPECT_TRUE(Holds("m.text == nil and m.text_id == 3"));
  Decode("game.LoginReply", Tag(8, 0) + Varint(3) + Length(7, "hi"));
  EXPECT_TRUE(Holds("m.text == 'hi' and m.text_id == nil"));

  // A map key that comes twice keeps the last value; an entry without key or value has their zero values.
  Decode("game.LoginReply", Length(5, Length(1, "g") + Tag(2, 0) + Varint(1)) +
                                Length(5, Length(1, "g") + Tag(2, 0) + Varint(2)) +
                                Length(5, Tag(2, 0) + Varint(9)) + Length(5, ""));
  // The third entry has only the value 9 and so goes under the empty key; the fourth is entirely
  // empty and replaces that 9 with 0.
  EXPECT_TRUE(Holds("m.currencies.g == 2 and m.currencies[''] == 0"));
}

TEST_P(PbCodecTest, EncodeReadsFieldsRawAndIgnoresKeysThatNameNoField) {
  // The id is reachable only through the metatable. Fields are read raw, so it counts as absent
  // and the message is empty.
  EXPECT_EQ(Encode("game.Item", "setmetatable({}, {__index = {id = 5}})"), "");
  // Keys that name no field, numbers and booleans among them, are passed over without an error.
  EXPECT_EQ(Encode("game.Item", "{id = 1, bogus = 2, [3] = 4, [true] = 'x'}"), Tag(1, 0) + Varint(1));
  // The oneof's fields are written as set; the receiver keeps the last, as it always does.
  game::LoginReply reply;
  ASSERT_TRUE(reply.ParseFromString(Encode("game.LoginReply", "{text = 'a', text_id = 2}")));
  EXPECT_EQ(reply.text_id(), 2);
}

TEST_P(PbCodecTest, ValuesThatDoNotFitTheirFieldRaiseErrorsNamingTypeAndField) {
  // The expected text holds the whole path to the bad value, with list indices and map keys in
  // brackets, as in game.LoginReply.hero.skills[2].quality.
  struct Case {
    const char* code;
    const char* error;
  } cases[] = {
      {"pb.encode('game.Hero', {level = 'x'})",
       "game.Hero.level: integer expected for int32, got the text \"x\""},
      {"pb.encode('game.Hero', {level = 1.5})", "game.Hero.level: whole number expected for int32, got 1.5"},
      {"pb.encode('game.Hero', {level = 0/0})", "game.Hero.level: whole number expected for int32, got nan"},
      {"pb.encode('game.Hero', {level = math.huge})",
       "game.Hero.level: whole number expected for int32, got inf"},
      {"pb.encode('game.Hero', {level = 2^31})", "game.Hero.level: 2147483648 is out of the range of int32"},
      {"pb.encode('game.Hero', {level = true})", "game.Hero.level: integer expected for int32, got boolean"},
      {"pb.encode('game.Scalars', {u64 = -1})", "game.Scalars.u64: -1 is out of the range of uint64"},
      {"pb.encode('game.Scalars', {u64 = 2^64})",
       "game.Scalars.u64: 1.8446744073709552e+19 is out of the range of uint64"},
      {"pb.encode('game.Scalars', {i64 = '9223372036854775808'})",
       "game.Scalars.i64: 9223372036854775808 is out of the range of int64"},
      {"pb.encode('game.Scalars', {i64 = ' 5'})",
       "game.Scalars.i64: integer expected for int64, got the text \" 5\""},
      {"pb.encode('game.Scalars', {u32 = '-1'})",
       "game.Scalars.u32: integer expected for uint32, got the text \"-1\""},
      {"pb.encode('game.Scalars', {fl = '1'})", "game.Scalars.fl: number expected, got string"},
      {"pb.encode('game.Hero', {name = 5})", "game.Hero.name: string expected, got number"},
      {"pb.encode('game.Hero', {online = 1})", "game.Hero.online: boolean expected, got number"},
      {"pb.encode('game.Hero', {quality = 'NOPE'})",
       "game.Hero.quality: \"NOPE\" is no value of the enum game.Quality"},
      {"pb.encode('game.Hero', {quality = {}})",
       "game.Hero.quality: enum value name or number expected, got table"},
      {"pb.encode('game.Hero', {equips = 5})", "game.Hero.equips: table (an array) expected, got number"},
      {"pb.encode('game.Hero', {equips = {{id = -1}}})",
       "game.Hero.equips[1].id: -1 is out of the range of uint32"},
      {"pb.encode('game.Hero', {equips = {{}, 'x'}})", "game.Hero.equips[2]: table expected, got string"},
      {"pb.encode('game.Scalars', {ri32 = {1, 'two'}})",
       "game.Scalars.ri32[2]: integer expected for int32, got the text \"two\""},
      {"pb.encode('game.Hero', {skills = {[1] = 5}})", "game.Hero.skills[1]: table expected, got number"},
      {"pb.encode('game.Hero', {skills = {x = {}}})",
       "game.Hero.skills[\"x\"]: integer expected for uint32, got the text \"x\""},
      {"pb.encode('game.LoginReply', {hero = {skills = {[2] = {quality = 'X'}}}})",
       "game.LoginReply.hero.skills[2].quality: \"X\" is no value of the enum game.Quality"},
      {"pb.encode('game.LoginReply', {currencies = {[1] = 1}})",
       "game.LoginReply.currencies[1]: string expected, got number"},
      {"pb.encode('game.Hero', {skills = 'x'})", "game.Hero.skills: table expected, got string"},
      {"pb.encode('game.LoginReply', {hero = 'Ayla'})", "game.LoginReply.hero: table expected, got string"},
      {"pb.encode('game.Nope', {})", "pb.encode: unknown message type \"game.Nope\""},
      {"pb.encode('game.Quality', {})", "pb.encode: unknown message type \"game.Quality\""},
      {"protobuf.c.encode('game.Hero', {level = 'x'})",
       "protobuf.c.encode: game.Hero.level: integer expected"},
  };
  // The last case calls the older module through this global, which must exist before the loop
  // starts.
  lua.DoString("protobuf = { c = require 'protobuf.c' }");
  for (const Case& c : cases) {
    const std::string error = ErrorOf(lua, c.code);
    // The message begins with the chunk and line of the script that made the call, so a script's
    // author is led to the right place.
    EXPECT_EQ(error.rfind("test:1: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.code << "\n  gave " << error;
  }
  // A wrong argument, unlike a wrong value inside the table, is reported the way Lua's own library
  // functions do it.
  EXPECT_NE(ErrorOf(lua, "pb.encode('game.Hero', 5)")
                .find("bad argument #2 to 'encode' (table expected, got number)"),
            std::string::npos);
  EXPECT_NE(ErrorOf(lua, "pb.decode('game.Hero', {})").find("bad argument #2 to 'decode'"),
            std::string::npos);
  // Nothing stays behind: the state goes on.
  EXPECT_EQ(Encode("game.Hero", "{level = 3}"), Tag(2, 0) + Varint(3));
}

TEST_P(PbCodecTest, HostileBytesRaiseErrorsAndNeverCrash) {
  // 200 openings of the unknown group 31, none of them closed. Skipping unknown data must count
  // levels too and stop at the limit, before it gets to the end of the input.
  std::string deepGroups;
  for (int i = 0; i < 200; ++i) deepGroups += Tag(31, 3);
  // Most inputs are a tag followed by something that breaks off or does not fit: 10 80 is field 2
  // as a varint whose only byte promises another. The field number beyond the largest comes from
  // the tag 2^32, which shifted right by three gives 536870912, one more than the format allows.
  struct Case {
    const char* what;
    const char* type;
    // Inputs with zero bytes are built with an explicit length. The largest length, nine ff bytes
    // and 01, is 2^64 - 1, which would wrap round if it were simply added to a position.
    std::string bytes;
    // The path names the field being read when the bytes ran out or did not fit. A number that the
    // schema lacks appears as "(field 31)".
    const char* error;
  } cases[] = {
      {"a truncated varint", "game.Hero", "\x10\x80", "game.Hero.level: truncated varint"},
      {"a truncated tag", "game.Hero", "\x80", "game.Hero: truncated varint"},
      {"an eleven-byte varint", "game.Hero", "\x10" + std::string(10, '\xff') + "\x01",
       "game.Hero.level: varint longer than 10 bytes"},
      {"a length past the end", "game.Hero",
       "\x0a\x05"
       "abc",
       "game.Hero.name: length 5 is past the end of the input (3 bytes left)"},
      {"the largest length", "game.Hero", "\x0a" + std::string(9, '\xff') + "\x01",
       "game.Hero.name: length 18446744073709551615 is past the end of the input (0 bytes left)"},
      {"a nested length past its message", "game.Hero",
       Length(7,
              "\x22\x09"
              "ab"),
       "game.Hero.equips[1].name: length 9 is past the end of the input (2 bytes left)"},
      {"a message length past the end", "game.LoginReply", "\x1a\x10\x08\x01",
       "game.LoginReply.hero: length 16 is past the end of the input (2 bytes left)"},
      {"a truncated double", "game.Hero", std::string("\x21\x00\x00", 3),
       "game.Hero.exp: truncated 8-byte value"},
      {"a truncated packed fixed32", "game.Scalars", Length(19, "\1\2\3\4\5\6"),
       "game.Scalars.rf32[2]: truncated 4-byte value"},
      {"a truncated packed varint", "game.Scalars", Length(17, "\x01\x80"),
       "game.Scalars.ri32[2]: truncated varint"},
      {"a fixed32 for an int32", "game.Hero", std::string("\x15\0\0\0\0", 5),
       "game.Hero.level: wire type 5 does not fit a int32 field"},
      {"a varint for a string", "game.Hero", "\x08\x01",
       "game.Hero.name: wire type 0 does not fit a string field"},
      {"a varint for a message", "game.LoginReply", "\x18\x01",
       "game.LoginReply.hero: wire type 0 does not fit a message field"},
      {"a fixed32 for a repeated string", "game.Scalars", std::string("\xbd\x01\0\0\0\0", 6),
       "game.Scalars.rs[1]: wire type 5 does not fit a string field"},
      {"a varint for a map", "game.LoginReply", "\x28\x01",
       "game.LoginReply.currencies: wire type 0 does not fit a message field"},
      {"a map key of the wrong wire type", "game.Hero", Length(8, Length(1, "x")),
       "game.Hero.skills: wire type 2 does not fit a uint32 field"},
      {"wire type 6", "game.Hero", "\xfe\x01", "game.Hero.(field 31): invalid wire type 6"},
      {"wire type 7", "game.Hero", "\x17", "game.Hero.level: wire type 7 does not fit a int32 field"},
      {"field number 0", "game.Hero", std::string("\x00\x01", 2), "game.Hero: field number 0"},
      {"a field number beyond the largest", "game.Hero", Varint(std::uint64_t{1} << 32),
       "game.Hero: field number 536870912 is out of range"},
      {"an end of group nobody opened", "game.Hero", "\x0c",
       "game.Hero: an end of group 1 that no group opened"},
      {"a group without its end", "game.Hero", "\xfb\x01\x08\x01",
       "game.Hero.(field 31): group 31 has no end"},
      {"a group closed by another", "game.Hero", "\xfb\x01\x14",
       "game.Hero.(field 31): an end of group 2 inside group 31"},
      {"a known group without its end", "legacy.Old", "\x3b\x40\x01", "legacy.Old.extra: group 7 has no end"},
      {"a group for a message field", "game.LoginReply", "\x1b\x1c",
       "game.LoginReply.hero: wire type 3 does not fit a message field"},
      {"groups nested too deep", "game.Node", deepGroups,
       "game.Node.(field 31): messages nested deeper than 100 levels"},
  };
  for (const Case& c : cases) {
    const std::string error = DecodeError(c.type, c.bytes);
    EXPECT_NE(error.find(std::string("pb.decode: ") + c.error), std::string::npos)
        << c.what << "\n  gave " << error;
  }
  // A failed decode must leave nothing on the Lua stack; over this many failures even one leftover
  // value each would pile up. The decode that follows shows that the state still works.
  EXPECT_EQ(lua_gettop(lua.L()), 0);
  Decode("game.Hero", "\x10\x05");
  EXPECT_TRUE(Holds("m.level == 5"));
}

TEST_P(PbCodecTest, HostileBytesAtTheInputsLargestSizeAreRefusedBeforeAnyCopy) {
  // A string field claiming 2 GiB in a 64 MiB input: refused by its length, before a copy is made.
  std::string big = "\x0a" + Varint(std::uint64_t{1} << 31);
  // Adds 67108864 bytes after the tag and the length, which is the count the error gives as left.
  big.resize(big.size() + (std::size_t{64} << 20), 'x');
  const std::string error = DecodeError("game.Hero", big);
  EXPECT_NE(
      error.find("game.Hero.name: length 2147483648 is past the end of the input (67108864 bytes left)"),
      std::string::npos)
      << error.substr(0, 200);
  EXPECT_LT(error.size(), 200u);  // the message quotes no input
}

TEST_P(PbCodecTest, MutatedBytesDecodeOrFailCleanlyAndWhatDecodesEncodesAgain) {
  const std::string valid = FullReply().SerializeAsString();
  // A fixed seed makes a failing run repeatable. The generator's sequence is set by the C++
  // standard while that of the library's distributions is not, hence the plain remainders below.
  std::mt19937 random(20240611);
  // Sorts each input into one of two accepted outcomes: refused with an error that names the
  // message type, or decoded into a table that encodes again. Anything else comes back as a
  // sentence that the test reports as its failure.
  lua.DoString(R"(
    function try(bytes)
      local ok, m = pcall(pb.decode, 'game.LoginReply', bytes)
      if not ok then
        return m:find('pb.decode: game.LoginReply', 1, true) and 'refused' or ('odd error: ' .. m)
      end
      local encoded, again = pcall(pb.encode, 'game.LoginReply', m)
      if not encoded then return 'decoded but does not encode: ' .. again end
      return 'decoded'
    end
  )");
  LuaFunction attempt = lua.GetFunction("try");
  int decoded = 0;
  int refused = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string bytes = valid;
    const int edits = 1 + static_cast<int>(random() % 4);
    // One to four edits. A truncation can leave no bytes at all, and the loop must then stop, as
    // the next line would divide by zero.
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const std::size_t at = random() % bytes.size();
      // The four edits are to flip one bit, cut the input off, insert a byte and overwrite a byte.
      // Together they damage values, tags and lengths.
      switch (random() % 4) {
        case 0:
          bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
          break;
        case 1:
          bytes.resize(at);
          break;
        case 2:
          bytes.insert(at, 1, static_cast<char>(random()));
          break;
        default:
          bytes[at] = static_cast<char>(random());
          break;
      }
    }
    const std::string result = attempt.Call<std::string>(bytes);
    if (result == "decoded")
      ++decoded;
    else if (result == "refused")
      ++refused;
    else
      ADD_FAILURE() << result;
  }
  // Both outcomes have to be common among the 3000 inputs; otherwise the test would hardly touch
  // one of the two paths.
  EXPECT_GT(decoded, 100);
  EXPECT_GT(refused, 100);
  EXPECT_EQ(lua_gettop(lua.L()), 0);
}

// A chain of `levels` nested nodes below the top one, the last with value 7.
std::string ChainLua(int levels) {
  // Builds the chain with a loop because Lua's parser limits how deep a table literal may nest,
  // and the tests need up to 1001 levels.
  return "(function() local root = {} local at = root for i = 1, " + std::to_string(levels) +
         " do at.child = {} at = at.child end at.value = 7 return root end)()";
}

// The C++ counterpart of ChainLua with the same count: Chain(0) is the top node alone with value
// 7, and each level adds one child.
game::Node Chain(int levels) {
  game::Node root;
  game::Node* at = &root;
  for (int i = 0; i < levels; ++i) at = at->mutable_child();
  at->set_value(7);
  return root;
}

TEST_P(PbCodecTest, NestingIsBoundedAtTheCppLibrarysLimitBothWays) {
  // 100 levels below the top: the C++ library parses them, and so do the scripts.
  const game::Node hundred = Chain(100);
  game::Node parsed;
  // The C++ library's default limit is 100 nested messages, so this input is the deepest it takes.
  ASSERT_TRUE(parsed.ParseFromString(hundred.SerializeAsString()));
  EXPECT_EQ(Encode("game.Node", ChainLua(100)), hundred.SerializeAsString());
  Decode("game.Node", hundred.SerializeAsString());
  EXPECT_TRUE(
      Holds("(function() local at, n = m, 0 while at.child do at, n = at.child, n + 1 end "
            "return n == 100 and at.value == 7 end)()"));

  // 101: the C++ library refuses them, and so do the scripts, both ways.
  const std::string deeper = Chain(101).SerializeAsString();
  // The C++ library's answer is checked as well, so the test would show if its limit and that of
  // the scripts moved apart.
  EXPECT_FALSE(parsed.ParseFromString(deeper));
  EXPECT_NE(DecodeError("game.Node", deeper).find("messages nested deeper than 100 levels"),
            std::string::npos);
  // The table is built beforehand, so the only thing left to fail in the calls below is encode.
  lua.DoString("deep = " + ChainLua(101));
  EXPECT_NE(ErrorOf(lua, "pb.encode('game.Node', deep)").find("game.Node.child.child"), std::string::npos);
  EXPECT_NE(ErrorOf(lua, "pb.encode('game.Node', deep)").find(": messages nested deeper than 100 levels"),
            std::string::npos);

  // A table that holds itself is only a deep message.
  EXPECT_NE(ErrorOf(lua, "local t = {} t.child = t pb.encode('game.Node', t)").find("nested deeper than 100"),
            std::string::npos);
  // The same loop through a map, where the way down leads over entries and not over a plain
  // message field.
  EXPECT_NE(
      ErrorOf(lua, "local t = {} t.children = {[1] = t} pb.encode('game.Node', t)").find("nested deeper"),
      std::string::npos);

  // A map entry is a level of its own, and so is its value: 50 map levels are 100 levels.
  for (int levels : {50, 51}) {
    game::Node viaMap;
    game::Node* at = &viaMap;
    // operator[] creates the entry, and the next round goes on inside its value. With 50 rounds
    // there are 50 entries and 50 values, 100 levels; with 51 there are 102, past the limit.
    for (int i = 0; i < levels; ++i) at = &(*at->mutable_children())[i];
    const bool cpp = parsed.ParseFromString(viaMap.SerializeAsString());
    EXPECT_EQ(cpp, levels == 50);
    // The scripts have to accept or refuse just as the C++ library did: the find gives npos
    // exactly when no depth error was raised.
    EXPECT_EQ(DecodeError("game.Node", viaMap.SerializeAsString()).find("nested deeper") == std::string::npos,
              cpp)
        << levels;
  }
}

TEST_P(PbCodecTest, TheDepthLimitIsASettingOfTheState) {
  // Sets the depth limit, the first member, and leaves the value limit at its default. Three
  // levels below the top must then pass and four fail, in both directions.
  SetPbLimits(lua.L(), PbLimits{3});
  EXPECT_EQ(Encode("game.Node", ChainLua(3)), Chain(3).SerializeAsString());
  EXPECT_NE(ErrorOf(lua, "pb.encode('game.Node', " + ChainLua(4) + ")").find("nested deeper than 3 levels"),
            std::string::npos);
  Decode("game.Node", Chain(3).SerializeAsString());
  EXPECT_NE(DecodeError("game.Node", Chain(4).SerializeAsString()).find("nested deeper than 3 levels"),
            std::string::npos);
  // The older module shares it.
  lua.DoString("oldpb = require 'protobuf.c'");
  SetBytes("bytes", Chain(4).SerializeAsString());
  // The path has four children, so the error names the first level that is too deep.
  EXPECT_NE(ErrorOf(lua, "oldpb.decode('game.Node', bytes)")
                .find("protobuf.c.decode: game.Node.child.child.child.child:"),
            std::string::npos);
  // Beyond the most it takes, the setting is the most.
  SetPbLimits(lua.L(), PbLimits{1 << 30});
  EXPECT_NE(
      ErrorOf(lua, "pb.encode('game.Node', " + ChainLua(1001) + ")").find("nested deeper than 1000 levels"),
      std::string::npos);
}

// Kibibytes of Lua memory that running `chunk` allocates, with the collector stopped so that nothing made
// meanwhile is freed before it is counted.
double AllocatedKiB(LuaState& lua, const std::string& chunk) {
  // A full collection first, so that earlier garbage does not blur the count. With the collector
  // stopped, the count can only grow until it is restarted.
  lua.DoString("collectgarbage('collect') collectgarbage('stop') before = collectgarbage('count')");
  // The chunk is expected to raise an error. pcall catches it, so the second count is still taken
  // and the collector is started again.
  lua.DoString("pcall(function() " + chunk +
               " end) after = collectgarbage('count') collectgarbage('restart')");
  return Eval<double>(lua, "after - before");
}

TEST_P(PbCodecTest, OneDecodeMakesAtMostTheValueLimitWhateverTheFrameHolds) {
  // A game frame at its largest (16 MiB) of empty repeated messages, two bytes each, and of packed zeros,
  // one byte each: millions of tables and values were they all made.
  std::string emptyItems;
  while (emptyItems.size() < (std::size_t{16} << 20)) emptyItems += Length(4, "");
  // Eight bytes are left for the tag and the length, which take 2 + 4 here, so the frame stays
  // within 16 MiB. It would make nearly 16.8 million numbers.
  const std::string zeros = Length(17, std::string((std::size_t{16} << 20) - 8, '\0'));
  struct Case {
    const char* type;
    // A reference, so the table does not copy 16 MiB per case; the strings above have to outlive
    // it.
    const std::string& bytes;
    const char* where;
  } cases[] = {
      {"game.LoginReply", emptyItems, "pb.decode: game.LoginReply.bag["},
      {"game.Scalars", zeros, "pb.decode: game.Scalars.ri32["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const std::string error = DecodeError(c.type, c.bytes);
    // Only the start of the path is compared, up to the opening bracket, since the index depends
    // on how many values each element counts for.
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
    EXPECT_NE(error.find("]: the message makes more than 1000000 values"), std::string::npos) << error;
    EXPECT_LT(error.size(), 200u);
    // What the refused decode made, garbage included: the limit's worth, not the frame's.
    SetBytes("bytes", c.bytes);
    const double kib = AllocatedKiB(lua, std::string("pb.decode('") + c.type + "', bytes)");
    // 64 MiB. The decode may make values up to the limit before it gives up, so the bound is not
    // zero, but it must not grow with the frame.
    EXPECT_LT(kib, 64.0 * 1024) << "KiB";
  }
  EXPECT_EQ(lua_gettop(lua.L()), 0);

  // A real message with ten thousand items is far below the limit.
  game::LoginReply bag;
  // Each item counts for its table and its fields, so ten thousand of them make about fifty
  // thousand values, against a limit of a million.
  for (int i = 0; i < 10000; ++i) bag.add_bag()->set_id(static_cast<std::uint32_t>(i + 1));
  Decode("game.LoginReply", bag.SerializeAsString());
  EXPECT_TRUE(Holds("#m.bag == 10000 and m.bag[10000].id == 10000 and m.bag[1].name == ''"));
}

TEST_P(PbCodecTest, TheValueLimitIsASettingOfTheStateAndCountsEveryValueMade) {
  // Two empty items: the top table, the bag's table, the top message's four zero values (code, role_id,
  // currencies, session) and each item's table with its four zero values: 1 + 1 + 4 + 2 x 5 = 16.
  const std::string twoItems = Length(4, "") + Length(4, "");
  // The two limits sit on either side of the exact count: 16 values fit a limit of 16, and a limit
  // of 15 fails on the last one.
  for (const auto& [limit, fits] : {std::pair{16, true}, std::pair{15, false}}) {
    SCOPED_TRACE(limit);
    // Starting from fresh limits keeps the depth at its default, so only the number of values can
    // cause the error.
    PbLimits limits;
    limits.maxElements = limit;
    SetPbLimits(lua.L(), limits);
    const std::string error = DecodeError("game.LoginReply", twoItems);
    if (fits)
      EXPECT_EQ(error, "no error");
    else
      EXPECT_NE(error.find("pb.decode: game.LoginReply: the message makes more than 15 values"),
                std::string::npos)
          << error;
  }
  // The older module shares it; each map entry counts: the fifth value made is the third entry.
  PbLimits limits;
  // The reply's own table and the map's table are the first two values, and the first two entries
  // bring the count to 4.
  limits.maxElements = 4;
  SetPbLimits(lua.L(), limits);
  lua.DoString("oldpb = require 'protobuf.c'");
  game::LoginReply currencies;
  (*currencies.mutable_currencies())["gold"] = 1;
  (*currencies.mutable_currencies())["gems"] = 2;
  (*currencies.mutable_currencies())["wood"] = 3;
  // The C++ library may write the three entries in any order. The outcome is the same, since
  // whichever comes third is one too many.
  SetBytes("bytes", currencies.SerializeAsString());
  EXPECT_NE(ErrorOf(lua, "oldpb.decode('game.LoginReply', bytes)")
                .find("protobuf.c.decode: game.LoginReply.currencies: the message makes more than 4 values"),
            std::string::npos);
  EXPECT_EQ(lua_gettop(lua.L()), 0);
}

// Bool() supplies false and true, so the tests above run with direct reads and without them.
INSTANTIATE_TEST_SUITE_P(Readers, PbCodecTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // The readable suffix shows in a failing test's name which way of
                           // reading it used.
                           return info.param ? "Direct" : "Checked";
                         });

}  // namespace
}  // namespace engine
