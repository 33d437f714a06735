/*
 * Checks that Ray scales its direction to unit length, making GetPoint's argument a true distance,
 * and leaves a zero direction at zero.
 */
#include "engine/math/ray.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(RayTest, DirectionIsUnitAndPointsLieAlongIt) {
  const Ray ray(Vector3(1.0f, 2.0f, 3.0f), Vector3(0.0f, 0.0f, 10.0f));
  EXPECT_EQ(ray.direction, Vector3::Forward);
  EXPECT_EQ(ray.GetPoint(4.0f), Vector3(1.0f, 2.0f, 7.0f));
  EXPECT_EQ(Ray(Vector3::Zero, Vector3::Zero).direction, Vector3::Zero);
}

}  // namespace
}  // namespace engine
