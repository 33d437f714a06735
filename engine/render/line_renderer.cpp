/*
 * The point list is the state everything here works from: the setters replace or resize it, and
 * WorldBounds builds its box from what WorldPositions returns. Width and colour are worked out on
 * request from the values at the two ends.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/math/math.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
  // Clamped before the cast, since a negative count would become an enormous size.
  positions_.resize(static_cast<std::size_t>(std::max(count, 0)));
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) return Vector3::Zero;
  return positions_[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
  if (index < 0 || index >= PositionCount()) {
    Log::Error("LineRenderer '{}': index {} is outside its {} positions", Name(), index, PositionCount());
    return;
  }
  positions_[static_cast<std::size_t>(index)] = position;
}

void LineRenderer::SetPositions(std::vector<Vector3> positions) {
  positions_ = std::move(positions);
}

std::vector<Vector3> LineRenderer::WorldPositions() const {
  if (useWorldSpace) return positions_;
  std::vector<Vector3> world;
  world.reserve(positions_.size());
  for (const Vector3& p : positions_) world.push_back(GetTransform()->TransformPoint(p));
  return world;
}

float LineRenderer::WidthAt(float t) const {
  // Widths 1 and 3 with a multiplier of 2 give 2 * 2 = 4 at t = 0.5.
  return Math::Lerp(startWidth, endWidth, t) * widthMultiplier;
}

Color LineRenderer::ColorAt(float t) const {
  return Color::Lerp(startColor, endColor, t);
}

Bounds LineRenderer::WorldBounds() const {
  const std::vector<Vector3> world = WorldPositions();
  if (world.empty()) return Renderer::WorldBounds();
  Bounds box{world.front(), Vector3::Zero};
  for (const Vector3& p : world) box.Encapsulate(p);
  // Width runs linearly, so its largest magnitude is at one end. Absolute values keep a negative
  // width from shrinking the box: widths 1 and -3 with multiplier 2 pass 6 to Expand.
  box.Expand(std::max(std::abs(startWidth), std::abs(endWidth)) * std::abs(widthMultiplier));
  return box;
}

}  // namespace engine
