// The two script modules: loading (from bytes and through the file loader), describing the loaded types,
// clearing them, and the older module sharing the same types; each script state has its own.

#include "engine/protobuf/pb_lua.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/error.h"
#include "game.pb.h"
#include "support/lua_eval.h"
#include "support/pb_fixture.h"
#include "support/temp_package.h"

namespace engine {
namespace {

using zr5::test::ErrorOf;
using zr5::test::Eval;

// Both modules are opened in one state but no types are loaded, so each test decides when and how
// they arrive: from the fixture_bytes global, through a file loader or through the older module.
class PbLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lua.OpenModule("pb", LuaModules::OpenPb);
    lua.OpenModule("protobuf.c", LuaModules::OpenProtobufC);
    lua.DoString("pb = require 'pb'; oldpb = require 'protobuf.c'");
    SetBytes("fixture_bytes", zr5::test::FixtureDescriptorSet());
  }
  // The length is passed along because descriptor and message bytes may contain zeros, at which a
  // C string would end.
  void SetBytes(const char* name, const std::string& bytes) {
    lua_pushlstring(lua.L(), bytes.data(), bytes.size());
    lua_setglobal(lua.L(), name);
  }
  std::string Run(const std::string& expr) { return Eval<std::string>(lua, expr); }

  LuaState lua;
};

// The whole list is compared, so adding or removing a function means changing this test. The names
// are sorted because pairs promises no order.
TEST_F(PbLuaTest, TheModulesHaveTheirFunctions) {
  EXPECT_EQ(Run("(function() local names = {} for k, v in pairs(pb) do "
                "names[#names + 1] = k .. '=' .. type(v) end table.sort(names) return table.concat(names, ' "
                "') end)()"),
            "clear=function decode=function encode=function fields=function load=function loadfile=function "
            "type=function");
  EXPECT_EQ(Run("(function() local names = {} for k in pairs(oldpb) do names[#names + 1] = k end "
                "table.sort(names) return table.concat(names, ' ') end)()"),
            "decode encode register");
}

TEST_F(PbLuaTest, LoadGivesTrueOrFalseAndTheReason) {
  EXPECT_EQ(Run("tostring(pb.load(fixture_bytes))"), "true");
  // The two bytes are 10, the tag of a length-delimited field 1, and 5, its length, with no
  // content after them. Bad bytes make load return false and a reason, while the missing argument
  // further down raises an error.
  EXPECT_EQ(
      Run("table.concat({tostring(select(1, pb.load('\\10\\5'))), select(2, pb.load('\\10\\5'))}, ' | ')"),
      "false | pb.load: not a descriptor set (the bytes of a FileDescriptorSet, as protoc "
      "--descriptor_set_out writes)");
  // A failed load keeps the types loaded before.
  EXPECT_EQ(Run("pb.decode('game.Item', pb.encode('game.Item', {id = 3})).id .. ''"), "3");
  EXPECT_NE(ErrorOf(lua, "pb.load()").find("bad argument #1 to 'load' (string expected, got no value)"),
            std::string::npos);
}

