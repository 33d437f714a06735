/*
 * Checks signed distances to a plane and the test of a box against a set of planes. The side the
 * normal points to counts as inside, and a box is rejected once it lies wholly behind any one
 * plane.
 */
#include "engine/math/plane.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

TEST(PlaneTest, DistancesAreSignedByTheNormal) {
  const Plane floor = Plane::FromNormalAndPoint(Vector3(0, 1, 0), Vector3(0, 2, 0));
  EXPECT_FLOAT_EQ(floor.GetDistanceToPoint(Vector3(5, 5, 5)), 3.0f);
  EXPECT_FLOAT_EQ(floor.GetDistanceToPoint(Vector3(0, -1, 0)), -3.0f);
  EXPECT_TRUE(floor.GetSide(Vector3(0, 3, 0)));
  // A point exactly on the plane is not on the positive side.
  EXPECT_FALSE(floor.GetSide(Vector3(0, 2, 0)));
}

TEST(PlaneTest, ABoxOverlapsThePlanesWhenPartOfItIsOnTheInsideOfEach) {
  // The slab 0 <= x <= 10 as two inward-facing planes.
  const std::vector<Plane> slab = {Plane(Vector3(1, 0, 0), 0.0f), Plane(Vector3(-1, 0, 0), 10.0f)};
  struct Case {
    const char* name;
    Bounds box;
    bool overlaps;
  };
  // The second vector is the half size: the box centred at x = 11 reaches down to 10 and just
  // touches, which counts as overlap.
  const Case cases[] = {
      {"inside", {Vector3(5, 0, 0), Vector3(1, 1, 1)}, true},
      {"crossing the lower plane", {Vector3(0, 0, 0), Vector3(1, 1, 1)}, true},
      {"touching the upper plane from outside", {Vector3(11, 0, 0), Vector3(1, 1, 1)}, true},
      {"below", {Vector3(-2, 0, 0), Vector3(1, 1, 1)}, false},
      {"above", {Vector3(12, 5, 5), Vector3(1, 1, 1)}, false},
      {"larger than the slab", {Vector3(5, 0, 0), Vector3(20, 1, 1)}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(PlanesOverlapBox(slab, c.box), c.overlaps) << c.name;
  // With no planes, nothing can rule the box out.
  EXPECT_TRUE(PlanesOverlapBox({}, Bounds{Vector3(100, 0, 0), Vector3(1, 1, 1)}));
  // A tilted plane: the box's nearest corner, not its centre, decides.
  const Plane diagonal = Plane::FromNormalAndPoint(Vector3(0.70710678f, 0.70710678f, 0), Vector3(0, 0, 0));
  // The corner nearest the inside is (0.1, 0.1), in front of the plane although the centre is
  // behind it. In the next case that corner is (-0.5, -0.5), still behind.
  EXPECT_TRUE(PlanesOverlapBox({&diagonal, 1}, Bounds{Vector3(-0.9f, -0.9f, 0), Vector3(1, 1, 1)}));
  EXPECT_FALSE(PlanesOverlapBox({&diagonal, 1}, Bounds{Vector3(-1.5f, -1.5f, 0), Vector3(1, 1, 1)}));
}

}  // namespace
}  // namespace engine
