#pragma once
// Closeness of vectors in tests, with both vectors in the failure message.

#include <gtest/gtest.h>

#include "engine/math/vector.h"

namespace zr5::test {

inline void ExpectVectorNear(engine::Vector3 actual, engine::Vector3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << actual.ToString() << " vs " << expected.ToString();
  EXPECT_NEAR(actual.y, expected.y, tolerance) << actual.ToString() << " vs " << expected.ToString();
  EXPECT_NEAR(actual.z, expected.z, tolerance) << actual.ToString() << " vs " << expected.ToString();
}

}  // namespace zr5::test
