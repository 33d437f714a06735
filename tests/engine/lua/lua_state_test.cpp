/*
 * Runs LuaState through its public calls: finding scripts in search folders or through a custom
 * loader, reporting errors, looking up dotted globals, registering modules, switching the JIT and
 * closing. Each test builds its own state, so globals, search paths and package.loaded do not
 * carry over. Results are read back by evaluating a Lua expression with Eval, and ErrorOf supplies
 * the text of the error a snippet raises. Two tests end with lua_gettop at 0, because a path that
 * leaves values behind would grow the stack with every call.
 */
#include "engine/lua/lua_state.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "support/lua_eval.h"
#include "support/temp_package.h"

namespace {

using engine::LuaChunk;
using engine::LuaError;
using engine::LuaState;
using zr5::test::Eval;

TEST(LuaStateTest, DoFileReadsTheSearchPathsInOrder) {
  zr5::test::TempFolder folder;
  folder.Write("first/Logic/Game.lua", "game = 'first'");
  folder.Write("second/Logic/Game.lua", "game = 'second'");
  folder.Write("second/Main.lua", "main = true");
  // Lies beside the two search folders, so a name that climbs out of either one would reach a real
  // file and the refusals below are not plain misses.
  folder.Write("outside.lua", "escaped = true");
  LuaState lua;
  // The order of these calls is the lookup priority; swapped, game would read 'second'.
  lua.AddSearchPath((folder.Path() / "first").string());
  lua.AddSearchPath((folder.Path() / "second").string());

  lua.DoFile("Logic/Game");
  EXPECT_EQ(Eval<std::string>(lua, "game"), "first");
  lua.DoFile("Main.lua");  // with or without the extension
  EXPECT_TRUE(Eval<bool>(lua, "main"));

  try {
    lua.DoFile("Logic/Missing");
    FAIL();
  } catch (const LuaError& e) {
    EXPECT_EQ(e.Message(), "cannot open Logic/Missing: No such file or directory");
  }
  // Names that would leave the folders are not looked up.
  EXPECT_FALSE(lua.ReadFromSearchPaths("../outside"));
  EXPECT_FALSE(lua.ReadFromSearchPaths((folder.Path() / "outside").string()));
  // Starting from first, Logic/../.. climbs to the temp root, where outside.lua exists.
  EXPECT_THROW(lua.DoFile("Logic/../../outside"), LuaError);
}

TEST(LuaStateTest, ErrorsCarryTheChunkNameAndTheLuaMessage) {
  zr5::test::TempFolder folder;
  folder.Write("Broken.lua", "x = = 1");
  folder.Write("Raises.lua", "local function f()\n  error('boom')\nend\nf()\n");
  LuaState lua;
  lua.AddSearchPath(folder.Path().string());
  struct Case {
    const char* file;
    const char* message;
    // A syntax error is found while compiling, before any function runs, so only the raised error
    // has a traceback.
    bool traceback;
  } cases[] = {
      {"Broken", "Broken.lua:1: unexpected symbol near '='", false},
      {"Raises", "Raises.lua:2: boom", true},
  };
  for (const Case& c : cases) {
    try {
      lua.DoFile(c.file);
      ADD_FAILURE() << c.file;
    } catch (const LuaError& e) {
      EXPECT_EQ(e.Message(), c.message);
      EXPECT_EQ(!e.Traceback().empty(), c.traceback) << e.Traceback();
    }
  }
  try {
    // Lua uses a chunk name that starts with '=' as it stands, without that sign, hence
    // "intro:1:".
    lua.DoString("error('from text')", "=intro");
  } catch (const LuaError& e) {
    EXPECT_EQ(e.Message(), "intro:1: from text");
  }
  EXPECT_EQ(lua_gettop(lua.L()), 0);
}

TEST(LuaStateTest, TheFileLoaderServesDoFileAndRequireBeforeTheStandardSearchers) {
  zr5::test::TempFolder folder;
  // The same module exists on disk and in the loader with different return values, so the result
  // tells which source answered.
  folder.Write("Common/define.lua", "return 'from package.path'");
  std::map<std::string, std::string> scripts = {
      {"Main.lua", "main = require('Common.define')"},
      {"Common/define", "loads = (loads or 0) + 1; return 'from the loader'"},
      {"Logic/Bad", "syntax error here"},
  };
  std::vector<std::string> asked;
  LuaState lua;
  lua.DoString("package.path = '" + folder.Path().string() + "/?.lua'");
  // Loader contract: a chunk for a hit, nullopt for a miss, an exception for a failure. The lambda
  // captures by reference, so scripts and asked are declared before lua and outlive it.
  lua.SetFileLoader([&](std::string_view name) -> std::optional<LuaChunk> {
    asked.emplace_back(name);
    if (name == "Logic/Throws") throw engine::IoError("bundle is damaged");
    auto it = scripts.find(std::string(name));
    if (it == scripts.end()) return std::nullopt;
    return LuaChunk{it->second, "@" + it->first};
  });

  // DoFile hands its name to the loader unchanged, while require turns dots into slashes:
  // 'Common.define' is asked for as "Common/define".
  lua.DoFile("Main.lua");
  EXPECT_EQ(Eval<std::string>(lua, "main"), "from the loader");
  lua.DoString("require('Common.define')");
  EXPECT_EQ(Eval<int>(lua, "loads"), 1);  // require keeps the module
  EXPECT_EQ(asked, (std::vector<std::string>{"Main.lua", "Common/define"}));

  // A miss falls through to the standard searchers, with the loader's line in the message.
  EXPECT_NE(zr5::test::ErrorOf(lua, "require('nowhere')").find("no script 'nowhere' from the script loader"),
            std::string::npos);
  // Loader failures become Lua errors for require and reach DoFile's caller as they are.
  EXPECT_NE(zr5::test::ErrorOf(lua, "require('Logic.Throws')").find("bundle is damaged"), std::string::npos);
  EXPECT_THROW(lua.DoFile("Logic/Throws"), engine::IoError);
  EXPECT_NE(zr5::test::ErrorOf(lua, "require('Logic.Bad')")
                .find("error loading module 'Logic.Bad' from '@Logic/Bad'"),
            std::string::npos);

  // Without the custom loader, package.path serves the same name.
  lua.SetFileLoader(nullptr);
  // The cached entry has to go first, or require would return 'from the loader' again without
  // searching.
  lua.DoString("package.loaded['Common.define'] = nil; viaPath = require('Common.define')");
  EXPECT_EQ(Eval<std::string>(lua, "viaPath"), "from package.path");
}

TEST(LuaStateTest, DottedGlobalsAreFoundOrMissedQuietlyOnRequest) {
  LuaState lua;
  lua.DoString("A = { B = { c = function(x) return x * 2 end, n = 1 } }; plain = 5");
  EXPECT_EQ(lua.GetFunction("A.B.c").Call<int>(21), 42);
  EXPECT_TRUE(lua.GetTable("A.B"));

  engine::LogCapture log;
  struct Case {
    const char* path;
    bool logMiss;
  } misses[] = {{"A.B.n", true}, {"A.X.c", true}, {"plain.c", false}, {"Nothing", false}, {"", false}};
  // Only A.B.n, a number instead of a function, and A.X.c, with its middle table absent, ask for a
  // log line, which makes the count 2.
  for (const Case& c : misses) EXPECT_FALSE(lua.GetFunction(c.path, c.logMiss)) << c.path;
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "A.X.c"));
  EXPECT_FALSE(lua.GetTable("plain", false));

  // Looking up a field can run script code through __index. An error raised there is not a quiet
  // miss: it reaches the C++ caller.
  lua.DoString("Trap = setmetatable({}, { __index = function() error('trap') end })");
  EXPECT_THROW(lua.GetFunction("Trap.x"), LuaError);
  EXPECT_EQ(lua_gettop(lua.L()), 0);
}

