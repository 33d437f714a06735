// The Debian builds of the script modules open in a LuaJIT state, in the host's order, and work; native
// modules read files through the state's file loader, by plain relative names only.

#include "engine/lua/lua_modules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/lua/lua_state.h"
#include "support/lua_eval.h"
#include "support/temp_package.h"

namespace {

TEST(LuaModulesTest, OpenAndWork) {
  engine::LuaState lua;
  // The name passed here is the one the expressions below give to require, so cjson and cjson.safe
  // need an entry each.
  lua.OpenModule("lpeg", engine::LuaModules::OpenLpeg);
  lua.OpenModule("bit", engine::LuaModules::OpenBit);
  lua.OpenModule("socket.core", engine::LuaModules::OpenSocketCore);
  lua.OpenModule("cjson", engine::LuaModules::OpenCJson);
  lua.OpenModule("cjson.safe", engine::LuaModules::OpenCJsonSafe);

  // Results that are not strings go through tostring, so one Eval<std::string> fits each row.
  // lpeg.match returns the position after the match: three digits of '123x' give 4. For bad input
  // cjson.safe returns nil and a message instead of raising an error.
  struct Case {
    const char* expr;
    const char* expected;
  } cases[] = {
      {"require('cjson').encode({1, 2, 3})", "[1,2,3]"},
      {"tostring(require('cjson.safe').decode('{bad'))", "nil"},
      {"tostring(require('cjson') ~= require('cjson.safe'))", "true"},
      {"tostring(require('lpeg').match(require('lpeg').R('09')^1, '123x'))", "4"},
      {"tostring(require('bit').band(0xff, 0x0f))", "15"},
      {"type(require('socket.core').gettime)", "function"},
  };
  for (const Case& c : cases) EXPECT_EQ(zr5::test::Eval<std::string>(lua, c.expr), c.expected) << c.expr;
  EXPECT_EQ(zr5::test::Eval<std::string>(lua, "jit.version").rfind("LuaJIT", 0), 0u);
}

TEST(LuaModulesTest, ReadFileAsksTheFileLoaderWithThePlainRelativeNameOnly) {
  engine::LuaState lua;
  std::vector<std::string> asked;
  // Stores each name as an owned string, because the view need not outlive the call. The list
  // shows later which requests got this far.
  lua.SetFileLoader([&](std::string_view name) -> std::optional<engine::LuaChunk> {
    asked.emplace_back(name);
    if (name == "proto/game.pb") return engine::LuaChunk{"bytes", "@proto/game.pb"};
    return std::nullopt;
  });
  std::optional<engine::LuaChunk> file = engine::LuaModules::ReadFile(lua.L(), "proto/game.pb");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->bytes, "bytes");
  EXPECT_FALSE(engine::LuaModules::ReadFile(lua.L(), "proto/other.pb"));
  // The explicit length 15 keeps the NUL and the x after it (13 + 1 + 1). Without it the view
  // would stop at the NUL and equal the accepted name proto/game.pb.
  for (std::string_view unsafe :
       std::initializer_list<std::string_view>{"", "/etc/passwd", "../up.pb", "proto/../../up.pb", "..",
                                               "proto\\game.pb", std::string_view("proto/game.pb\0x", 15)})
    EXPECT_FALSE(engine::LuaModules::ReadFile(lua.L(), unsafe)) << unsafe;
  // Only the two plain names arrived, so the others were turned down before the loader was called,
  // not by its nullopt.
  EXPECT_EQ(asked, (std::vector<std::string>{"proto/game.pb", "proto/other.pb"}));

  // Without a loader of its own the state reads its search paths, as it reads scripts.
  zr5::test::TempFolder folder;
  // The file on disk ends in .lua but the request below does not: the search path look-up adds the
  // ending, as for a script.
  folder.Write("proto/game.pb.lua", "from the folder");
  engine::LuaState plain;
  plain.AddSearchPath(folder.Path().string());
  file = engine::LuaModules::ReadFile(plain.L(), "proto/game.pb");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->bytes, "from the folder");
}

}  // namespace
