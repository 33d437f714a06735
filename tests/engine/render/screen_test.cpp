/*
 * Checks that Screen is a view of the device facts: its getters read them, its setters write them,
 * and replacing the device changes what the screen reports. Negative sizes and densities are
 * stored as zero.
 */
#include "engine/render/screen.h"

#include <gtest/gtest.h>

#include "engine/platform/device.h"

namespace engine {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  // The facts are global, so a size or device set by one case would otherwise reach the next.
  void TearDown() override { Device::Reset(); }
};

TEST_F(ScreenTest, ReadsAndWritesTheDeviceFacts) {
  EXPECT_EQ(Screen::Width(), Device::Facts().screenWidth);
  EXPECT_EQ(Screen::Height(), Device::Facts().screenHeight);
  EXPECT_EQ(Screen::Dpi(), Device::Facts().screenDpi);
  Screen::SetSize(1280, 720);
  Screen::SetDpi(160.0f);
  EXPECT_EQ(Device::Facts().screenWidth, 1280);
  EXPECT_EQ(Device::Facts().screenHeight, 720);
  EXPECT_EQ(Device::Facts().screenDpi, 160.0f);
  // The sleep time-out keeps the system's setting until it is set.
  EXPECT_EQ(Screen::SleepTimeout(), Screen::kSystemSetting);
  Screen::SetSleepTimeout(Screen::kNeverSleep);
  EXPECT_EQ(Device::Facts().sleepTimeout, -1);
  // An injected device is what the screen reports.
  DeviceFacts facts;
  facts.screenWidth = 640;
  facts.screenHeight = 480;
  facts.screenDpi = 0.0f;
  Device::Set(facts);
  EXPECT_EQ(Screen::Width(), 640);
  EXPECT_EQ(Screen::Height(), 480);
  EXPECT_EQ(Screen::Dpi(), 0.0f);
}

TEST_F(ScreenTest, NegativeValuesCountAsZero) {
  // Each side is limited separately: -5 becomes 0 while the height of 10 is kept.
  Screen::SetSize(-5, 10);
  Screen::SetDpi(-1.0f);
  EXPECT_EQ(Screen::Width(), 0);
  EXPECT_EQ(Screen::Height(), 10);
  EXPECT_EQ(Screen::Dpi(), 0.0f);
}

}  // namespace
}  // namespace engine
