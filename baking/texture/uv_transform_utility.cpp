/*
 * Does the arithmetic on UV rectangles, treating each as a transform whose corner is an offset and
 * whose size is a scale. Double and single-precision overloads of the containment and wrapping
 * functions share one template each, so they follow the same rules.
 */
#include "baking/texture/uv_transform_utility.h"

#include <algorithm>
#include <cmath>

namespace Quillmore::Vorn::Core {
namespace {

// The tolerances are single-precision constants, widened where the rectangle is double.
constexpr float kBelow = 0.01f;
constexpr float kAbove = 0.02f;

template <typename R, typename T>
bool Contains(const R& big, const R& s) {
  const T below = static_cast<T>(kBelow), above = static_cast<T>(kAbove);
  // For a unit rectangle the accepted range is -0.01 to 1.02: an edge at -0.005 fits, one at -0.02
  // does not.
  const T left = big.x - below, right = big.x + big.width + above;
  const T bottom = big.y - below, top = big.y + big.height + above;
  return left <= s.x && s.x <= right && left <= s.x + s.width && s.x + s.width <= right && bottom <= s.y &&
         s.y <= top && bottom <= s.y + s.height && s.y + s.height <= top;
}

template <typename R, typename T>
R Canonical(const R& r, T minX, T minY) {
  R out = r;
  // Wraps the corner into 0 to 1 and keeps the size: -0.25 becomes 0.75. With minX 0.5, a corner
  // at 2.25 wraps to 0.25 and is then raised by ceil(0.5) = 1 to 1.25.
  out.x = r.x - std::floor(r.x);
  if (out.x < minX) out.x += std::ceil(minX);
  out.y = r.y - std::floor(r.y);
  if (out.y < minY) out.y += std::ceil(minY);
  return out;
}

}  // namespace

engine::Vector2 UVTransformUtility::TransformPoint(const DRect& r, engine::Vector2 p) {
  return {static_cast<float>(r.width * p.x + r.x), static_cast<float>(r.height * p.y + r.y)};
}

DRect UVTransformUtility::CombineTransforms(const DRect& r1, const DRect& r2) {
  return DRect(r1.x * r2.width + r2.x, r1.y * r2.height + r2.y, r1.width * r2.width, r1.height * r2.height);
}

engine::Rect UVTransformUtility::CombineTransforms(const engine::Rect& r1, const engine::Rect& r2) {
  return engine::Rect(r1.x * r2.width + r2.x, r1.y * r2.height + r2.y, r1.width * r2.width,
                      r1.height * r2.height);
}

// Width and height must not be zero. Offset 0.5 with width 2 inverts to offset -0.25 with width
// 0.5.
DRect UVTransformUtility::InverseTransform(const DRect& t) {
  return DRect(-t.x / t.width, -t.y / t.height, 1.0 / t.width, 1.0 / t.height);
}

DRect UVTransformUtility::GetEncapsulatingRect(const DRect& a, const DRect& b) {
  const double x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  const double right = std::max(a.x + a.width, b.x + b.width);
  const double top = std::max(a.y + a.height, b.y + b.height);
  return DRect(x, y, right - x, top - y);
}

DRect UVTransformUtility::Canonicalize(const DRect& r, double minX, double minY) {
  return Canonical<DRect, double>(r, minX, minY);
}

engine::Rect UVTransformUtility::Canonicalize(const engine::Rect& r, float minX, float minY) {
  return Canonical<engine::Rect, float>(r, minX, minY);
}

bool UVTransformUtility::RectContains(const DRect& bigRect, const DRect& smallToTestIfFits) {
  return Contains<DRect, double>(bigRect, smallToTestIfFits);
}

bool UVTransformUtility::RectContains(const engine::Rect& bigRect, const engine::Rect& smallToTestIfFits) {
  return Contains<engine::Rect, float>(bigRect, smallToTestIfFits);
}

}  // namespace Quillmore::Vorn::Core
