#include "core/performance_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"

namespace {

// A stand-in mesh asset: the test only needs an object to hand to the drawer.
class FakeMesh : public engine::Object {};

class PerformanceTestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test = engine::SceneObject::Create("camera")->AddComponent<PerformanceTest>();
    test->mesh = &mesh;
    test->mat = std::make_shared<engine::Material>();
    // Each draw advances the stopwatch's clock by `drawNanoseconds`.
    PerformanceTest::SetClock([this] { return now; });
    PerformanceTest::SetMeshDrawer([this](const engine::Object& m, const engine::Material&,
                                          const engine::Vector3& position, const engine::Quaternion&) {
      EXPECT_EQ(&m, &mesh);
      EXPECT_EQ(position, engine::Vector3(0, 0, -10000));
      ++draws;
      now += drawNanoseconds;
    });
  }
  void TearDown() override {
    PerformanceTest::ResetHooks();
    engine::Engine::Reset();
  }

  FakeMesh mesh;
  PerformanceTest* test = nullptr;
  std::int64_t now = 0;
  std::int64_t drawNanoseconds = 0;
  int draws = 0;
};

constexpr const char* kNbsp = "\u00a0";

TEST_F(PerformanceTestTest, BeginsThenMeasuresTenFramesAndLogsOnce) {
  engine::LogCapture log;
  test->OnCameraRendered();
  EXPECT_EQ(test->_State, 1);
  EXPECT_EQ(draws, 0);
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].message,
            std::string("Performance") + kNbsp + "test" + kNbsp + "begin----------------");

  // 40 us a draw: 4 ms a batch, so the fifth batch passes 16 ms (20 ms, 500 draws).
  drawNanoseconds = 40000;
  for (int frame = 1; frame <= 9; ++frame) test->OnCameraRendered();
  EXPECT_EQ(test->_FrameCount, 9);
  EXPECT_EQ(test->_TotalDrawTimes, 9 * 500);
  EXPECT_EQ(test->_TotalDrawMilliseconds, 9 * 20);
  EXPECT_FLOAT_EQ(test->TestScore, 25.0f);
  EXPECT_EQ(log.Entries().size(), 1u);

  test->OnCameraRendered();
  EXPECT_EQ(test->_State, 2);
  ASSERT_EQ(log.Entries().size(), 2u);
  const std::string s = kNbsp;
  EXPECT_EQ(log.Entries()[1].message, "Performance" + s + "test" + s + "draw" + s + "mesh" + s +
                                          "time(MS):" + s + "20," + s + "draw" + s + "times:" + s + "500," +
                                          s + "score:" + s + "25");
  EXPECT_FALSE(test->Finished);
  test->OnCameraRendered();
  EXPECT_TRUE(test->Finished);
  EXPECT_EQ(draws, 10 * 500);
}

TEST_F(PerformanceTestTest, BatchLimitAndZeroMilliseconds) {
  struct Case {
    std::int64_t drawNanoseconds;
    int draws;
    std::int64_t milliseconds;
    float score;
  };
  const Case cases[] = {
      {0, 100000, 0, 0.0f},          // nothing measurable: every batch, no score
      {160, 100000, 16, 6250.0f},    // 16 ms in all stays at the limit: all 1000 batches
      {1700, 10000, 17, 588.2353f},  // passes 16 ms with the hundredth batch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawNanoseconds);
    test->_State = 1;
    test->_FrameCount = 0;
    test->_TotalDrawTimes = 0;
    test->_TotalDrawMilliseconds = 0;
    draws = 0;
    drawNanoseconds = c.drawNanoseconds;
    test->OnCameraRendered();
    EXPECT_EQ(draws, c.draws);
    EXPECT_EQ(test->_TotalDrawTimes, c.draws);
    EXPECT_EQ(test->_TotalDrawMilliseconds, c.milliseconds);
    EXPECT_FLOAT_EQ(test->TestScore, c.score);
  }
}

// The engine runs the test after each rendering of the camera it sits on: the first frame begins it, ten
// more measure, the next finishes it. Without a camera nothing renders, so nothing runs.
TEST_F(PerformanceTestTest, TheEngineRunsItAfterEachFrameOfItsCamera) {
  drawNanoseconds = 40000;
  engine::Engine::Get().Step(0.02f);
  EXPECT_EQ(test->_State, 0);
  test->GetSceneObject()->AddComponent<engine::Camera>();
  engine::Engine::Get().Step(0.02f);
  EXPECT_EQ(test->_State, 1);
  for (int frame = 0; frame < 10; ++frame) engine::Engine::Get().Step(0.02f);
  EXPECT_EQ(test->_State, 2);
  EXPECT_EQ(test->_FrameCount, 10);
  EXPECT_FALSE(test->Finished);
  engine::Engine::Get().Step(0.02f);
  EXPECT_TRUE(test->Finished);
}

TEST_F(PerformanceTestTest, WithoutMeshOrMaterialEndsWithAnError) {
  test->mat = nullptr;
  test->_State = 1;
  engine::LogCapture log;
  test->OnCameraRendered();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "needs a mesh and a material"));
  EXPECT_EQ(test->_State, 2);
  EXPECT_EQ(draws, 0);
}

}  // namespace
