/*
 * Checks the edge arithmetic of Rect and RectInt, which are built from a corner and a size, and of
 * Bounds, which is built from a centre and half sizes. The rectangles leave out their maximum
 * edges and do not overlap when they merely touch, while Bounds counts its faces as inside and as
 * intersecting.
 */
#include "engine/math/rect.h"

#include <gtest/gtest.h>

#include <functional>

namespace engine {
namespace {

TEST(RectTest, SettingAnEdgeKeepsTheOppositeEdge) {
  struct Case {
    const char* name;
    std::function<void(Rect&)> set;
    float xMin, xMax, yMin, yMax;
  };
  // Every case starts from x 10..50, y 20..80.
  const Case cases[] = {
      {"xMin", [](Rect& r) { r.SetXMin(0.0f); }, 0.0f, 50.0f, 20.0f, 80.0f},
      {"xMin past xMax", [](Rect& r) { r.SetXMin(60.0f); }, 60.0f, 50.0f, 20.0f, 80.0f},
      {"xMax", [](Rect& r) { r.SetXMax(30.0f); }, 10.0f, 30.0f, 20.0f, 80.0f},
      {"yMin", [](Rect& r) { r.SetYMin(30.0f); }, 10.0f, 50.0f, 30.0f, 80.0f},
      {"yMax", [](Rect& r) { r.SetYMax(100.0f); }, 10.0f, 50.0f, 20.0f, 100.0f},
  };
  for (const Case& c : cases) {
    // Built anew for each row, since the setter changes it. The arguments are x, y, width and
    // height, so the far edges are 10 + 40 and 20 + 60.
    Rect r(10.0f, 20.0f, 40.0f, 60.0f);
    c.set(r);
    // Checks all four edges, so a setter that moved the rectangle instead of resizing it would
    // show up at the opposite edge. Moving xMin to 60 leaves xMax at 50, a negative width that is
    // kept as it is.
    EXPECT_EQ(r.xMin(), c.xMin) << c.name;
    EXPECT_EQ(r.xMax(), c.xMax) << c.name;
    EXPECT_EQ(r.yMin(), c.yMin) << c.name;
    EXPECT_EQ(r.yMax(), c.yMax) << c.name;
  }

  RectInt ri(1, 2, 3, 4);  // x 1..4, y 2..6
  ri.SetXMin(0);
  ri.SetYMax(10);
  // The edges are now x 0..4 and y 2..10, hence width 4 and height 8.
  EXPECT_EQ(ri, RectInt(0, 2, 4, 8));
}

TEST(RectTest, CentreSizeAndMinMax) {
  Rect r = Rect::MinMaxRect(-1.0f, 2.0f, 3.0f, 8.0f);
  EXPECT_EQ(r, Rect(-1.0f, 2.0f, 4.0f, 6.0f));
  EXPECT_EQ(r.center(), Vector2(1.0f, 5.0f));
  EXPECT_EQ(r.size(), Vector2(4.0f, 6.0f));
  r.SetCenter(Vector2(0.0f, 0.0f));
  EXPECT_EQ(r, Rect(-2.0f, -3.0f, 4.0f, 6.0f));  // moved, same size
  r.SetPosition(Vector2(5.0f, 5.0f));
  EXPECT_EQ(r.xMax(), 9.0f);
  // The centre of an integer rectangle is a float vector, so an odd size keeps its half.
  EXPECT_EQ(RectInt(0, 0, 3, 3).center(), Vector2(1.5f, 1.5f));
}

TEST(RectTest, ContainsIncludesTheMinimumEdgesOnly) {
  const Rect r(0.0f, 0.0f, 10.0f, 5.0f);
  EXPECT_TRUE(r.Contains(Vector2(0.0f, 0.0f)));
  EXPECT_TRUE(r.Contains(Vector2(9.99f, 4.99f)));
  EXPECT_FALSE(r.Contains(Vector2(10.0f, 1.0f)));
  EXPECT_FALSE(r.Contains(Vector2(1.0f, 5.0f)));
  EXPECT_FALSE(r.Contains(Vector2(-0.01f, 1.0f)));
  const RectInt ri(0, 0, 2, 2);
  EXPECT_TRUE(ri.Contains(Vector2Int(1, 1)));
  EXPECT_FALSE(ri.Contains(Vector2Int(2, 1)));
}

TEST(RectTest, OverlapsNeedsSharedArea) {
  const Rect r(0.0f, 0.0f, 10.0f, 10.0f);
  EXPECT_TRUE(r.Overlaps(Rect(5.0f, 5.0f, 10.0f, 10.0f)));
  EXPECT_TRUE(r.Overlaps(Rect(2.0f, 2.0f, 1.0f, 1.0f)));    // inside
  EXPECT_FALSE(r.Overlaps(Rect(10.0f, 0.0f, 5.0f, 5.0f)));  // touching edge
  EXPECT_FALSE(r.Overlaps(Rect(0.0f, -5.0f, 10.0f, 5.0f)));
  EXPECT_TRUE(RectInt(0, 0, 2, 2).Overlaps(RectInt(1, 1, 2, 2)));
  EXPECT_FALSE(RectInt(0, 0, 2, 2).Overlaps(RectInt(2, 0, 2, 2)));
}

TEST(BoundsTest, EncapsulateGrowsJustEnough) {
  Bounds b = Bounds::FromCenterSize(Vector3::Zero, Vector3::Zero);
  b.Encapsulate(Vector3(2.0f, -1.0f, 0.0f));
  b.Encapsulate(Vector3(-2.0f, 3.0f, 1.0f));
  EXPECT_EQ(b.Min(), Vector3(-2.0f, -1.0f, 0.0f));
  EXPECT_EQ(b.Max(), Vector3(2.0f, 3.0f, 1.0f));
  // The centre is recomputed as the middle of the new corners: y runs from -1 to 3, so it is 1.
  EXPECT_EQ(b.center, Vector3(0.0f, 1.0f, 0.5f));
  EXPECT_EQ(b.Size(), Vector3(4.0f, 4.0f, 1.0f));
  b.Encapsulate(Vector3(0.0f, 0.0f, 0.5f));  // already inside: unchanged
  EXPECT_EQ(b.Size(), Vector3(4.0f, 4.0f, 1.0f));
  // The second member is the half size, so this box spans x 9..11 and -1..1 on y and z. That
  // pushes out the z minimum and the x maximum.
  b.Encapsulate(Bounds{Vector3(10.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f)});
  EXPECT_EQ(b.Min(), Vector3(-2.0f, -1.0f, -1.0f));
  EXPECT_EQ(b.Max(), Vector3(11.0f, 3.0f, 1.0f));
}

TEST(BoundsTest, ContainsAndIntersectsIncludeTheFaces) {
  Bounds b{Vector3(1.0f, 1.0f, 1.0f), Vector3(1.0f, 1.0f, 1.0f)};  // 0..2 on every axis
  EXPECT_TRUE(b.Contains(Vector3(2.0f, 0.0f, 1.0f)));
  EXPECT_FALSE(b.Contains(Vector3(2.01f, 1.0f, 1.0f)));
  EXPECT_TRUE(b.Intersects(Bounds{Vector3(3.0f, 1.0f, 1.0f), Vector3(1.0f, 1.0f, 1.0f)}));  // shares a face
  // The nearest face lies at 3 - 0.9 = 2.1, just past 2.
  EXPECT_FALSE(b.Intersects(Bounds{Vector3(3.0f, 1.0f, 1.0f), Vector3(0.9f, 1.0f, 1.0f)}));
  // Expand adds to the full size, so each face moves by half the amount: 0..2 becomes -1..3.
  b.Expand(2.0f);
  EXPECT_EQ(b.Min(), Vector3(-1.0f, -1.0f, -1.0f));
  b.Expand(Vector3(0.0f, 2.0f, 0.0f));
  EXPECT_EQ(b.Size(), Vector3(4.0f, 6.0f, 4.0f));
  b.SetMinMax(Vector3(0.0f, 0.0f, 0.0f), Vector3(2.0f, 4.0f, 6.0f));
  EXPECT_EQ(b.center, Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(b.extents, Vector3(1.0f, 2.0f, 3.0f));
}

}  // namespace
}  // namespace engine
