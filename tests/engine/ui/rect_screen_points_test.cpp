#include "engine/ui/rect_screen_points.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"

namespace engine {
namespace {

class RectScreenPointsTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
};

TEST_F(RectScreenPointsTest, TheLineOfSightMeetsTheRectanglesPlane) {
  SceneObject* rect = SceneObject::Create("rect");
  rect->GetTransform()->SetPosition(Vector3(0, 0, 10));
  rect->GetTransform()->SetLocalScale(Vector3(2, 2, 2));
  // Without a camera the screen point is read straight along z.
  Vector3 world;
  ASSERT_TRUE(ScreenPointToWorldPointInRectangle(*rect->GetTransform(), Vector2(3, 4), nullptr, world));
  EXPECT_EQ(world, Vector3(3, 4, 10));
  Vector2 local;
  ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*rect->GetTransform(), Vector2(3, 4), nullptr, local));
  EXPECT_EQ(local, Vector2(1.5f, 2.0f)) << "in the scaled rectangle's own units";

  // A camera sees through its projection: its screen centre meets the plane on its axis.
  SceneObject* eye = SceneObject::Create("eye");
  auto* camera = eye->AddComponent<Camera>();
  const Vector3 centre = camera->WorldToScreenPoint(Vector3(0, 0, 10));
  ASSERT_TRUE(
      ScreenPointToWorldPointInRectangle(*rect->GetTransform(), Vector2(centre.x, centre.y), camera, world));
  EXPECT_NEAR(world.x, 0.0f, 1e-4);
  EXPECT_NEAR(world.y, 0.0f, 1e-4);
  EXPECT_NEAR(world.z, 10.0f, 1e-4);

  // A plane behind the camera or seen edge-on is not met; the result is left as it was.
  rect->GetTransform()->SetPosition(Vector3(0, 0, -10));
  world = Vector3(7, 7, 7);
  EXPECT_FALSE(
      ScreenPointToWorldPointInRectangle(*rect->GetTransform(), Vector2(centre.x, centre.y), camera, world));
  EXPECT_EQ(world, Vector3(7, 7, 7));
  rect->GetTransform()->SetPosition(Vector3(0, 0, 10));
  rect->GetTransform()->SetLocalEulerAngles(Vector3(0, 90, 0));
  EXPECT_FALSE(ScreenPointToLocalPointInRectangle(*rect->GetTransform(), Vector2(3, 4), nullptr, local));
}

}  // namespace
}  // namespace engine
