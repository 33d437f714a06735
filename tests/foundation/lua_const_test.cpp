/*
 * Sets the device's folders, checks the Lua paths and switches derived from them, then resets the
 * device facts, which are shared and would otherwise reach other tests.
 */
#include "foundation/lua_const.h"

#include <gtest/gtest.h>

namespace {

TEST(LuaConstTest, FoldersFollowTheDeviceFacts) {
  engine::Device::Facts().dataPath = "/pkg";
  engine::Device::Facts().persistentDataPath = "/files";
  EXPECT_EQ(LuaConst::luaDir(), "/pkg/Brimwick/Lua");
  EXPECT_EQ(LuaConst::bindingLuaDir(), "/pkg/Binding/Lua");
  EXPECT_EQ(LuaConst::luaResDir(), "/files/Android/Lua");
  EXPECT_EQ(LuaConst::osDir(), "Android");
  EXPECT_TRUE(LuaConst::openLuaSocket);
  EXPECT_FALSE(LuaConst::openLuaDebugger);
  engine::Device::Reset();
}

}  // namespace
