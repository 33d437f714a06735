#include "startup/debug/fps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/gui.h"
#include "engine/core/time.h"
#include "engine/platform/device.h"
#include "engine/render/screen.h"
#include "startup/debug/debug_manager.h"

namespace {

using Status = Fps::Status;
using Report = std::pair<Status, std::int32_t>;

// The monitor on a stepped clock: each frame moves the local clock by the frame's length.
class FpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Time::SetTargetFrameRate(30);
    Fps::SetClock([this] { return ticks; });
    fps = engine::SceneObject::Create("fps")->AddComponent<Fps>();
    // Its start hook clears the measurement at the first frame.
    engine::Engine::Get().Step(1.0f / 30);
  }
  void TearDown() override {
    Fps::SetClock(nullptr);
    Fps::mLastFps = 0;
    engine::Engine::Reset();
    engine::Device::Reset();
  }
  // `count` frames of `seconds` each.
  void Frames(int count, double seconds) {
    for (int i = 0; i < count; ++i) {
      ticks += static_cast<std::int64_t>(seconds * 1e7);
      engine::Engine::Get().Step(static_cast<float>(seconds));
    }
  }
  // Frames at a fixed measured rate: the clock stands still, so the last measurement stays.
  void FramesAt(std::int64_t rate, int count) {
    Fps::mLastFps = rate;
    for (int i = 0; i < count; ++i) engine::Engine::Get().Step(1.0f / 30);
  }
  Fps::FPSDelegate Recorder() {
    return [this](Status status, std::int32_t value) { reports.emplace_back(status, value); };
  }

  std::int64_t ticks = 5'000'000'000;
  Fps* fps = nullptr;
  std::vector<Report> reports;
};

TEST_F(FpsTest, MeasuresOnceASecondAndSamplesNothingBefore) {
  fps->SetLimitData(1, 100, 0, Recorder());
  // The set-up's frame started the clock: 20 more frames of 50 ms make the first whole second, and the
  // frame that started it counts.
  Frames(19, 0.05);
  EXPECT_EQ(Fps::mLastFps, 0);
  EXPECT_EQ(fps->curFrameCount, 0) << "nothing is sampled before the first measurement";
  Frames(1, 0.05);
  EXPECT_EQ(Fps::mLastFps, 21);
  EXPECT_EQ(fps->curFrameCount, 1);
  Frames(20, 0.05);
  EXPECT_EQ(Fps::mLastFps, 20);
  // 11 frames in 1.5 s: 7.33 a second, truncated.
  Frames(10, 0.05);
  Frames(1, 1.0);
  EXPECT_EQ(Fps::mLastFps, 7);
}

// The acceptance path: windows of 5 s at 30 frames a second, a limit of 20 and a rest of 10 s.
TEST_F(FpsTest, LimitedThenUnlockLimitThenARestThenLimitedAgain) {
  fps->SetLimitData(5, 20, 10, Recorder());
  EXPECT_EQ(fps->maxFrameCount, 150);
  FramesAt(20, 150);
  EXPECT_EQ(reports, (std::vector<Report>{{Status::Limited, 20}}));
  // Already Limited: a low window reports nothing.
  FramesAt(15, 150);
  EXPECT_EQ(reports.size(), 1u);
  FramesAt(25, 150);
  EXPECT_EQ(reports, (std::vector<Report>{{Status::Limited, 20}, {Status::UnlockLimit, 25}}));
  EXPECT_FLOAT_EQ(fps->mCurUnlockTime, 10.0f);
  // 10 s of rest: nothing is sampled.
  FramesAt(5, 299);
  EXPECT_EQ(fps->mCurStatus, Status::UnlockLimit);
  EXPECT_EQ(fps->curFrameCount, 0);
  FramesAt(5, 1);
  EXPECT_EQ(fps->mCurStatus, Status::None);
  // Then a high window reports nothing (None stays None) and a low one is Limited again.
  FramesAt(30, 150);
  EXPECT_EQ(reports.size(), 2u);
  FramesAt(12, 150);
  EXPECT_EQ(reports.back(), (Report{Status::Limited, 12}));
}

TEST_F(FpsTest, SetLimitDataKeepsTheFrameCountOfTheWindowAndResetStopsDetection) {
  // Right after construction detection runs with 150 frames and a limit of 10, without a callback.
  EXPECT_EQ(fps->maxFrameCount, 150);
  EXPECT_EQ(fps->limitFps, 10);
  FramesAt(30, 100);
  EXPECT_EQ(fps->curFrameCount, 100);
  // Midway: the sum restarts, the count does not, so the window ends 50 frames later with a low average.
  fps->SetLimitData(5, 20, 10, Recorder());
  FramesAt(30, 50);
  EXPECT_EQ(reports, (std::vector<Report>{{Status::Limited, 10}}));
  fps->Reset();
  EXPECT_EQ(fps->maxFrameCount, 0);
  EXPECT_FALSE(fps->fpsCallback);
  FramesAt(1, 300);
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(fps->curFrameCount, 0);
}

TEST_F(FpsTest, PausingRestartsTheWindow) {
  fps->SetLimitData(1, 20, 0, Recorder());
  FramesAt(10, 20);
  EXPECT_EQ(fps->curFrameCount, 20);
  engine::Engine::Get().SetPaused(true);
  EXPECT_EQ(fps->curFrameCount, 0);
  EXPECT_EQ(fps->totalFps, 0);
  FramesAt(10, 60);
  EXPECT_TRUE(reports.empty()) << "nothing is sampled while paused";
  engine::Engine::Get().SetPaused(false);
  FramesAt(10, 30);
  EXPECT_EQ(reports, (std::vector<Report>{{Status::Limited, 10}}));
}

TEST_F(FpsTest, DevelopmentBuildsDrawTheRateWhileTheOverlayButtonsAreHidden) {
  engine::Screen::SetSize(1280, 720);
  FramesAt(30, 1);
  EXPECT_TRUE(engine::Gui::Find("fps: 30").empty()) << "release builds draw nothing";
  engine::Device::Facts().debugBuild = true;
  struct Case {
    std::int64_t rate;
    engine::Color color;
  };
  const Case cases[] = {{26, {0, 1, 0, 1}}, {25, {1, 1, 0, 1}}, {16, {1, 1, 0, 1}}, {15, {1, 0, 0, 1}}};
  for (const Case& c : cases) {
    FramesAt(c.rate, 1);
    const auto drawn = engine::Gui::Find("fps: " + std::to_string(c.rate));
    ASSERT_EQ(drawn.size(), 1u) << c.rate;
    EXPECT_EQ(drawn[0].position, engine::Rect(1100, 48, 320, 240));
    EXPECT_EQ(drawn[0].style.textColor, c.color) << c.rate;
  }
  DebugManager* overlay = engine::SceneObject::Create("overlay")->AddComponent<DebugManager>();
  overlay->open = true;
  FramesAt(30, 1);
  EXPECT_TRUE(engine::Gui::Find("fps: 30").empty());
  overlay->open = false;
  FramesAt(30, 1);
  EXPECT_EQ(engine::Gui::Find("fps: 30").size(), 1u);
}

TEST_F(FpsTest, InitSetsTheStyleInDevelopmentBuildsOnly) {
  // The singleton's creation does not run it.
  EXPECT_EQ(fps->style.fontSize, 0);
  fps->Init();
  EXPECT_EQ(fps->style.fontSize, 0);
  engine::Device::Facts().debugBuild = true;
  fps->Init();
  EXPECT_EQ(fps->style.fontSize, 20);
  EXPECT_EQ(Fps::TickToMilliSec(123456789), 12345);
}

}  // namespace