TEST_F(PbLuaTest, LoadFileReadsThroughTheFileLoader) {
  // asked and fixture are captured by reference, so the loader may be called only while this test
  // body runs.
  std::vector<std::string> asked;
  const std::string fixture = zr5::test::FixtureDescriptorSet();
  lua.SetFileLoader([&](std::string_view name) -> std::optional<LuaChunk> {
    asked.emplace_back(name);
    if (name == "proto/fixture.pb") return LuaChunk{fixture, "@proto/fixture.pb"};
    // A loader that throws and one that returns nothing are told apart in the reason: the first
    // gives "cannot read" with the exception's message, the second gives "cannot open". Neither
    // surfaces as a Lua error.
    if (name == "proto/broken.pb") throw IoError("disk gone");
    if (name == "proto/garbage.pb") return LuaChunk{"\x0a\x09", "@proto/garbage.pb"};
    return std::nullopt;
  });
  struct Case {
    const char* name;
    const char* result;
  } cases[] = {
      {"proto/fixture.pb", "true"},
      {"proto/missing.pb", "false pb.loadfile: cannot open \"proto/missing.pb\""},
      {"proto/broken.pb", "false pb.loadfile: cannot read \"proto/broken.pb\": disk gone"},
      {"proto/garbage.pb", "false pb.loadfile: not a descriptor set"},
      {"../outside.pb", "false pb.loadfile: cannot open \"../outside.pb\""},
      {"/etc/hosts", "false pb.loadfile: cannot open \"/etc/hosts\""},
  };
  for (const Case& c : cases) {
    const std::string result = Run(std::string("(function() local ok, why = pb.loadfile('") + c.name +
                                   "') return tostring(ok) .. (why and ' ' .. why or '') end)()");
    // rfind with position 0 can match only at the start, so this is a prefix test. It lets the
    // garbage case leave out the rest of its long message.
    EXPECT_EQ(result.rfind(c.result, 0), 0u) << c.name << " gave " << result;
  }
  // Six names were tried but only four reached the loader: the one starting with ../ and the
  // absolute one were turned down before it was asked.
  EXPECT_EQ(asked, (std::vector<std::string>{"proto/fixture.pb", "proto/missing.pb", "proto/broken.pb",
                                             "proto/garbage.pb"}));
  // The first case loaded the types and the five failures after it did not remove them.
  EXPECT_EQ(Run("pb.type('game.Hero')"), ".game.Hero");
}

TEST_F(PbLuaTest, LoadFileFindsADescriptorBesideTheScriptsAsTheScriptsAre) {
  zr5::test::TempFolder folder;
  // The file has the .lua ending but holds descriptor bytes, so both names used below must lead to
  // its content being read as data and not run as a script.
  folder.Write("proto/fixture.pb.lua", zr5::test::FixtureDescriptorSet());
  // A separate state with no file loader set, so the name is resolved through the search path
  // alone.
  LuaState plain;
  plain.AddSearchPath(folder.Path().string());
  plain.OpenModule("pb", LuaModules::OpenPb);
  EXPECT_TRUE(Eval<bool>(plain, "require('pb').loadfile('proto/fixture.pb')"));
  EXPECT_TRUE(Eval<bool>(plain, "require('pb').loadfile('proto/fixture.pb.lua')"));
  EXPECT_EQ(Eval<std::string>(plain, "require('pb').type('game.Item')"), ".game.Item");
}

