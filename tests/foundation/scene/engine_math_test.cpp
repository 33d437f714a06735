/*
 * Checks the EngineMath helpers, mostly with tables of inputs and results worked out by hand. The
 * first tests are pure arithmetic on indices, angles, hexadecimal digits, colours, rectangles and
 * springs. The later ones need a screen size, device facts or cameras and share a fixture that
 * resets the engine and the device. Many cases sit on an edge, such as a zero size, a tie in
 * rounding or the limits of int, because that is where a rewritten formula is likely to differ.
 */
#include "foundation/scene/engine_math.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/error.h"
#include "engine/platform/device.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "support/vector_expect.h"

using engine::Color;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;

namespace {

// The default tolerance leaves room for float error after several camera and transform steps; pass
// a wider one for sums over many steps.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  zr5::test::ExpectVectorNear(actual, expected, tolerance);
}

// Compares the four edges and not position and size, so a failure names the edge that is off.
void ExpectRect(const Rect& actual, const Rect& expected, float tolerance = 1e-6f) {
  EXPECT_NEAR(actual.xMin(), expected.xMin(), tolerance);
  EXPECT_NEAR(actual.yMin(), expected.yMin(), tolerance);
  EXPECT_NEAR(actual.xMax(), expected.xMax(), tolerance);
  EXPECT_NEAR(actual.yMax(), expected.yMax(), tolerance);
}

TEST(EngineMathTest, LerpIsNotClamped) {
  EXPECT_FLOAT_EQ(EngineMath::Lerp(2.0f, 4.0f, 0.5f), 3.0f);
  // A factor outside 0 to 1 runs past the ends: 2 + (4 - 2) * 2 = 6, and with -1 the result is 0.
  EXPECT_FLOAT_EQ(EngineMath::Lerp(2.0f, 4.0f, 2.0f), 6.0f);
  EXPECT_FLOAT_EQ(EngineMath::Lerp(2.0f, 4.0f, -1.0f), 0.0f);
}

TEST(EngineMathTest, IndexClampingAndWrapping) {
  struct Case {
    int val, max, clamped, repeated;
  };
  // ClampIndex tests for a negative index first, so (-3, 0) gives 0 while (7, 0) gives max - 1 =
  // -1. RepeatIndex brings negative indices back into the range, as -9 + 3 * 4 = 3, and returns 0
  // for a max of zero or less, where a remainder would have no meaning.
  const Case cases[] = {
      {5, 3, 2, 2},
      {-1, 3, 0, 2},
      {0, 3, 0, 0},
      {2, 3, 2, 2},
      {-1, 4, 0, 3},
      {9, 4, 3, 1},
      {4, 4, 3, 0},
      {-8, 4, 0, 0},
      {-9, 4, 0, 3},
      {7, 0, -1, 0},
      {-3, 0, 0, 0},
      {3, -2, -3, 0},
      {INT_MAX, 7, 6, INT_MAX % 7},
      {INT_MIN, 7, 0, 5},  // 2^31 = 7 * 306783378 + 2
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EngineMath::ClampIndex(c.val, c.max), c.clamped) << c.val << " " << c.max;
    EXPECT_EQ(EngineMath::RepeatIndex(c.val, c.max), c.repeated) << c.val << " " << c.max;
  }
}

