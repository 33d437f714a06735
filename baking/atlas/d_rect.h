#pragma once
// The baking library's double-precision rectangle: material tilings and sampling rectangles, kept wide so
// that repeated scaling and offsetting does not drift.

#include <cstddef>
#include <string>

#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace Quillmore::Vorn::Core {

struct DRect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;

  DRect() = default;
  explicit DRect(const engine::Rect& r) : x(r.x), y(r.y), width(r.width), height(r.height) {}
  // Origin and size: a material's texture offset and scale.
  DRect(engine::Vector2 o, engine::Vector2 s) : x(o.x), y(o.y), width(s.x), height(s.y) {}
  DRect(float xx, float yy, float w, float h) : x(xx), y(yy), width(w), height(h) {}
  DRect(double xx, double yy, double w, double h) : x(xx), y(yy), width(w), height(h) {}

  engine::Rect GetRect() const {
    return engine::Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                        static_cast<float>(height));
  }
  engine::Vector2 min() const { return {static_cast<float>(x), static_cast<float>(y)}; }
  engine::Vector2 max() const { return {static_cast<float>(x + width), static_cast<float>(y + height)}; }
  engine::Vector2 size() const { return {static_cast<float>(width), static_cast<float>(height)}; }

  // Exact equality of all four fields.
  bool Equals(const DRect& other) const {
    return x == other.x && y == other.y && width == other.width && height == other.height;
  }
  friend bool operator==(const DRect& a, const DRect& b) { return a.Equals(b); }
  friend bool operator!=(const DRect& a, const DRect& b) { return !a.Equals(b); }
  std::size_t GetHashCode() const;
  // "(x=...,y=...,w=...,h=...)" with five decimals each.
  std::string ToString() const;

  // The other rectangle lies inside this one, shared edges included.
  bool Encloses(const DRect& smallToTestIfFits) const;
};

}  // namespace Quillmore::Vorn::Core
