/*
 * Checks the ready-made Android answers that AndroidDevice installs in the test double: battery,
 * clipboard, push and restart calls. Each test reaches them through the bridge, as client code
 * would, and then compares the answer or the recorded call. Install runs before each test because
 * the reset afterwards clears the double.
 */
#include "engine/platform/android_device.h"

#include <gtest/gtest.h>

#include "engine/platform/android_bridge.h"
#include "engine/platform/android_double.h"
#include "engine/platform/clipboard.h"

namespace engine {
namespace {

class AndroidDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { AndroidDevice::Install(); }
  void TearDown() override {
    AndroidDouble::Reset();
    // The clipboard is separate from the double, so a copied text would otherwise stay for the
    // next test.
    Clipboard::SetText("");
  }
  // Looks the activity up again on each call, using the default class name.
  AndroidObject Activity() const {
    return AndroidClass::Find(AndroidDeviceNames{}.activityClass).GetStaticObject("currentActivity");
  }
};

TEST_F(AndroidDeviceTest, BatteryAnswersWhatWasSet) {
  // The answers before any SetBattery call: 0 for the stats and 100 for the level.
  EXPECT_EQ(Activity().CallInt("getBatteryStats"), 0);
  EXPECT_EQ(Activity().CallInt("getBatteryLevel"), 100);
  AndroidDevice::SetBattery(1, 9);
  EXPECT_EQ(Activity().CallInt("getBatteryStats"), 1);
  EXPECT_EQ(Activity().CallInt("getBatteryLevel"), 9);
}

TEST_F(AndroidDeviceTest, ACopiedTextBecomesTheClipboardsAndIsRecorded) {
  Activity().Call("copyToClipboard", {std::string("invite-42")});
  EXPECT_EQ(Clipboard::GetText(), "invite-42");
  EXPECT_EQ(AndroidDouble::Get().CallsTo("copyToClipboard").at(0).args,
            std::vector<BridgeValue>{std::string("invite-42")});
  // Without its text argument the call fails instead of copying an empty text.
  EXPECT_THROW(Activity().Call("copyToClipboard"), AndroidError);
}

TEST_F(AndroidDeviceTest, PushAndRestartCallsAreOnlyRecorded) {
  AndroidDeviceNames names;
  // Each call in the chain needs an object from the one before, so a missing answer would already
  // throw here.
  AndroidClass::Find(names.pushManagerClass)
      .CallStaticObject("getInstance")
      .Call("startPushServices", {std::string("p")});
  AndroidObject running = AndroidClass::Find(names.playerClass).GetStaticObject("currentActivity");
  AndroidObject intent = running.CallObject("getPackageManager")
                             .CallObject("getLaunchIntentForPackage", {std::string("com.zr5.client")})
                             .CallObject("setFlags", {std::int32_t{0x10008000}});
  running.Call("startActivity", {intent.Ref()});
  running.Call("finish");
  AndroidClass process = AndroidClass::Find("android.os.Process");
  // The process id comes from the double itself, so the recorded argument must equal kPid.
  process.CallStatic("killProcess", {process.CallStaticInt("myPid")});
  // Still here: the kill was recorded, not carried out.
  EXPECT_EQ(AndroidDouble::Get().CallsTo("killProcess").at(0).args,
            std::vector<BridgeValue>{AndroidDevice::kPid});
  EXPECT_EQ(AndroidDouble::Get().CallsTo("startPushServices").size(), 1u);
}

}  // namespace
}  // namespace engine
