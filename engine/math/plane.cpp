#include "engine/math/plane.h"

#include <cmath>

namespace engine {

bool PlanesOverlapBox(std::span<const Plane> planes, const Bounds& box) {
  for (const Plane& plane : planes) {
    // The box's corner farthest along the normal decides whether any of it is on the positive side.
    const float reach = box.extents.x * std::fabs(plane.normal.x) +
                        box.extents.y * std::fabs(plane.normal.y) + box.extents.z * std::fabs(plane.normal.z);
    if (plane.GetDistanceToPoint(box.center) + reach < 0.0f) return false;
  }
  return true;
}

}  // namespace engine