TEST(EngineMathTest, AnglesWrapByWholeTurns) {
  struct Case {
    float angle, wrapped;
  };
  // Both ends of the range are kept: 540 - 360 stays at 180, and -540 + 360 stays at -180. 1000.5
  // needs three turns, 1000.5 - 1080 = -79.5.
  const Case cases[] = {
      {190.0f, -170.0f}, {-540.0f, -180.0f}, {540.0f, 180.0f}, {180.0f, 180.0f},  {-180.0f, -180.0f},
      {360.0f, 0.0f},    {-190.0f, 170.0f},  {900.0f, 180.0f}, {1000.5f, -79.5f}, {0.25f, 0.25f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(EngineMath::WrapAngle(c.angle), c.wrapped) << c.angle;
  // Subtracting 360 at a time would never end here: 1e30 - 360 is 1e30.
  const float huge = EngineMath::WrapAngle(1e30f);
  EXPECT_GE(huge, -180.0f);
  EXPECT_LE(huge, 180.0f);
  // A result already in range must be a fixed point, even after two further turns are added.
  EXPECT_FLOAT_EQ(EngineMath::WrapAngle(huge + 720.0f), huge);
  EXPECT_TRUE(std::isnan(EngineMath::WrapAngle(std::numeric_limits<float>::infinity())));
  EXPECT_TRUE(std::isnan(EngineMath::WrapAngle(std::numeric_limits<float>::quiet_NaN())));

  EXPECT_FLOAT_EQ(EngineMath::Wrap01(2.25f), 0.25f);
  // The part above the next lower whole number is kept, so -0.25 gives -0.25 + 1 = 0.75 and a
  // whole number gives 0.
  EXPECT_FLOAT_EQ(EngineMath::Wrap01(-0.25f), 0.75f);
  EXPECT_FLOAT_EQ(EngineMath::Wrap01(3.0f), 0.0f);
}

TEST(EngineMathTest, RotateTowardsTakesTheShortWay) {
  struct Case {
    float from, to, maxAngle, result;
  };
  // From 350 to 10 the short way is +20. A limit of 5 gives 355, while a limit of 90 is not
  // reached and gives 350 + 20 = 370, which is not wrapped back to 10. In the last case the
  // difference 0 exceeds the limit -1, so the limit itself is added.
  const Case cases[] = {
      {350.0f, 10.0f, 5.0f, 355.0f},                                  // through 0, limited
      {10.0f, 350.0f, 5.0f, 5.0f},   {350.0f, 10.0f, 90.0f, 370.0f},  // reached: from plus the short way
      {0.0f, 90.0f, 30.0f, 30.0f},   {0.0f, 0.0f, -1.0f, -1.0f},      // sign of 0 counts as +1
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(EngineMath::RotateTowards(c.from, c.to, c.maxAngle), c.result)
        << c.from << " -> " << c.to;
}

TEST(EngineMathTest, HexadecimalDigits) {
  struct Case {
    char ch;
    int value;
  };
  // Both cases of a letter are read, and a character that is no hexadecimal digit gives 15 instead
  // of an error.
  const Case cases[] = {{'0', 0},  {'9', 9},  {'A', 10}, {'e', 14}, {'E', 14},
                        {'F', 15}, {'f', 15}, {'z', 15}, {'G', 15}, {' ', 15}};
  for (const Case& c : cases) EXPECT_EQ(EngineMath::HexToDecimal(c.ch), c.value) << c.ch;

  struct Back {
    int num;
    char ch;
  };
  // Numbers above 15 give F. There is no lower limit: -1 gives the character just before 0 in
  // ASCII, the slash.
  const Back backs[] = {{0, '0'}, {9, '9'}, {10, 'A'}, {15, 'F'}, {16, 'F'}, {1000, 'F'}, {-1, '/'}};
  for (const Back& b : backs) EXPECT_EQ(EngineMath::DecimalToHexChar(b.num), b.ch) << b.num;

  // Only the low 8, 24 or 32 bits are written, padded with zeros. 256 is 0x100, whose low byte is
  // 00.
  EXPECT_EQ(EngineMath::DecimalToHex8(256), "00");
  EXPECT_EQ(EngineMath::DecimalToHex8(0x1AB), "AB");
  EXPECT_EQ(EngineMath::DecimalToHex8(-1), "FF");
  EXPECT_EQ(EngineMath::DecimalToHex24(0x12ABCDEF), "ABCDEF");
  EXPECT_EQ(EngineMath::DecimalToHex24(5), "000005");
  EXPECT_EQ(EngineMath::DecimalToHex32(-1), "FFFFFFFF");
  EXPECT_EQ(EngineMath::DecimalToHex32(0xABC), "00000ABC");
}

TEST(EngineMathTest, ColoursPackAsRgbaBytes) {
  // Red takes the highest byte and alpha the lowest. The value does not fit a positive int, so it
  // is compared as unsigned.
  EXPECT_EQ(static_cast<std::uint32_t>(EngineMath::ColorToInt(Color(1.0f, 0.0f, 0.0f, 1.0f))), 0xFF0000FFu);
  EXPECT_EQ(EngineMath::IntToColor(static_cast<int>(0xFF0000FFu)), Color(1.0f, 0.0f, 0.0f, 1.0f));
  // Halves round to even: 0.5 * 255 = 127.5 gives 128, 0.3 * 255 = 76.5 gives 76.
  EXPECT_EQ(EngineMath::ColorToInt(Color(0.0f, 0.0f, 0.5f, 0.3f)), 0x0000804C);
  // Not clamped: 2 * 255 = 510 = 0x1FE spills into the red byte.
  EXPECT_EQ(EngineMath::ColorToInt(Color(0.0f, 2.0f, 0.0f, 0.0f)), 0x01FE0000);
  // The byte factor is applied as it is, not a division by 255.
  const Color c = EngineMath::HexToColor(0x80402010u);
  EXPECT_EQ(c.r, 128.0f * 0.003921569f);
  EXPECT_EQ(c.g, 64.0f * 0.003921569f);
  EXPECT_EQ(c.b, 32.0f * 0.003921569f);
  EXPECT_EQ(c.a, 16.0f * 0.003921569f);
  for (int v : {0, 0x12345678, static_cast<int>(0xDEADBEEFu), -1})
    EXPECT_EQ(EngineMath::ColorToInt(EngineMath::IntToColor(v)), v) << v;
}

TEST(EngineMathTest, IntToBinaryGroupsBytes) {
  struct Case {
    int val, bits;
    const char* text;
  };
  // A space is written when 8, 16 or 24 bits are still to come. Ten bits therefore split into 2
  // and 8, exactly 8 or 16 bits start with a space, and 32 bits do not. A count of zero or less
  // gives an empty text.
  const Case cases[] = {
      {5, 10, "00 00000101"},
      {5, 8, " 00000101"},
      {255, 3, "111"},
      {0x01020304, 32, "00000001 00000010 00000011 00000100"},
      {-1, 16, " 11111111 11111111"},
      {-2, 34, "1111111111 11111111 11111111 11111110"},  // beyond 32 bits the sign repeats
      {1, 0, ""},
      {1, -4, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EngineMath::IntToBinary(c.val, c.bits), c.text) << c.val << "/" << c.bits;
}

TEST(EngineMathTest, TextureCoordinateRectangles) {
  // A 4 x 2 pixel block at (2, 4) in a 16 x 8 texture.
  const Rect pixels(2.0f, 4.0f, 4.0f, 2.0f);
  // Each edge moves half a pixel inwards and y is turned over: x runs from 2.5 / 16 to 5.5 / 16,
  // and the lower pixel edge 6 becomes 1 - 5.5 / 8.
  const Rect uv = EngineMath::ConvertToTexCoords(pixels, 16, 8);
  ExpectRect(uv, Rect::MinMaxRect(2.5f / 16.0f, 1.0f - 5.5f / 8.0f, 5.5f / 16.0f, 1.0f - 4.5f / 8.0f));
  // With a width or height of zero the rectangle comes back unchanged, which avoids the division.
  EXPECT_EQ(EngineMath::ConvertToTexCoords(pixels, 0, 8), pixels);
  EXPECT_EQ(EngineMath::ConvertToTexCoords(pixels, 16, 0), pixels);

  const Rect whole(0.25f, 0.5f, 0.5f, 0.25f);
  // Here y is turned over without an inset: y from 0.5 to 0.75 becomes (1 - 0.75) * 8 = 2 to (1 -
  // 0.5) * 8 = 4.
  ExpectRect(EngineMath::ConvertToPixels(whole, 16, 8, false), Rect::MinMaxRect(4.0f, 2.0f, 12.0f, 4.0f));
  // Rounding halves to even: 0.15625 * 16 = 2.5 goes to 2, 0.21875 * 16 = 3.5 goes to 4.
  ExpectRect(EngineMath::ConvertToPixels(Rect::MinMaxRect(0.15625f, 0.0f, 0.21875f, 1.0f), 16, 8, true),
             Rect::MinMaxRect(2.0f, 0.0f, 4.0f, 8.0f));

  // Each edge is rounded by itself, halves to even: 0.5 goes to 0, 1.5 to 2 and 2.5 to 2. The
  // width is not kept for its own sake.
  ExpectRect(EngineMath::MakePixelPerfect(Rect::MinMaxRect(0.5f, 1.5f, 2.5f, 3.4f)),
             Rect::MinMaxRect(0.0f, 2.0f, 2.0f, 3.0f));
  // Snapped texture coordinates land on the half-texel insets of whole pixels.
  ExpectRect(EngineMath::MakePixelPerfect(Rect::MinMaxRect(0.26f, 0.49f, 0.74f, 0.77f), 16, 8),
             EngineMath::ConvertToTexCoords(Rect::MinMaxRect(4.0f, 2.0f, 12.0f, 4.0f), 16, 8), 1e-6f);
}

TEST(EngineMathTest, ConstrainRectPullsTheContentInside) {
  struct Case {
    Vector2 minRect, maxRect, minArea, maxArea, offset;
  };
  // The result is the shift to add to the content. In the third case 11 is 1 beyond 10 and 14 is 4
  // beyond, hence (-1, -4). In the last one the content is 14 wide, so the area grows to run from
  // -4 to 14, and -6 has to move by 2.
  const Case cases[] = {
      {{0, 0}, {2, 2}, {0, 0}, {10, 10}, {0, 0}},       // inside already
      {{-3, 1}, {-1, 3}, {0, 0}, {10, 10}, {3, 0}},     // left of the area
      {{9, 12}, {11, 14}, {0, 0}, {10, 10}, {-1, -4}},  // right and above
      {{-2, 0}, {12, 2}, {0, 0}, {10, 10}, {0, 0}},     // wider than the area: area widened by 4 each side
      {{-6, 0}, {8, 2}, {0, 0}, {10, 10}, {2, 0}},      // wider, and off to the left of the widened area
  };
  for (const Case& c : cases)
    EXPECT_EQ(EngineMath::ConstrainRect(c.minRect, c.maxRect, c.minArea, c.maxArea), c.offset)
        << c.minRect.ToString() << " " << c.maxRect.ToString();
}

TEST(EngineMathTest, SpringLerpStepsOncePerMillisecond) {
  // t = 1 finishes the way on the first step; a delta of 2 counts as 1.
  EXPECT_EQ(EngineMath::SpringLerp(0.0f, 10.0f, 1000.0f, 0.5f), 10.0f);
  // The time is limited to one second, which also bounds the number of steps to 1000 after a long
  // pause between frames.
  EXPECT_EQ(EngineMath::SpringLerp(1000.0f, 2.0f), 1.0f);
  EXPECT_EQ(EngineMath::SpringLerp(3.0f, 2.0f), EngineMath::SpringLerp(3.0f, 1.0f));
  // One step of t = 0.5 for a delta of 1 ms; 0.0004 s rounds to no step at all.
  EXPECT_EQ(EngineMath::SpringLerp(500.0f, 0.001f), 0.5f);
  EXPECT_EQ(EngineMath::SpringLerp(500.0f, 0.0004f), 0.0f);
  // Two steps of one half: 4 moves to 5 and then to 5.5.
  EXPECT_EQ(EngineMath::SpringLerp(4.0f, 6.0f, 500.0f, 0.002f), 5.5f);
  // Strength above 1000 clamps t to 1; a negative delta takes no step.
  EXPECT_EQ(EngineMath::SpringLerp(5000.0f, 0.01f), 1.0f);
  EXPECT_EQ(EngineMath::SpringLerp(4.0f, 6.0f, 500.0f, -1.0f), 4.0f);
  // 100 steps of 1%: 1 - 0.99^100.
  EXPECT_NEAR(EngineMath::SpringLerp(10.0f, 0.1f), 1.0f - std::pow(0.99f, 100.0f), 1e-5f);

  // About 0.634. The vector overloads must apply this one factor to each component, so they stay
  // in step with the scalar version.
  const float f = EngineMath::SpringLerp(10.0f, 0.1f);
  EXPECT_EQ(EngineMath::SpringLerp(Vector3(0, 0, 0), Vector3(10, 20, 30), 10.0f, 0.1f),
            Vector3(10 * f, 20 * f, 30 * f));
  EXPECT_EQ(EngineMath::SpringLerp(Vector2(0, 0), Vector2(10, 20), 10.0f, 0.1f), Vector2(10 * f, 20 * f));
  const engine::Quaternion to = engine::Quaternion::Euler(0.0f, 90.0f, 0.0f);
  // The angle covered is compared instead of the quaternion, with a wider tolerance because small
  // errors add up over 100 rotation steps.
  EXPECT_NEAR(engine::Quaternion::Angle(EngineMath::SpringLerp(engine::Quaternion::Identity, to, 10.0f, 0.1f),
                                        engine::Quaternion::Identity),
              90.0f * f, 0.05f);
}

TEST(EngineMathTest, SpringDampenDampsTheVelocityInPlace) {
  Vector3 velocity(10.0f, 0.0f, -20.0f);
  const Vector3 moved = EngineMath::SpringDampen(velocity, 10.0f, 0.1f);
  // Strength 10 gives a factor of 1 - 10 * 0.001 = 0.99 per millisecond, and 0.1 s makes 100
  // steps, so about 0.366 of the velocity is left.
  const double k = 0.99, d = std::pow(k, 100.0);
  ExpectNear(velocity, Vector3(static_cast<float>(10 * d), 0.0f, static_cast<float>(-20 * d)));
  // The closed form of the sum over all steps, about 63.08 * 0.06 = 3.785. A velocity of 10
  // therefore moves by about 37.85.
  const double factor = (d - 1.0) / std::log(k) * 0.06;
  ExpectNear(moved, Vector3(static_cast<float>(10 * factor), 0.0f, static_cast<float>(-20 * factor)), 1e-3f);

  // Without damping the quotient would be 0 / 0; the displacement is the undamped one, n * 0.06.
  Vector2 still(1.0f, 2.0f);
  // 0.5 s makes 500 steps, so a velocity of 1 moves by 500 * 0.06 = 30. The factor per step is 1,
  // whose logarithm is 0, so this case needs its own branch.
  const Vector2 free = EngineMath::SpringDampen(still, 0.0f, 0.5f);
  EXPECT_EQ(still, Vector2(1.0f, 2.0f));
  EXPECT_NEAR(free.x, 500.0f * 0.06f, 1e-3f);
  EXPECT_NEAR(free.y, 1000.0f * 0.06f, 1e-3f);
  // Full damping stops the velocity and moves nothing.
  Vector2 stopped(3.0f, 4.0f);
  EXPECT_EQ(EngineMath::SpringDampen(stopped, 1000.0f, 0.5f), Vector2(0.0f, 0.0f));
  EXPECT_EQ(stopped, Vector2(0.0f, 0.0f));
}

TEST(EngineMathTest, DistanceToSegment) {
  struct Case {
    Vector2 point, a, b;
    float distance;
  };
  // The nearest point is limited to the ends of the segment: (-4, 4) is 3 and 4 away from a, which
  // gives 5. When both ends coincide the length is 0, and the distance to that point is taken
  // without a division.
  const Case cases[] = {
      {{0, 3}, {-1, 0}, {1, 0}, 3.0f},   // above the middle
      {{-4, 4}, {-1, 0}, {1, 0}, 5.0f},  // beyond a: to a
      {{5, 3}, {-1, 0}, {1, 0}, 5.0f},   // beyond b: to b
      {{3, 4}, {0, 0}, {0, 0}, 5.0f},    // a point segment
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(EngineMath::DistancePointToLineSegment(c.point, c.a, c.b), c.distance)
        << c.point.ToString();
}

TEST(EngineMathTest, DistanceToRectangleOfScreenPoints) {
  // The corners go around the outline, so neighbours in the array form an edge, and the last one
  // closes back to the first.
  const Vector2 square[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  const Vector2 diamond[] = {{5, 0}, {0, 5}, {5, 10}, {10, 5}};
  struct Case {
    const Vector2* points;
    Vector2 mouse;
    float distance;
  };
  // A point inside gives 0, and one outside gives the distance to the nearest edge. For the
  // diamond, (1, 1) lies |1 + 1 - 5| / sqrt(2) = 3 / sqrt(2) away from the line x + y = 5.
  const Case cases[] = {
      {square, {5, 5}, 0.0f},
      {square, {13, 5}, 3.0f},  // 3 right of the vertical edge, level with its middle
      {square, {-3, -4}, 5.0f},
      {square, {5, 12}, 2.0f},
      {diamond, {5, 5}, 0.0f},
      {diamond, {1, 1}, 3.0f / std::sqrt(2.0f)},  // outside, off the edge (5,0)-(0,5)
      {diamond, {9, 2}, std::sqrt(2.0f)},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(EngineMath::DistanceToRectangle(std::span<const Vector2>(c.points, 4), c.mouse), c.distance,
                1e-5f)
        << c.mouse.ToString();
  // Anything but four points is refused before a corner is read.
  EXPECT_THROW(EngineMath::DistanceToRectangle(std::span<const Vector2>(square, 3), Vector2(0, 0)),
               engine::ArgumentError);
}

class EngineMathCameraTest : public ::testing::Test {
 protected:
  // The pixel positions in the camera tests assume this size, so it is set before a camera exists.
  void SetUp() override { engine::Screen::SetSize(800, 600); }
  void TearDown() override {
    engine::Engine::Reset();
    engine::Device::Reset();
  }
};

TEST_F(EngineMathCameraTest, DistanceToRectangleOfWorldPoints) {
  engine::Camera* cam = engine::SceneObject::Create("cam")->AddComponent<engine::Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 3.0f;  // 600 pixels over 6 units: 100 pixels a unit
  const Vector3 quad[] = {{-1, -1, 5}, {-1, 1, 5}, {1, 1, 5}, {1, -1, 5}};
  EXPECT_NEAR(EngineMath::DistanceToRectangle(quad, Vector2(400, 300), cam), 0.0f, 1e-4f);
  // At 100 pixels a unit around the centre (400, 300) the quad covers x from 300 to 500, so 530
  // lies 30 pixels outside.
  EXPECT_NEAR(EngineMath::DistanceToRectangle(quad, Vector2(530, 300), cam), 30.0f, 1e-3f);
  EXPECT_THROW(EngineMath::DistanceToRectangle(quad, Vector2(0, 0), nullptr), engine::ArgumentError);
}

TEST_F(EngineMathCameraTest, AdjustByDpi) {
  struct Case {
    float dpi;
    engine::RuntimePlatform platform;
    float height;
    int adjusted;
  };
  // The height is scaled by 96 / dpi, rounded, and an odd result goes up by one: 51 becomes 52 and
  // -3 becomes -2. A dpi of 0 means unknown and is replaced by 160 on the two mobile platforms. A
  // huge height stops at INT_MAX, which is odd, so the result must be INT_MAX - 1, as going up
  // would overflow.
  const Case cases[] = {
      {192.0f, engine::RuntimePlatform::Android, 100.0f, 50},
      {96.0f, engine::RuntimePlatform::Android, 51.0f, 52},  // odd goes up
      {0.0f, engine::RuntimePlatform::Android, 100.0f, 60},  // 96 / 160 * 100
      {0.0f, engine::RuntimePlatform::IPhonePlayer, 100.0f, 60},
      {0.0f, engine::RuntimePlatform::LinuxPlayer, 100.0f, 100},  // 96 dpi elsewhere
      {192.0f, engine::RuntimePlatform::Android, 5.0f, 2},        // 2.5 rounds to even 2
      {192.0f, engine::RuntimePlatform::Android, 7.0f, 4},        // 3.5 rounds to 4
      {96.0f, engine::RuntimePlatform::Android, -3.0f, -2},
      {96.0f, engine::RuntimePlatform::Android, 1e20f, INT_MAX - 1},
  };
  for (const Case& c : cases) {
    engine::Screen::SetDpi(c.dpi);
    engine::Device::Facts().platform = c.platform;
    EXPECT_EQ(EngineMath::AdjustByDPI(c.height), c.adjusted) << c.dpi << " " << c.height;
  }
}

TEST_F(EngineMathCameraTest, PositionsMapFromOneCameraToAnother) {
  engine::Camera* world = engine::SceneObject::Create("world")->AddComponent<engine::Camera>();
  world->GetTransform()->SetPosition(Vector3(0, 10, -10));
  world->GetTransform()->SetEulerAngles(Vector3(45, 0, 0));
  engine::Camera* ui = engine::SceneObject::Create("ui")->AddComponent<engine::Camera>();
  ui->orthographic = true;
  ui->GetTransform()->SetPosition(Vector3(1000, 0, 0));

  const Vector3 target(2, 1, 3);
  const Vector3 viewport = world->WorldToViewportPoint(target);
  // The expected point is built by hand in the two steps the helper has to take: world to viewport
  // with the first camera, then viewport to world with the second.
  const Vector3 expected = ui->ViewportToWorldPoint(viewport);
  ExpectNear(EngineMath::WorldToLocalPoint(target, world, ui, nullptr), expected);
  ExpectNear(ui->WorldToViewportPoint(expected), viewport);

  engine::Transform* panel = engine::SceneObject::Create("panel")->GetTransform();
  panel->SetPosition(Vector3(1000, 5, 0));
  // The scale and the offset make panel space differ clearly from world space, so a missing
  // conversion for label would show.
  panel->SetLocalScale(Vector3(2, 2, 2));
  engine::Transform* label = engine::SceneObject::Create("label", panel)->GetTransform();
  // Without a parent the result stays in world space; with one it is in the parent's space.
  ExpectNear(EngineMath::WorldToLocalPoint(target, world, ui, panel), expected);
  ExpectNear(EngineMath::WorldToLocalPoint(target, world, ui, label), panel->InverseTransformPoint(expected));

  EngineMath::OverlayPosition(label, target, world, ui);
  ExpectNear(label->Position(), expected);
  engine::Transform* loose = engine::SceneObject::Create("loose")->GetTransform();
  EngineMath::OverlayPosition(loose, target, world, ui);
  // Without a parent, local and world position are the same, so the converted point can be written
  // as it is.
  ExpectNear(loose->LocalPosition(), expected);

  // A missing camera or transform is reported as an ArgumentError instead of being ignored.
  EXPECT_THROW(EngineMath::WorldToLocalPoint(target, nullptr, ui, nullptr), engine::ArgumentError);
  EXPECT_THROW(EngineMath::OverlayPosition(nullptr, target, world, ui), engine::ArgumentError);
  EXPECT_THROW(EngineMath::OverlayPosition(loose, target, world, nullptr), engine::ArgumentError);
}

}  // namespace