// A Lua C function that leaves { n = 3 } on the stack and returns 1, the number of results. The
// table is at -2 once the integer is pushed, and lua_setfield pops the integer.
int OpenCounter(lua_State* L) {
  lua_newtable(L);
  lua_pushinteger(L, 3);
  lua_setfield(L, -2, "n");
  return 1;
}

TEST(LuaStateTest, ModulesJitAndClose) {
  LuaState lua;
  lua.OpenModule("counter", OpenCounter);
  EXPECT_EQ(Eval<int>(lua, "require('counter').n"), 3);

  EXPECT_TRUE(Eval<bool>(lua, "jit.status()"));
  lua.SetJit(false);
  EXPECT_FALSE(Eval<bool>(lua, "jit.status()"));
  lua.SetJit(true);
  EXPECT_TRUE(Eval<bool>(lua, "jit.status()"));

  // Not from inside a call into the state: the bound call fails instead.
  struct Host {};
  // Close is called here by a running script, whose own state would be freed beneath it.
  engine::LuaClass<Host>(lua, "Host").Static("Close", [&lua] { lua.Close(); });
  EXPECT_NE(zr5::test::ErrorOf(lua, "Host.Close()").find("cannot close while its scripts run"),
            std::string::npos);
  EXPECT_TRUE(lua.IsOpen());

  lua.DoString("function f() end");
  // Held across Close to show that a reference can outlive its state and then reports itself dead.
  engine::LuaFunction f = lua.GetFunction("f");
  lua.Close();
  lua.Close();
  EXPECT_FALSE(lua.IsOpen());
  EXPECT_FALSE(f.IsAlive());
  // After closing, a lookup gives an empty function, while running code throws.
  EXPECT_FALSE(lua.GetFunction("f"));
  EXPECT_THROW(lua.DoString("x = 1"), engine::Error);
}

}  // namespace
