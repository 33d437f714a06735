#pragma once
// The common base of the textures that materials refer to by property name.

#include "engine/core/object.h"
#include "engine/core/type_info.h"

namespace engine {

class Texture : public Object {
  ZR5_TYPE(Texture, Object, "Engine.Texture")

 public:
  Texture() = default;
  Texture(int width, int height) : width_(width), height_(height) {}

  // Size in pixels; 0 by 0 by default.
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_ = 0;
  int height_ = 0;
};

}  // namespace engine
