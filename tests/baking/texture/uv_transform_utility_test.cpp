/*
 * Checks the UV rectangle arithmetic used in texture baking, where a rectangle acts as a map that
 * scales a point by its size and then adds its offset. The first three tests pin composition,
 * inversion, whole-unit shifting and containment, in double precision and in places through the
 * float overloads too. The last one fixes which constructor arguments count towards equality of a
 * material and rectangle pair.
 */
#include "baking/texture/uv_transform_utility.h"

#include <gtest/gtest.h>

#include "baking/texture/texture_bake_types.h"

namespace {

using engine::Rect;
using Quillmore::Vorn::Core::DRect;
using Quillmore::Vorn::Core::UVTransformUtility;

TEST(UVTransformUtilityTest, RectanglesComposeAsMapsFirstAppliedFirst) {
  const DRect tile(0.5, 0.25, 2.0, 4.0), atlas(0.1, 0.2, 0.5, 0.25);
  EXPECT_EQ(UVTransformUtility::TransformX(tile, 0.5), 1.5);
  EXPECT_EQ(UVTransformUtility::TransformPoint(tile, {1, 1}), engine::Vector2(2.5f, 4.25f));
  // Applying tile, then atlas, to a point is applying the combination.
  const DRect both = UVTransformUtility::CombineTransforms(tile, atlas);
  // The second map also scales the first one's offset: x is 0.5 * 0.5 + 0.1 = 0.35, while the
  // sizes multiply to 2 * 0.5 and 4 * 0.25.
  EXPECT_EQ(both, DRect(0.5 * 0.5 + 0.1, 0.25 * 0.25 + 0.2, 1.0, 1.0));
  EXPECT_EQ(UVTransformUtility::CombineTransforms(Rect(0.5f, 0.25f, 2, 4), Rect(0.1f, 0.2f, 0.5f, 0.25f)),
            both.GetRect());
  const DRect inverse = UVTransformUtility::InverseTransform(tile);
  EXPECT_EQ(UVTransformUtility::CombineTransforms(tile, inverse), DRect(0.0, 0.0, 1.0, 1.0));
  // The union spans x from 0 to 2.5 and y from -1 to 1, hence a height of 2.
  EXPECT_EQ(UVTransformUtility::GetEncapsulatingRect(DRect(0.0, 0.0, 1.0, 1.0), DRect(0.5, -1.0, 2.0, 0.5)),
            DRect(0.0, -1.0, 2.5, 2.0));
}

TEST(UVTransformUtilityTest, CanonicalizeMovesByWholeUnitsOnly) {
  struct Case {
    DRect in;
    double minX, minY;
    DRect out;
  };
  // Size is kept and the offset's fraction is taken downwards, so -0.75 becomes 0.25. With minimum
  // 1.5, 2.25 reduces to 0.25 and then rises by 2.
  const Case cases[] = {
      {DRect(2.25, -0.75, 3.0, 1.0), 0, 0, DRect(0.25, 0.25, 3.0, 1.0)},
      {DRect(2.25, 3.5, 1.0, 1.0), 1.5, 0.75, DRect(2.25, 0.5 + 1.0, 1.0, 1.0)},  // raised by ceil(min)
      {DRect(-3.0, 0.0, 1.0, 1.0), 0, 0, DRect(0.0, 0.0, 1.0, 1.0)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UVTransformUtility::Canonicalize(c.in, c.minX, c.minY), c.out) << c.in.ToString();
  EXPECT_EQ(UVTransformUtility::Canonicalize(Rect(2.25f, -0.75f, 3, 1), 0.0f, 0.0f),
            Rect(0.25f, 0.25f, 3, 1));
}

TEST(UVTransformUtilityTest, ContainmentAllowsASmallMarginOutside) {
  const DRect unit(0.0, 0.0, 1.0, 1.0);
  struct Case {
    DRect small;
    bool inside;
  };
  // The slack differs by edge: a far edge at 1.019 passes and 1.021 fails, whereas a near edge at
  // -0.005 passes and -0.0101 fails.
  const Case cases[] = {
      {DRect(-0.005, 0.0, 1.015, 1.0), true}, {DRect(-0.02, 0.0, 1.0, 1.0), false},
      {DRect(0.0, 0.0, 1.019, 1.0), true},    {DRect(0.0, 0.0, 1.0, 1.021), false},
      {DRect(0.25, 0.25, 0.5, 0.5), true},    {DRect(0.0, -0.0101, 1.0, 1.0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UVTransformUtility::RectContains(unit, c.small), c.inside) << c.small.ToString();
    EXPECT_EQ(UVTransformUtility::RectContains(unit.GetRect(), c.small.GetRect()), c.inside)
        << c.small.ToString();
  }
}

TEST(MaterialAndUVRectTest, EqualForTheSameMaterialAndEncapsulatingRectangle) {
  using Quillmore::Vorn::MaterialAndUVRect;
  auto a = std::make_shared<engine::Material>(), b = std::make_shared<engine::Material>();
  const MaterialAndUVRect x(a, Rect(0, 0, 0.5f, 0.5f), Rect(), Rect(), Rect(0, 0, 1, 1), "one");
  const MaterialAndUVRect y(a, Rect(0.5f, 0, 0.5f, 0.5f), Rect(1, 1, 1, 1), Rect(), Rect(0, 0, 1, 1), "two");
  const MaterialAndUVRect z(b, Rect(0, 0, 0.5f, 0.5f), Rect(), Rect(), Rect(0, 0, 1, 1), "one");
  // Differs from x only in the width of the last rectangle, just as z differs only in its
  // material.
  const MaterialAndUVRect w(a, Rect(0, 0, 0.5f, 0.5f), Rect(), Rect(), Rect(0, 0, 2, 1), "one");
  EXPECT_TRUE(x == y) << "the atlas rectangle and the object do not count";
  // Equal values must hash alike, or hashed lookups would miss them.
  EXPECT_EQ(x.GetHashCode(), y.GetHashCode());
  EXPECT_FALSE(x == z);
  EXPECT_FALSE(x == w);
}

}  // namespace
