#include "foundation/config/lua_const.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/platform/device.h"

namespace {

class LuaConstTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::Device::Reset(); }
};

// The folders are taken from the device facts whenever they are asked for, never kept from the first
// time: a package that moves (a new run's, a test's) moves them with it.
TEST_F(LuaConstTest, TheFoldersFollowTheDeviceFactsAsTheyChange) {
  struct Case {
    std::string dataPath, persistentPath;
  };
  for (const Case& c : {Case{"/pkg", "/files"}, Case{"/moved/pkg", "/moved/files"}}) {
    engine::Device::Facts().dataPath = c.dataPath;
    engine::Device::Facts().persistentDataPath = c.persistentPath;
    EXPECT_EQ(LuaConst::luaDir(), c.dataPath + "/Brimwick/Lua");
    EXPECT_EQ(LuaConst::bindingLuaDir(), c.dataPath + "/Binding/Lua");
    // The data folder's scripts sit in the platform folder that the update's paths use.
    EXPECT_EQ(LuaConst::luaResDir(), c.persistentPath + "/" + std::string(LuaConst::osDir()) + "/Lua");
  }
}

// Switches a run changed go with the run.
TEST_F(LuaConstTest, AnEngineResetGivesTheSwitchesTheirInitialValues) {
  const bool socket = LuaConst::openLuaSocket;
  const bool debugger = LuaConst::openLuaDebugger;
  LuaConst::openLuaSocket = !socket;
  LuaConst::openLuaDebugger = !debugger;
  engine::Engine::Reset();
  EXPECT_EQ(LuaConst::openLuaSocket, socket);
  EXPECT_EQ(LuaConst::openLuaDebugger, debugger);
}

}  // namespace
