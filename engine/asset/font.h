#pragma once
// Font assets. The engine keeps state, not pixels: a font is known by its name; glyphs and metrics are not
// modelled. Bundles own their fonts; text elements hold handles that read as none once a font is unloaded.

#include <string>

#include "engine/core/type_info.h"

namespace engine {

class Font : public Object {
  ZR5_TYPE(Font, Object, "Engine.Font")

 public:
  Font() = default;
  explicit Font(std::string name) { SetName(std::move(name)); }
};

}  // namespace engine
