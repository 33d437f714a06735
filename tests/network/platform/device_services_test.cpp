/*
 * Checks which Android calls the PlatformHelper and NativeSDK functions make, using a double that
 * records target, method and arguments in place of a device. Each test runs on a newly installed
 * simulated device and then reads the recorded calls back. The double and the clipboard are static
 * state, so TearDown clears both.
 */
#include "network/platform/device_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/android_bridge.h"
#include "engine/platform/android_device.h"
#include "engine/platform/android_double.h"
#include "engine/platform/clipboard.h"
#include "engine/platform/device.h"

namespace {

using engine::AndroidDouble;
using engine::BridgeValue;

class DeviceServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::AndroidDevice::Install(); }
  void TearDown() override {
    AndroidDouble::Reset();
    engine::Clipboard::SetText("");
  }
  // Keeps the order of the calls, so comparing the whole list also catches an extra, missing or
  // misplaced call.
  static std::vector<std::string> Methods() {
    std::vector<std::string> methods;
    for (const engine::AndroidCall& call : AndroidDouble::Get().Calls()) methods.push_back(call.method);
    return methods;
  }
};

TEST_F(DeviceServicesTest, CopyToClipboardReachesTheMainActivity) {
  PlatformHelper::CopyToClipboard("邀请码 42");
  EXPECT_EQ(engine::Clipboard::GetText(), "邀请码 42");
  const auto calls = AndroidDouble::Get().CallsTo("copyToClipboard");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].target, "activity");
  EXPECT_EQ(calls[0].args, std::vector<BridgeValue>{std::string("邀请码 42")});
}

TEST_F(DeviceServicesTest, RestartRelaunchesTheOwnPackageAsANewTaskThenFinishesAndKills) {
  PlatformHelper::RestartOrKillApp();
  // The order matters: the new launch has to be requested before killProcess, which ends the
  // process making these calls.
  EXPECT_EQ(Methods(), (std::vector<std::string>{"getPackageManager", "getLaunchIntentForPackage", "setFlags",
                                                 "startActivity", "finish", "myPid", "killProcess"}));
  EXPECT_EQ(AndroidDouble::Get().CallsTo("getLaunchIntentForPackage").at(0).args,
            std::vector<BridgeValue>{engine::Device::Facts().bundleIdentifier});
  EXPECT_EQ(AndroidDouble::Get().CallsTo("setFlags").at(0).args,
            std::vector<BridgeValue>{std::int32_t{0x10008000}});
  // The reference names the same object that setFlags is removed from in the last test, so the
  // intent being started is the one obtained for the package.
  EXPECT_EQ(AndroidDouble::Get().CallsTo("startActivity").at(0).args,
            std::vector<BridgeValue>{engine::AndroidRef{"launchIntent"}});
  EXPECT_EQ(AndroidDouble::Get().CallsTo("killProcess").at(0).args,
            std::vector<BridgeValue>{engine::AndroidDevice::kPid});
}

TEST_F(DeviceServicesTest, PushServiceStartsOnThePushManager) {
  NativeSDK::StartPushService("topic=all");
  const auto calls = AndroidDouble::Get().CallsTo("startPushServices");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].target, "pushManager");
  EXPECT_EQ(calls[0].args, std::vector<BridgeValue>{std::string("topic=all")});
}

// The bridges do not catch: the calling script gets the error.
TEST_F(DeviceServicesTest, AMissingAndroidSideRaisesToTheCaller) {
  // Removes what SetUp installed, leaving the three calls without an Android side to reach.
  AndroidDouble::Reset();
  EXPECT_THROW(PlatformHelper::CopyToClipboard("x"), engine::AndroidError);
  EXPECT_THROW(PlatformHelper::RestartOrKillApp(), engine::AndroidError);
  EXPECT_THROW(NativeSDK::StartPushService("x"), engine::AndroidError);
  engine::AndroidDevice::Install();
  // With setFlags gone the restart fails at its third call, before startActivity, finish and
  // killProcess. A relaunch that cannot be prepared therefore leaves the app running.
  AndroidDouble::Get().RemoveMethod("launchIntent", "setFlags");
  EXPECT_THROW(PlatformHelper::RestartOrKillApp(), engine::AndroidError);
  EXPECT_TRUE(AndroidDouble::Get().CallsTo("killProcess").empty());
}

}  // namespace
