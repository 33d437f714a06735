#pragma once
// Geometry helpers and tuning constants of the scene quadtree.

#include <span>
#include <string>

#include "engine/math/plane.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {
class Transform;
}

namespace Quillmore::Scene {

class QTMath {
 public:
  // True when `target` lies within `src`; shared edges allowed.
  static bool IsInside(const engine::Rect& src, const engine::Rect& target);
  // True when the rectangles' interiors overlap; rectangles that only touch do not.
  static bool IsOverlaps(const engine::Rect& src, const engine::Rect& target);
  // True when the rectangle meets the square of half-side `targetRadius` around `targetCenter` (touching
  // counts).
  static bool IsOverlaps(const engine::Rect& bound, const engine::Vector2& targetCenter, float targetRadius);
  // True when the box lies at least partly inside every plane.
  static bool IsOverlapFrustums(std::span<const engine::Plane> frustums, const engine::Bounds& bound);
  // Where `value`, held to [min, max], lies between them from 0 to 1; 0 when min equals max.
  static float Percent(float min, float max, float value);
};

// Tuning values for swapping scene cells in and out.
struct QTConfig {
  static constexpr float CellSizeThreshold = 50.0f;
  static constexpr float CellSwapInDist = 100.0f;
  static constexpr float CellSwapOutDist = 150.0f;
  static constexpr float SwapTriggerInterval = 0.5f;
  static constexpr float SwapProcessInterval = 0.2f;
};

class QuadSceneUtil {
 public:
  // The names from `trans` up to, not including, `root`, innermost first, each followed by "." ("c.b."
  // for c under b under root); the name of `trans` when that gives nothing. With no `root` the walk goes
  // to the top of the hierarchy. Empty for no `trans`.
  static std::string HierarchyText(const engine::Transform* trans, const engine::Transform* root);
};

}  // namespace Quillmore::Scene
