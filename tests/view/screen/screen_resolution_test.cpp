/*
 * Checks how a design size is chosen from screen, quality and memory, and how the real screen is
 * then set to a scaled size of the same shape as the device. The tests set the screen and device
 * facts first, add the component, then call AdjustResolution before setDesignContentScale, because
 * the second works from what the first stored. The engine and device state are shared between
 * tests and put back after each one.
 */
#include "view/screen/screen_resolution.h"

#include <gtest/gtest.h>

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "engine/render/screen.h"
#include "foundation/config/user_config.h"

namespace {

using engine::Engine;

class ScreenResolutionTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Engine::Reset();
    engine::Device::Reset();
  }
  ScreenResolution* Make() {
    return engine::SceneObject::Create("StartScene")->AddComponent<ScreenResolution>();
  }
};

// The scaled size keeps one design side and stretches the other to the screen's shape. For
// 1600x1200 with a 1920x1080 design the width stays 1920 and the height becomes 1920 * 1200 / 1600
// = 1440. The two 1280x720 rows pin the memory limit: 1024 MB still counts as little, 1025 does
// not.
TEST_F(ScreenResolutionTest, DesignAndScreenSizesByScreenQualityAndMemory) {
  struct Case {
    int w, h, quality, memory;
    int designW, designH, scaleW, scaleH;
  };
  const Case cases[] = {
      {2340, 1080, 1, 4096, 1600, 900, 1950, 900},  // wider: the width follows the screen
      {1280, 720, 0, 1024, 1120, 630, 1120, 630},   // little memory
      {1280, 720, 0, 1025, 1280, 720, 1280, 720},
      {1024, 768, 2, 4096, 1024, 768, 1024, 768},     // a small screen keeps its size
      {1600, 1200, 2, 4096, 1920, 1080, 1920, 1440},  // narrower: the height follows the screen
      {2248, 1080, 1, 4096, 1600, 900, 1872, 900},    // 1873 made even
      {1920, 1080, 7, 4096, 1920, 1080, 1920, 1080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " q" << c.quality);
    engine::Screen::SetSize(c.w, c.h);
    engine::Device::Facts().systemMemoryMB = c.memory;
    Config::User_Config::quality = c.quality;
    ScreenResolution* sr = Make();
    // Nothing is reset between the rows, so the newest component has to take over as the instance.
    EXPECT_EQ(ScreenResolution::Instance(), sr);
    // The screen size is taken when the component is added, before AdjustResolution, so SetSize
    // has to come first.
    EXPECT_EQ(sr->defaultWidth, c.w);
    sr->AdjustResolution();
    EXPECT_EQ(sr->designWidth, c.designW);
    EXPECT_EQ(sr->designHeight, c.designH);
    sr->setDesignContentScale();
    EXPECT_EQ(sr->scaleWidth, c.scaleW);
    EXPECT_EQ(sr->scaleHeight, c.scaleH);
    EXPECT_EQ(engine::Screen::Width(), c.scaleW);
    EXPECT_EQ(engine::Screen::Height(), c.scaleH);
  }
}

TEST_F(ScreenResolutionTest, LaterCallsReapplyTheStoredSizeMadeEven) {
  engine::Screen::SetSize(2340, 1080);
  ScreenResolution* sr = Make();
  // A stored size that is already set is used again instead of being worked out from the design
  // size.
  sr->scaleWidth = 1001;
  sr->scaleHeight = 501;
  engine::LogCapture log;
  sr->setDesignContentScale();
  EXPECT_EQ(sr->scaleWidth, 1000);
  // Evening out applies to the width alone: 1001 drops to 1000 while the odd 501 stays.
  EXPECT_EQ(sr->scaleHeight, 501);
  EXPECT_TRUE(log.Contains("Default Resolution: 2340 x 1080"));
  EXPECT_TRUE(log.Contains("Set Screen: 1000x501"));
  sr->scaleWidth = 0;  // a height without width: nothing happens
  sr->setDesignContentScale();
  EXPECT_EQ(engine::Screen::Width(), 1000);
  EXPECT_EQ(sr->scaleWidth, 0);
}

// The platform is set before the component is made, and the mode is read after the size has been
// applied.
TEST_F(ScreenResolutionTest, TheScreenIsFullScreenExceptInTheWindowsPlayer) {
  for (auto [platform, fullScreen] : {std::pair{engine::RuntimePlatform::Android, true},
                                      std::pair{engine::RuntimePlatform::WindowsPlayer, false},
                                      std::pair{engine::RuntimePlatform::LinuxPlayer, true}}) {
    engine::Device::Facts().platform = platform;
    ScreenResolution* sr = Make();
    sr->AdjustResolution();
    sr->setDesignContentScale();
    EXPECT_EQ(engine::Screen::FullScreen(), fullScreen) << static_cast<int>(platform);
  }
}

TEST_F(ScreenResolutionTest, KeptAcrossLoadsAndNeverABangScreen) {
  ScreenResolution* sr = Make();
  // The object has moved to the engine's kept scene, which is how it survives a scene load.
  EXPECT_EQ(sr->GetSceneObject()->SceneHandle(), Engine::Get().KeptSceneHandle());
  EXPECT_FALSE(sr->IsBangScreen());
  EXPECT_EQ(sr->bangOffset, 0);
  EXPECT_EQ(ScreenResolution::GetInstance(), sr);
}

}  // namespace
