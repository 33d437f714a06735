// The Debian builds of the script modules open in a LuaJIT state, in the host's order, and work.

#include "engine/lua/lua_modules.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/lua/lua_state.h"
#include "support/lua_eval.h"

namespace {

TEST(LuaModulesTest, OpenAndWork) {
  engine::LuaState lua;
  lua.OpenModule("pb", engine::LuaModules::OpenPb);
  lua.OpenModule("protobuf.c", engine::LuaModules::OpenProtobufC);
  lua.OpenModule("lpeg", engine::LuaModules::OpenLpeg);
  lua.OpenModule("bit", engine::LuaModules::OpenBit);
  lua.OpenModule("socket.core", engine::LuaModules::OpenSocketCore);
  lua.OpenModule("cjson", engine::LuaModules::OpenCJson);
  lua.OpenModule("cjson.safe", engine::LuaModules::OpenCJsonSafe);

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
      {"type(require('pb')) .. ' ' .. tostring(next(require('pb')))", "table nil"},
      {"type(require('protobuf.c'))", "table"},
  };
  for (const Case& c : cases) EXPECT_EQ(zr5::test::Eval<std::string>(lua, c.expr), c.expected) << c.expr;
  EXPECT_EQ(zr5::test::Eval<std::string>(lua, "jit.version").rfind("LuaJIT", 0), 0u);
}

}  // namespace
