// The device services from the scripts' side: the clipboard, the restart and the push start reach the
// app's Android side (the double records them), and a missing Android side is a script error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/lua/lua_state.h"
#include "engine/platform/android_device.h"
#include "engine/platform/android_double.h"
#include "engine/platform/clipboard.h"
#include "startup/lua_bindings.h"
#include "support/lua_eval.h"

namespace Brimwick {
namespace {

using engine::AndroidDouble;
using engine::BridgeValue;
using zr5::test::Eval;

class LuaDeviceServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::AndroidDevice::Install();
    BindAll(lua);
  }
  void TearDown() override {
    lua.Close();
    AndroidDouble::Reset();
    engine::Clipboard::SetText("");
  }
  engine::LuaState lua;
};

TEST_F(LuaDeviceServicesTest, ScriptsCopyRestartAndStartPush) {
  lua.DoString(R"(
    PlatformHelper.CopyToClipboard("code-7")
    NativeSDK.StartPushService("all")
    PlatformHelper.RestartOrKillApp()
    made = PlatformHelper.New() ~= nil and NativeSDK.New() ~= nil
  )");
  EXPECT_EQ(engine::Clipboard::GetText(), "code-7");
  EXPECT_EQ(AndroidDouble::Get().CallsTo("startPushServices").at(0).args,
            std::vector<BridgeValue>{std::string("all")});
  EXPECT_EQ(AndroidDouble::Get().CallsTo("killProcess").size(), 1u);
  EXPECT_TRUE(Eval<bool>(lua, "made"));
}

TEST_F(LuaDeviceServicesTest, AMissingAndroidSideIsAScriptError) {
  AndroidDouble::Reset();
  lua.DoString(R"(
    ok, message = pcall(PlatformHelper.CopyToClipboard, "x")
    pushOk = pcall(NativeSDK.StartPushService, "x")
  )");
  EXPECT_FALSE(Eval<bool>(lua, "ok"));
  EXPECT_FALSE(Eval<bool>(lua, "pushOk"));
  EXPECT_FALSE(Eval<std::string>(lua, "message").empty());
}

}  // namespace
}  // namespace Brimwick
