/*
 * Checks a line component on a scene object: how its point list grows, shrinks and treats bad
 * indices, how width and colour are interpolated along it, and how its points and bounding box
 * follow the object's position. Points count as world positions until useWorldSpace is switched
 * off, after which the object's transform applies to them.
 */
#include "engine/render/line_renderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// The tests create scene objects through raw pointers and do not delete them. TearDown resets the
// engine after each test, even one that a failed assertion ended early.
class LineRendererTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
};

TEST_F(LineRendererTest, ACountKeepsThePointsItCoversAndOutOfRangeIndicesChangeNothing) {
  auto* line = SceneObject::Create("line")->AddComponent<LineRenderer>();
  EXPECT_EQ(line->PositionCount(), 0);
  line->SetPositions({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  EXPECT_EQ(line->PositionCount(), 3);

  line->SetPositionCount(5);
  EXPECT_EQ(line->GetPosition(2), Vector3(3, 0, 0)) << "kept";
  EXPECT_EQ(line->GetPosition(4), Vector3::Zero) << "new points start at the origin";
  line->SetPositionCount(2);
  EXPECT_EQ(line->GetPositions(), (std::vector<Vector3>{{1, 0, 0}, {2, 0, 0}}));
  line->SetPositionCount(-3);
  EXPECT_EQ(line->PositionCount(), 0) << "below 0 counts as 0";

  // The count has just been 0, so the earlier points must not come back: both are expected at the
  // origin below.
  line->SetPositionCount(2);
  LogCapture log;
  // With two points, 2 is the first index past the end. Each bad write logs one error, hence
  // exactly 3.
  for (int index : {-1, 2, 100}) line->SetPosition(index, {9, 9, 9});
  EXPECT_EQ(log.Count(LogLevel::Error), 3u);
  EXPECT_EQ(line->GetPositions(), (std::vector<Vector3>{Vector3::Zero, Vector3::Zero}));
  // Reading out of range gives the zero vector.
  EXPECT_EQ(line->GetPosition(7), Vector3::Zero);
  line->SetPosition(1, {0, 4, 0});
  EXPECT_EQ(line->GetPosition(1), Vector3(0, 4, 0));
}

TEST_F(LineRendererTest, WidthsAndColoursRunFromTheFirstPointToTheLast) {
  auto* line = SceneObject::Create("line")->AddComponent<LineRenderer>();
  EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 1);
  EXPECT_EQ(line->ColorAt(0.3f), Color::White);
  EXPECT_EQ(line->shadowCastingMode, ShadowCastingMode::On);
  EXPECT_TRUE(line->receiveShadows);
  line->startWidth = 2;
  line->endWidth = 4;
  line->widthMultiplier = 0.5f;
  line->startColor = Color::Black;
  line->endColor = Color::White;
  // Width is interpolated first and then multiplied: halfway, 2 to 4 gives 3, times 0.5 is 1.5.
  // Position 3 is clamped to 1, giving 4 x 0.5 = 2.
  EXPECT_FLOAT_EQ(line->WidthAt(0), 1);
  EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 1.5f);
  EXPECT_FLOAT_EQ(line->WidthAt(3), 2) << "clamped to the last point";
  EXPECT_FLOAT_EQ(line->ColorAt(0.25f).r, 0.25f);
}

TEST_F(LineRendererTest, LocalPointsMoveWithTheObjectAndTheBoxHoldsTheWidth) {
  SceneObject* object = SceneObject::Create("line");
  object->GetTransform()->SetPosition({10, 0, 0});
  auto* line = object->AddComponent<LineRenderer>();
  EXPECT_EQ(line->WorldBounds().center, Vector3(10, 0, 0)) << "no points: a zero box at the object";
  line->SetPositions({{0, 0, 0}, {0, 0, 4}});
  EXPECT_EQ(line->WorldPositions()[1], Vector3(0, 0, 4)) << "world points stay where they are";
  line->useWorldSpace = false;
  EXPECT_EQ(line->WorldPositions()[1], Vector3(10, 0, 4));
  line->startWidth = 2;
  // The local points now lie at (10, 0, 0) and (10, 0, 4). Half the start width, 1, is added on
  // every side, so x runs from 9 to 11 and z from -1 to 5.
  const Bounds box = line->WorldBounds();
  EXPECT_EQ(box.Min(), Vector3(9, -1, -1));
  EXPECT_EQ(box.Max(), Vector3(11, 1, 5));
}

}  // namespace
}  // namespace engine