// A name is found with or without its leading dot and always comes back with it, followed by the
// short name and the kind. A bare Hero is not looked up inside the package, so it gives nothing,
// as an unknown name does, and the joined text is empty.
TEST_F(PbLuaTest, TypeNamesAMessageAMapEntryOrAnEnum) {
  lua.DoString("assert(pb.load(fixture_bytes))");
  struct Case {
    const char* name;
    const char* result;
  } cases[] = {
      {"game.Hero", ".game.Hero Hero message"},
      {".game.Hero", ".game.Hero Hero message"},
      {"game.Hero.SkillsEntry", ".game.Hero.SkillsEntry SkillsEntry map"},
      {"game.Quality", ".game.Quality Quality enum"},
      {".game.LoginRequest.Platform", ".game.LoginRequest.Platform Platform enum"},
      {"Hero", ""},
      {"game.Nope", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Run(std::string("table.concat({pb.type('") + c.name + "')}, ' ')"), c.result) << c.name;
}

TEST_F(PbLuaTest, FieldsListsEachFieldOrEnumValue) {
  // Each step of the walk gives seven values. Those that may be nil or a boolean go through
  // tostring, because table.concat refuses both.
  lua.DoString(R"(
    assert(pb.load(fixture_bytes))
    function list(name)
      local out = {}
      for fname, number, ftype, default, label, packed, oneof in pb.fields(name) do
        out[#out + 1] = table.concat({fname, number, tostring(ftype), tostring(default), tostring(label),
                                      tostring(packed), tostring(oneof)}, ' ')
      end
      return table.concat(out, '; ')
    end
  )");
  EXPECT_EQ(Run("list('game.Item')"),
            "id 1 uint32 nil optional false nil; count 2 int32 nil optional false nil; "
            "quality 3 .game.Quality nil optional false nil; name 4 string nil optional false nil");
  // The pattern's .- takes as little as possible, so each match ends at the first "; " and holds a
  // single field.
  EXPECT_EQ(Run("list('.game.LoginReply'):match('hero.-; ')"), "hero 3 .game.Hero nil optional false nil; ");
  EXPECT_EQ(Run("list('game.LoginReply'):match('bag.-; ')"), "bag 4 .game.Item nil repeated false nil; ");
  EXPECT_EQ(Run("list('game.LoginReply'):match('currencies.-; ')"),
            "currencies 5 .game.LoginReply.CurrenciesEntry nil repeated false nil; ");
  // The space after text keeps the pattern from matching text_id.
  EXPECT_EQ(Run("list('game.LoginReply'):match('text .-; ')"), "text 7 string nil optional false notice; ");
  // This is the last field in the list, with no "; " behind it, so the pattern runs to the end of
  // the string.
  EXPECT_EQ(Run("list('game.LoginReply'):match('vip_level.*')"), "vip_level 9 int32 nil optional false nil");
  EXPECT_EQ(Run("list('game.Scalars'):match('ri32.-; ')"), "ri32 17 int32 nil repeated true nil; ");
  // The default of big is -(2^53 + 1), which a double cannot hold, so seeing all its digits shows
  // that it was not passed through an ordinary Lua number. Fields without a declared default show
  // nil, not zero or an empty string.
  EXPECT_EQ(Run("list('legacy.Old')"),
            "id 1 int32 nil required false nil; name 2 string none optional false nil; "
            "mode 3 .legacy.Mode MODE_B optional false nil; plain 4 int32 nil repeated false nil; "
            "packed 5 int32 nil repeated true nil; level 6 int32 7 optional false nil; "
            "extra 7 .legacy.Old.Extra nil optional false nil; blob 9 bytes nil optional false nil; "
            "big 10 int64 -9007199254740993 optional false nil");
  // For an enum only the name and the number are filled in. The step from 2 to 5 shows that the
  // numbers are the declared values and not positions.
  EXPECT_EQ(Run("list('game.Quality')"),
            "QUALITY_NONE 0 nil nil nil nil nil; QUALITY_COMMON 1 nil nil nil nil nil; "
            "QUALITY_RARE 2 nil nil nil nil nil; QUALITY_LEGENDARY 5 nil nil nil nil nil");
  // An unknown type raises an error from pb.fields itself, so a misspelt name is not mistaken for
  // a message without fields.
  EXPECT_NE(ErrorOf(lua, "pb.fields('game.Nope')").find("pb.fields: unknown type \"game.Nope\""),
            std::string::npos);
}

