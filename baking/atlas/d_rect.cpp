/*
 * Hash, text form and containment test of the double rectangle, each worked out from the four
 * fields alone.
 */
#include "baking/atlas/d_rect.h"

#include <fmt/format.h>

#include <functional>

namespace Quillmore::Vorn::Core {

std::size_t DRect::GetHashCode() const {
  const std::hash<double> h;
  return h(x) ^ h(y) ^ h(width) ^ h(height);
}

std::string DRect::ToString() const {
  return fmt::format("(x={:.5f},y={:.5f},w={:.5f},h={:.5f})", x, y, width, height);
}

// No tolerance is applied: an edge that rounding puts just outside this rectangle already makes
// the answer false.
bool DRect::Encloses(const DRect& o) const {
  const double right = x + width, bottom = y + height;
  const double oRight = o.x + o.width, oBottom = o.y + o.height;
  return x <= o.x && o.x <= right && x <= oRight && oRight <= right && y <= o.y && o.y <= bottom &&
         y <= oBottom && oBottom <= bottom;
}

}  // namespace Quillmore::Vorn::Core
