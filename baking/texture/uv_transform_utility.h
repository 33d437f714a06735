#pragma once
// The rectangle algebra of the texture combiners and the mesh combiners. A rectangle r is read as the map
// u -> r.x + r.width * u, v -> r.y + r.height * v; double-precision forms work on DRect, single-precision
// forms on engine rectangles.

#include "baking/atlas/d_rect.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace Quillmore::Vorn::Core {

class UVTransformUtility {
 public:
  static double TransformX(const DRect& r, double x) { return r.x + r.width * x; }
  static engine::Vector2 TransformPoint(const DRect& r, engine::Vector2 p);
  // r1 applied first, then r2.
  static DRect CombineTransforms(const DRect& r1, const DRect& r2);
  static engine::Rect CombineTransforms(const engine::Rect& r1, const engine::Rect& r2);
  static DRect InverseTransform(const DRect& t);
  // The smallest rectangle holding both.
  static DRect GetEncapsulatingRect(const DRect& uvRect1, const DRect& uvRect2);
  // Moves r by whole units: x becomes x - floor(x), raised by ceil(minX) when that is below minX; y
  // likewise with minY. The size stays.
  static DRect Canonicalize(const DRect& r, double minX, double minY);
  static engine::Rect Canonicalize(const engine::Rect& r, float minX, float minY);
  // Every corner of the small rectangle lies within the big one widened by 0.01 below and left and by
  // 0.02 above and right, edges included.
  static bool RectContains(const DRect& bigRect, const DRect& smallToTestIfFits);
  static bool RectContains(const engine::Rect& bigRect, const engine::Rect& smallToTestIfFits);
};

}  // namespace Quillmore::Vorn::Core
