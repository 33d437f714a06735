#pragma once
// Line renderers: a strip drawn through a list of points, its width and colour running from the first point
// to the last. Headless, so the points, widths and colours are the state a draw would read; the points are
// world positions unless useWorldSpace is off, when they are in the object's own space.

#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/renderer.h"

namespace engine {

class LineRenderer : public Renderer {
  ZR5_TYPE(LineRenderer, Renderer, "Engine.LineRenderer")

 public:
  static void Describe(TypeBuilder<LineRenderer>& t) {
    t.Field("positions", &LineRenderer::positions_)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("widthMultiplier", &LineRenderer::widthMultiplier)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop)
        .Property("positionCount", &LineRenderer::PositionCount, &LineRenderer::SetPositionCount);
  }

  // The number of points, 0 by default. A new count keeps the points it still covers and puts the new ones
  // at the origin; a count below 0 counts as 0.
  int PositionCount() const { return static_cast<int>(positions_.size()); }
  void SetPositionCount(int count);
  // The point at `index`; the origin outside 0..count-1.
  Vector3 GetPosition(int index) const;
  // Sets one point; an index outside 0..count-1 changes nothing (logged): the count says how many there are.
  void SetPosition(int index, const Vector3& position);
  // All points at once; the count becomes their number.
  void SetPositions(std::vector<Vector3> positions);
  const std::vector<Vector3>& GetPositions() const { return positions_; }
  // The points in world space, as useWorldSpace reads them.
  std::vector<Vector3> WorldPositions() const;

  // The width at a share t (0..1, clamped) of the way from the first point to the last: startWidth to
  // endWidth, times widthMultiplier.
  float WidthAt(float t) const;
  Color ColorAt(float t) const;

  // Widths at the first and the last point (1 by default) and a factor on both (1 by default).
  float startWidth = 1;
  float endWidth = 1;
  float widthMultiplier = 1;
  // Colours at the first and the last point, white by default.
  Color startColor = Color::White;
  Color endColor = Color::White;
  // The points are world positions (the default); off, they move with the object.
  bool useWorldSpace = true;
  // The last point joins the first; off by default.
  bool loop = false;

  // The box around the points, widened by half the widest width; a zero box at the object without points.
  Bounds WorldBounds() const override;

 private:
  std::vector<Vector3> positions_;
};

}  // namespace engine
