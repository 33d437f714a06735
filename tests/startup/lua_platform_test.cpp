// The SDK bridge from the scripts' side: a login that the platform answers reaches a script handler.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/lua/lua_state.h"
#include "engine/platform/android_double.h"
#include "network/platform/sdk_callback.h"
#include "network/platform/sdk_interface.h"
#include "startup/lua_bindings.h"
#include "support/lua_eval.h"

namespace Brimwick {
namespace {

// Puts a scripted Android activity behind the SDK bridge, so a test decides what the platform
// answers.
class LuaPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    android.DefineClass(SDKInterfaceAndroid::activityClass);
    android.DefineStaticObject(SDKInterfaceAndroid::activityClass, "currentActivity", "activity");
    BindAll(lua);
  }
  // SDKInterface::status is static and outlives the instance, so it is set back by hand; a login
  // would otherwise leave its status to the next test.
  void TearDown() override {
    lua.Close();
    SDKInterface::ResetInstance();
    SDKInterface::status = 0;
    engine::AndroidDouble::Reset();
    engine::Engine::Reset();
  }
  engine::AndroidDouble& android = engine::AndroidDouble::Get();
  engine::LuaState lua;
};

TEST_F(LuaPlatformTest, ALoginAnsweredByThePlatformReachesTheScriptHandler) {
  // The platform answers from inside the login call itself, by a message to a named object. The
  // script therefore calls InitCallback and sets its handler before Login.
  android.DefineMethod("activity", "login", [](const engine::AndroidSide& side, const auto&) {
    side.SendMessage("(sdk_callback)", "OnLoginSuc", R"({"isSuc":true,"userID":1001,"username":"amy"})");
    return engine::BridgeValue{};
  });
  lua.DoString(R"(
    SDKCallback.InitCallback()
    SDKInterface.Instance.OnLoginSuc = function(result) who = result.username; id = result.userID end
    SDKInterface.Instance:Login()
    statusAfterLogin = SDKInterface.status
  )");
  EXPECT_EQ(zr5::test::Eval<int>(lua, "statusAfterLogin"), static_cast<int>(SDKStatus::Login));
  // One frame is run before the handler's globals are read, to let the message arrive.
  engine::Engine::Get().Step(0.02f);
  EXPECT_EQ(zr5::test::Eval<std::string>(lua, "who"), "amy");
  EXPECT_EQ(zr5::test::Eval<std::string>(lua, "id"), "1001");
}

TEST_F(LuaPlatformTest, ScriptsFillPayParams) {
  // Only three fields are filled; the rest keep what PayParams.New() gave them.
  lua.DoString(R"(
    local p = PayParams.New()
    p.productId = "gem.6"
    p.price = 6
    p.union = "u1"
    json = SDKInterface.Instance:encodePayParams(p)
  )");
  std::string json = zr5::test::Eval<std::string>(lua, "json");
  // The checks search for single pairs, so the order of the keys in the JSON doesn't matter.
  EXPECT_NE(json.find("\"productId\":\"gem.6\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"price\":6"), std::string::npos) << json;
  EXPECT_NE(json.find("\"union\":\"u1\""), std::string::npos) << json;
  // productName was never set: the key is still written, with null as its value.
  EXPECT_NE(json.find("\"productName\":null"), std::string::npos) << json;
}

}  // namespace
}  // namespace Brimwick
