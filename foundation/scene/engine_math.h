#pragma once
// Pure math helpers over engine values: interpolation, index and angle wrapping, hexadecimal digits and
// colour packing, pixel and texture-coordinate rectangles, frame-rate independent springs, distances to
// segments and quadrilaterals, a DPI adjustment and the mapping of positions between two cameras.
// Rounding is to the nearest integer with halves to the even neighbour. Not visible to scripts.

#include <cstdint>
#include <span>
#include <string>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class EngineMath {
 public:
  EngineMath() = delete;

  // The byte-to-float factor of colour bytes (1/255 as a 32-bit float).
  static constexpr float kByteToFloat = 0.003921569f;

  // --- Scalars, indexes and angles ---

  // to * factor + (1 - factor) * from; the factor is not clamped.
  static float Lerp(float from, float to, float factor);
  // 0 below 0, val below max, else max - 1.
  static int ClampIndex(int val, int max);
  // val wrapped into 0..max - 1; 0 when max <= 0.
  static int RepeatIndex(int val, int max);
  // The angle in degrees brought into -180..180 by whole turns (180 and -180 stay as they are).
  // Non-finite angles come back as NaN.
  static float WrapAngle(float angle);
  // val minus its floor taken as an integer.
  static float Wrap01(float val);
  // from turned towards to along the shorter way by at most maxAngle degrees.
  static float RotateTowards(float from, float to, float maxAngle);

  // --- Hexadecimal and colours ---

  // "0"-"9" give 0-9, "A"-"E" and "a"-"e" give 10-14; every other character gives 15.
  static int HexToDecimal(char ch);
  // Above 15 "F", 10-15 "A"-"F", otherwise the character "0" + num (below "0" for negative numbers).
  static char DecimalToHexChar(int num);
  // The low 8, 24 or all 32 bits as 2, 6 or 8 upper-case hexadecimal digits.
  static std::string DecimalToHex8(int num);
  static std::string DecimalToHex24(int num);
  static std::string DecimalToHex32(int num);
  // RRGGBBAA from the components times 255, rounded; components are not clamped, so values outside 0..1
  // spill into the neighbouring bytes.
  static int ColorToInt(const engine::Color& c);
  // Bytes RRGGBBAA from the most significant down, each times kByteToFloat.
  static engine::Color IntToColor(int val);
  static engine::Color HexToColor(std::uint32_t val);
  // Bits (bits - 1) down to 0 as "1" and "0", a space before bits 23, 15 and 7; empty for bits <= 0.
  // Bits above 31 repeat the sign bit, as in the value's two's complement.
  static std::string IntToBinary(int val, int bits);

  // --- Rectangles ---

  // Pixels to texture coordinates with a half-texel inset and the vertical axis flipped; the rectangle
  // unchanged when width or height is 0.
  static engine::Rect ConvertToTexCoords(const engine::Rect& rect, int width, int height);
  // Texture coordinates to pixels, the vertical axis flipped; with `round` each edge rounded.
  static engine::Rect ConvertToPixels(const engine::Rect& rect, int width, int height, bool round);
  // xMin, yMin, xMax and yMax each rounded, in that order.
  static engine::Rect MakePixelPerfect(const engine::Rect& rect);
  // The texture-coordinate rectangle snapped to whole pixels of a width x height texture.
  static engine::Rect MakePixelPerfect(const engine::Rect& rect, int width, int height);
  // The offset that moves the content rectangle (minRect..maxRect) inside the area (minArea..maxArea);
  // content larger than the area widens the area by the difference on both sides first.
  static engine::Vector2 ConstrainRect(engine::Vector2 minRect, engine::Vector2 maxRect,
                                       engine::Vector2 minArea, engine::Vector2 maxArea);

  // --- Springs: one step per millisecond of deltaTime, deltaTime capped at 1 second. ---

  // The fraction of the way covered in deltaTime by steps of strength * 0.001 (clamped to 0..1).
  static float SpringLerp(float strength, float deltaTime);
  static float SpringLerp(float from, float to, float strength, float deltaTime);
  static engine::Vector2 SpringLerp(engine::Vector2 from, engine::Vector2 to, float strength,
                                    float deltaTime);
  static engine::Vector3 SpringLerp(engine::Vector3 from, engine::Vector3 to, float strength,
                                    float deltaTime);
  static engine::Quaternion SpringLerp(engine::Quaternion from, engine::Quaternion to, float strength,
                                       float deltaTime);
  // The displacement of a velocity damped by strength * 0.001 per millisecond over deltaTime; the
  // velocity is damped in place. With no damping (strength 0) the displacement is the undamped one.
  static engine::Vector2 SpringDampen(engine::Vector2& velocity, float strength, float deltaTime);
  static engine::Vector3 SpringDampen(engine::Vector3& velocity, float strength, float deltaTime);

  // --- Geometry and cameras ---

  static float DistancePointToLineSegment(engine::Vector2 point, engine::Vector2 a, engine::Vector2 b);
  // 0 inside the quadrilateral of the first four points, else the distance to its nearest edge. Fewer
  // than four points throw engine::ArgumentError.
  static float DistanceToRectangle(std::span<const engine::Vector2> screenPoints, engine::Vector2 mousePos);
  // The same with four world points projected to the screen by `cam`; a none camera throws
  // engine::ArgumentError.
  static float DistanceToRectangle(std::span<const engine::Vector3> worldPoints, engine::Vector2 mousePos,
                                   const engine::Camera* cam);
  // A height in 96-dpi units scaled to the screen's density (160 dpi on phones that report none, 96
  // elsewhere), rounded and made even by raising odd values by 1.
  static int AdjustByDPI(float height);
  // The position seen by worldCam, at the same viewport place and depth of uiCam, in the local space of
  // relativeTo's parent when both are set. A none camera throws engine::ArgumentError.
  static engine::Vector3 WorldToLocalPoint(engine::Vector3 worldPos, const engine::Camera* worldCam,
                                           const engine::Camera* uiCam, const engine::Transform* relativeTo);
  // Places trans (in its parent's local space) where worldPos appears through worldCam, as seen by
  // myCam. A none argument throws engine::ArgumentError.
  static void OverlayPosition(engine::Transform* trans, engine::Vector3 worldPos,
                              const engine::Camera* worldCam, const engine::Camera* myCam);
};