// The types are cleared in the loop body after the second name. The third step must then end the
// loop quietly, neither raising an error nor reading fields of types that are gone.
TEST_F(PbLuaTest, AFieldWalkEndsWhenTheTypesChangeUnderIt) {
  lua.DoString(R"(
    assert(pb.load(fixture_bytes))
    seen = {}
    for name in pb.fields('game.Profile') do
      seen[#seen + 1] = name
      if #seen == 2 then pb.clear() end
    end
  )");
  EXPECT_EQ(Run("table.concat(seen, ' ')"), "role_id name");
}

// One clear through pb also empties what protobuf.c sees, and a later load makes the names known
// again.
TEST_F(PbLuaTest, ClearForgetsTheTypesOfBothModules) {
  lua.DoString("assert(pb.load(fixture_bytes)) pb.clear()");
  EXPECT_NE(ErrorOf(lua, "pb.encode('game.Item', {})").find("pb.encode: unknown message type \"game.Item\""),
            std::string::npos);
  EXPECT_NE(ErrorOf(lua, "oldpb.decode('game.Item', '')").find("protobuf.c.decode: unknown message type"),
            std::string::npos);
  EXPECT_EQ(Run("tostring(pb.type('game.Item'))"), "nil");
  // A type name is refused outright, so a script that means to drop one type does not lose all of
  // them.
  EXPECT_NE(ErrorOf(lua, "pb.clear('game.Item')").find("pb.clear takes no type name"), std::string::npos);
  lua.DoString("assert(pb.load(fixture_bytes))");
  EXPECT_EQ(Run("pb.type('game.Item')"), ".game.Item");
}

TEST_F(PbLuaTest, TheOlderModuleSharesTheTypesAndTheCodec) {
  lua.DoString("oldpb.register(fixture_bytes)");
  // The expected bytes come from the generated C++ class, so the two modules are checked against
  // protobuf itself and not merely against each other.
  game::Item item;
  item.set_id(9);
  item.set_name("old");
  SetBytes("bytes", item.SerializeAsString());
  EXPECT_EQ(Run("pb.decode('game.Item', bytes).name"), "old");
  EXPECT_EQ(Run("oldpb.decode('game.Item', bytes).name"), "old");
  EXPECT_EQ(Run("oldpb.encode('game.Item', {id = 9, name = 'old'})"), item.SerializeAsString());
  EXPECT_EQ(Run("pb.encode('game.Item', oldpb.decode('game.Item', bytes))"), item.SerializeAsString());
  // Unlike pb.load, register raises its failure as an error, which is why the text begins with
  // test:1:, the position of the calling chunk.
  const std::string error = ErrorOf(lua, "oldpb.register('\\10\\5')");
  EXPECT_NE(error.find("test:1: protobuf.c.register: not a descriptor set"), std::string::npos) << error;
}

// The second state opens the module but loads nothing, so a type showing up there could only have
// come from the first.
TEST_F(PbLuaTest, EachScriptStateHasItsOwnTypes) {
  lua.DoString("assert(pb.load(fixture_bytes))");
  LuaState other;
  other.OpenModule("pb", LuaModules::OpenPb);
  EXPECT_EQ(Eval<std::string>(other, "tostring(require('pb').type('game.Item'))"), "nil");
  EXPECT_EQ(Run("pb.type('game.Item')"), ".game.Item");
}

// A pause of 0 starts a new collection without waiting, and each of the 200 rounds leaves one
// proxy whose finalizer clears and reloads. The reload is in the same finalizer as the clear, so
// between calls the names can be found. The message has 20 items and 20 map entries, giving the
// collector allocations to run in.
TEST_F(PbLuaTest, FinalizersThatReplaceTheTypesNeverPullThemFromACallInProgress) {
  // Finalizers clear and reload the types while the collector runs inside encodes and decodes.
  lua.DoString(R"(
    assert(pb.load(fixture_bytes))
    collectgarbage('setpause', 0)
    collectgarbage('setstepmul', 1000)
    local msg = { name = 'x', equips = {}, skills = {} }
    for i = 1, 20 do msg.equips[i] = { id = i, name = 'item' .. i } msg.skills[i] = { count = i } end
    failures = 0
    for round = 1, 200 do
      local p = newproxy(true)
      getmetatable(p).__gc = function() pb.clear() pb.load(fixture_bytes) end
      p = nil
      local ok, bytes = pcall(pb.encode, 'game.Hero', msg)
      local decoded
      if ok then ok, decoded = pcall(pb.decode, 'game.Hero', bytes) end
      if not ok or #decoded.equips ~= 20 or decoded.skills[20].count ~= 20 then failures = failures + 1 end
    end
    collectgarbage('setpause', 200)
    collectgarbage('setstepmul', 200)
  )");
  // A round counts as failed if either call raises an error or the decoded hero lacks its 20 items
  // or the count of 20 in skills[20].
  EXPECT_EQ(Eval<int>(lua, "failures"), 0);
  EXPECT_EQ(Run("pb.type('game.Hero')"), ".game.Hero");
}

}  // namespace
}  // namespace engine
