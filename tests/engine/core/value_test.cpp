/*
 * Checks how numbers held in a Value are read as narrower types: out-of-range values stop at the
 * nearest edge, while AsInteger gives nothing for fractions, infinity and NaN.
 */
#include "engine/core/value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace engine {
namespace {

enum class Small : std::int8_t { A = 0 };

TEST(ValueTest, NumbersFromDataSaturateAtTheEdgesOfTheirType) {
  EXPECT_EQ(Value(1e30).AsInteger(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(Value(-1e30).AsInteger(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(Value(2.5).AsInteger(), std::nullopt) << "only whole numbers";
  EXPECT_EQ(Value(std::numeric_limits<double>::infinity()).AsInteger(), std::nullopt);
  EXPECT_EQ(Value(std::numeric_limits<double>::quiet_NaN()).AsInteger(), std::nullopt);

  const struct {
    Value value;
    int asInt;
    // Below zero a byte stops at 0, so -1 reads as 0 and does not wrap to 255.
    std::uint8_t asByte;
  } cases[] = {{Value(3), 3, 3},
               {Value(5000000000LL), std::numeric_limits<int>::max(), 255},
               {Value(-5000000000LL), std::numeric_limits<int>::min(), 0},
               {Value(1e30), std::numeric_limits<int>::max(), 255},
               {Value(-1.0), -1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.To<int>(), c.asInt);
    EXPECT_EQ(c.value.To<std::uint8_t>(), c.asByte);
  }
  EXPECT_EQ(Value(1e300).To<float>(), std::numeric_limits<float>::max());
  // The float edge is lowest(), because min() is the smallest positive normal number.
  EXPECT_EQ(Value(-1e300).To<float>(), std::numeric_limits<float>::lowest());
  EXPECT_EQ(Value(0.5).To<float>(), 0.5f);
  // The limits are those of the underlying int8, not of the named enumerators.
  EXPECT_EQ(Value(1000).To<Small>(), static_cast<Small>(127));
  EXPECT_EQ(Value(-1000).To<Small>(), static_cast<Small>(-128));
}

}  // namespace
}  // namespace engine
