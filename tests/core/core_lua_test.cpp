#include "core/core_lua.h"

#include <gtest/gtest.h>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "foundation/config/app_const.h"
#include "support/lua_eval.h"
#include "support/temp_package.h"

namespace Brimwick {
namespace {

using zr5::test::Eval;

// The core's own classes in a state of the facade's Lua manager, before any library above has bound
// anything: the managers' base and the script calls by name.
class CoreLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppConst::LuaBundleMode = false;
    package.Folder().Write("package/Brimwick/Lua/Main.lua",
                           "function Main() end Game = {} function Game.Ping(a, b) pinged = { a, b } end");
    manager = AppFacade::Instance().AddManager<LuaManager>();
    manager->InitStart(nullptr);
    lua = manager->mainLua();
  }
  void TearDown() override { engine::Engine::Reset(); }

  zr5::test::TempPackage package;
  LuaManager* manager = nullptr;
  engine::LuaState* lua = nullptr;
};

TEST_F(CoreLuaTest, ScriptsCallFunctionsByNameThroughTheFacadesHostAndCleanMemory) {
  ASSERT_NE(lua, nullptr);
  lua->DoString("Brimwick.Util.CallMethod('Game', 'Ping', 1, 'two')");
  EXPECT_EQ(Eval<std::string>(*lua, "pinged[1] .. pinged[2]"), "1two");
  engine::LogCapture log;
  lua->DoString(
      "pinged = nil Brimwick.Util.CallMethod('Game', 'Missing') Brimwick.Util.CallMethod('No', 'Ping')");
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_TRUE(Eval<bool>(*lua, "pinged == nil"));
  lua->DoString("Brimwick.Util.ClearMemory()");
  EXPECT_EQ(Eval<int>(*lua, "1 + 1"), 2);
  // The managers' base is a class of its own.
  EXPECT_EQ(Eval<std::string>(*lua, "type(Brimwick.Base)"), "table");
}

}  // namespace
}  // namespace Brimwick
