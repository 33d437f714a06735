#pragma once
// Sprite assets: a named picture for images. The engine keeps state, not pixels, so a sprite is known by its
// name. Bundles and atlases own their sprites; images hold handles that read as none once one is unloaded.

#include <string>

#include "engine/core/type_info.h"

namespace engine {

class Sprite : public Object {
  ZR5_TYPE(Sprite, Object, "Engine.Sprite")

 public:
  Sprite() = default;
  explicit Sprite(std::string name) { SetName(std::move(name)); }
};

}  // namespace engine
