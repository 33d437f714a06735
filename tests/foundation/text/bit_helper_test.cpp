/*
 * Fixes the byte layout that BitHelper gives the engine's vectors, colours, bounds and matrices,
 * and reads the bytes back at chosen offsets. Floats are four bytes each, lowest byte first, so
 * 1.0f (0x3F800000) becomes 00 00 80 3F. Readers take a buffer and an offset and throw when the
 * value would not fit.
 */
#include "foundation/text/bit_helper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/log/error.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// getBytes returns arrays of differing fixed sizes; one vector type lets them be compared with
// literals and passed to the readers.
template <std::size_t N>
Bytes ToVector(const std::array<std::uint8_t, N>& a) {
  return Bytes(a.begin(), a.end());
}

TEST(BitHelperTest, LayoutsByteForByte) {
  EXPECT_EQ(ToVector(BitHelper::getBytes(engine::Vector3(1, 2, 3))),
            (Bytes{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40}));
  EXPECT_EQ(ToVector(BitHelper::getBytes(engine::Vector2(-2, 0.5f))),
            (Bytes{0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F}));
  EXPECT_EQ(ToVector(BitHelper::getBytes(engine::Quaternion(0, 0, 0, 1))),
            (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F}));
  EXPECT_EQ(ToVector(BitHelper::getBytes(engine::Vector4(1, 0, 0, 2))),
            (Bytes{0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x40}));

  // Alpha comes first, then red, green and blue, although the constructor takes alpha last.
  const Bytes colour{0x44, 0x11, 0x22, 0x33};
  EXPECT_EQ(ToVector(BitHelper::getBytes(engine::Color32(0x11, 0x22, 0x33, 0x44))), colour);
  EXPECT_EQ(BitHelper::ToColor32(colour, 0), engine::Color32(0x11, 0x22, 0x33, 0x44));

  // Bounds: the centre, then the full size.
  const Bytes bounds = ToVector(BitHelper::getBytes(engine::Bounds::FromCenterSize({0, 0, 0}, {2, 4, 6})));
  // Two vectors of three floats: 6 * 4 = 24 bytes.
  ASSERT_EQ(bounds.size(), 24u);
  EXPECT_EQ(Bytes(bounds.begin() + 12, bounds.end()),
            (Bytes{0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0xC0, 0x40}));
  const engine::Bounds back = BitHelper::ToBounds(bounds, 0);
  // The stored size (2, 4, 6) is halved on reading, as extents reach from the centre to a side.
  EXPECT_EQ(back.extents, engine::Vector3(1, 2, 3));
}

TEST(BitHelperTest, MatricesGoRowByRow) {
  engine::Matrix4x4 m;
  // 10 * row + column differs for each cell, so swapped rows and columns cannot go unnoticed. Cell
  // (r, c) starts at byte 4 * (4 * r + c): 4 for m01, 16 for m10.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m(r, c) = static_cast<float>(10 * r + c);
  const auto bytes = BitHelper::getBytes(m);
  EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 8), (Bytes{0x00, 0x00, 0x80, 0x3F})) << "m01 = 1";
  EXPECT_EQ(Bytes(bytes.begin() + 16, bytes.begin() + 20), (Bytes{0x00, 0x00, 0x20, 0x41})) << "m10 = 10";
  EXPECT_EQ(Bytes(bytes.begin() + 60, bytes.end()), (Bytes{0x00, 0x00, 0x04, 0x42})) << "m33 = 33";
  const engine::Matrix4x4 back = BitHelper::ToMatrix(bytes, 0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(back(r, c), m(r, c)) << r << "," << c;
}

TEST(BitHelperTest, ReadersAtAnOffsetAndPastTheEnd) {
  // Three filler bytes put the vector at an offset that is not a multiple of four.
  Bytes buf{0xAA, 0xBB, 0xCC};
  const auto v = BitHelper::getBytes(engine::Vector3(-1.5f, 1e-3f, 12345.0f));
  buf.insert(buf.end(), v.begin(), v.end());
  EXPECT_EQ(BitHelper::ToVector3(buf, 3), BitHelper::ToVector3(Bytes(buf.begin() + 3, buf.end()), 0));
  EXPECT_EQ(BitHelper::ToVector3(buf, 3).z, 12345.0f);

  // Every reader refuses a range that runs past the end, including an offset beyond it.
  const Bytes four(4, 0);
  EXPECT_THROW(BitHelper::ToVector2(four, 0), engine::ArgumentError);
  // The buffer holds 3 + 12 = 15 bytes, so 11 remain from offset 4, one too few.
  EXPECT_THROW(BitHelper::ToVector3(buf, 4), engine::ArgumentError);
  EXPECT_THROW(BitHelper::ToVector4(Bytes(15, 0), 0), engine::ArgumentError);
  EXPECT_THROW(BitHelper::ToQuaternion(Bytes(16, 0), 1), engine::ArgumentError);
  EXPECT_THROW(BitHelper::ToBounds(Bytes(23, 0), 0), engine::ArgumentError);
  EXPECT_THROW(BitHelper::ToColor32(four, 1), engine::ArgumentError);
  // Adding 4 to SIZE_MAX wraps round to 3, which a plain check of offset plus size against the
  // length would let through.
  EXPECT_THROW(BitHelper::ToColor32(four, SIZE_MAX), engine::ArgumentError);
  EXPECT_THROW(BitHelper::ToMatrix(Bytes(64, 0), 1), engine::ArgumentError);
  // A range that ends exactly at the end of the buffer is accepted.
  EXPECT_NO_THROW(BitHelper::ToColor32(four, 0));
}

}  // namespace
