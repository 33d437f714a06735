// The LuaJIT host links the Debian builds of the script modules: each opens in a LuaJIT state and works.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

extern "C" {
int luaopen_cjson(lua_State* L);
// lua-cjson's header does not declare the safe variant, which the shared library exports.
int luaopen_cjson_safe(lua_State* L);
int luaopen_lpeg(lua_State* L);
int luaopen_socket_core(lua_State* L);
}

namespace {

struct State {
  lua_State* L = luaL_newstate();
  State() {
    luaL_openlibs(L);
    // Registered as preloads, as the host does, so that require finds them.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, luaopen_cjson);
    lua_setfield(L, -2, "cjson");
    lua_pushcfunction(L, luaopen_cjson_safe);
    lua_setfield(L, -2, "cjson.safe");
    lua_pushcfunction(L, luaopen_lpeg);
    lua_setfield(L, -2, "lpeg");
    lua_pushcfunction(L, luaopen_socket_core);
    lua_setfield(L, -2, "socket.core");
    lua_pop(L, 2);
  }
  ~State() { lua_close(L); }
  std::string Run(const char* chunk) {
    if (luaL_dostring(L, chunk) != 0) {
      std::string err = lua_tostring(L, -1);
      lua_pop(L, 1);
      return "error: " + err;
    }
    std::string out = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_settop(L, 0);
    return out;
  }
};

TEST(LuaModules, OpenAndWork) {
  State s;
  struct Case {
    const char* chunk;
    const char* expected;
  } cases[] = {
      {"return require('cjson').encode({1, 2, 3})", "[1,2,3]"},
      {"return tostring(require('cjson.safe').decode('{bad'))", "nil"},
      {"local lpeg = require('lpeg'); return tostring(lpeg.match(lpeg.R('09')^1, '123x'))", "4"},
      {"return tostring(bit.band(0xff, 0x0f))", "15"},
      {"local s = require('socket.core'); return type(s.gettime)", "function"},
      {"return jit and jit.version or 'none'", nullptr},
  };
  for (const auto& tc : cases) {
    std::string out = s.Run(tc.chunk);
    if (tc.expected) EXPECT_EQ(out, tc.expected) << tc.chunk;
    else EXPECT_EQ(out.rfind("LuaJIT", 0), 0u) << out;
  }
}

}  // namespace
