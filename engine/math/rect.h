#pragma once
// Axis-aligned areas: Rect (float) and RectInt in 2D, Bounds (an axis-aligned box) in 3D.

#include "engine/math/vector.h"

namespace engine {

// x and y are the minimum corner; xMax = x + width and yMax = y + height. Setting one edge keeps the
// opposite edge where it is.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
  constexpr Rect(Vector2 position, Vector2 size)
      : x(position.x), y(position.y), width(size.x), height(size.y) {}

  static constexpr Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax) {
    return {xMin, yMin, xMax - xMin, yMax - yMin};
  }

  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr void SetXMin(float value) {
    const float oldXMax = xMax();
    x = value;
    width = oldXMax - x;
  }
  constexpr void SetYMin(float value) {
    const float oldYMax = yMax();
    y = value;
    height = oldYMax - y;
  }
  constexpr void SetXMax(float value) { width = value - x; }
  constexpr void SetYMax(float value) { height = value - y; }

  constexpr Vector2 position() const { return {x, y}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
  constexpr void SetPosition(Vector2 value) { x = value.x, y = value.y; }
  constexpr void SetSize(Vector2 value) { width = value.x, height = value.y; }
  // Moves the rectangle so that its centre lies at value; the size stays.
  constexpr void SetCenter(Vector2 value) { x = value.x - width / 2.0f, y = value.y - height / 2.0f; }

  // Minimum edges inclusive, maximum edges exclusive.
  constexpr bool Contains(Vector2 point) const {
    return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
  }
  // True when the interiors overlap; rectangles that only touch do not.
  constexpr bool Overlaps(const Rect& other) const {
    return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() && other.yMin() < yMax();
  }

  friend constexpr bool operator==(const Rect& a, const Rect& b) = default;
};

// The integer rectangle, with the same edge rules as Rect.
struct RectInt {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  constexpr RectInt() = default;
  constexpr RectInt(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}
  constexpr RectInt(Vector2Int position, Vector2Int size)
      : x(position.x), y(position.y), width(size.x), height(size.y) {}

  constexpr int xMin() const { return x; }
  constexpr int yMin() const { return y; }
  constexpr int xMax() const { return x + width; }
  constexpr int yMax() const { return y + height; }
  constexpr void SetXMin(int value) {
    const int oldXMax = xMax();
    x = value;
    width = oldXMax - x;
  }
  constexpr void SetYMin(int value) {
    const int oldYMax = yMax();
    y = value;
    height = oldYMax - y;
  }
  constexpr void SetXMax(int value) { width = value - x; }
  constexpr void SetYMax(int value) { height = value - y; }

  constexpr Vector2Int position() const { return {x, y}; }
  constexpr Vector2Int size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
  constexpr void SetPosition(Vector2Int value) { x = value.x, y = value.y; }
  constexpr void SetSize(Vector2Int value) { width = value.x, height = value.y; }

  // Minimum edges inclusive, maximum edges exclusive.
  constexpr bool Contains(Vector2Int point) const {
    return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
  }
  constexpr bool Overlaps(const RectInt& other) const {
    return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() && other.yMin() < yMax();
  }

  friend constexpr bool operator==(const RectInt& a, const RectInt& b) = default;
};

// An axis-aligned box: `extents` is half the size. Brace-initialise as {center, extents}; FromCenterSize
// takes the full size.
struct Bounds {
  Vector3 center;
  Vector3 extents;

  static constexpr Bounds FromCenterSize(Vector3 center, Vector3 size) { return {center, size * 0.5f}; }

  constexpr Vector3 Min() const { return center - extents; }
  constexpr Vector3 Max() const { return center + extents; }
  constexpr Vector3 Size() const { return extents * 2.0f; }
  constexpr void SetMinMax(Vector3 min, Vector3 max) {
    extents = (max - min) * 0.5f;
    center = min + extents;
  }

  // Grows the box just enough to hold the point or the other box.
  constexpr void Encapsulate(Vector3 point) {
    SetMinMax(Vector3::Min(Min(), point), Vector3::Max(Max(), point));
  }
  constexpr void Encapsulate(const Bounds& other) {
    Encapsulate(other.center - other.extents);
    Encapsulate(other.center + other.extents);
  }
  // Grows the size by `amount` on every axis (half of it on each side).
  constexpr void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
  constexpr void Expand(Vector3 amount) { extents += amount * 0.5f; }

  // Faces included.
  constexpr bool Contains(Vector3 point) const {
    const Vector3 min = Min(), max = Max();
    return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y && point.z >= min.z &&
           point.z <= max.z;
  }
  // Touching boxes intersect.
  constexpr bool Intersects(const Bounds& other) const {
    const Vector3 min = Min(), max = Max(), otherMin = other.Min(), otherMax = other.Max();
    return min.x <= otherMax.x && max.x >= otherMin.x && min.y <= otherMax.y && max.y >= otherMin.y &&
           min.z <= otherMax.z && max.z >= otherMin.z;
  }

  // Approximate, as for vectors.
  friend constexpr bool operator==(const Bounds& a, const Bounds& b) {
    return a.center == b.center && a.extents == b.extents;
  }
};

}  // namespace engine
