#pragma once
// Image elements: a sprite, tinted by the graphic's colour.

#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace engine {

class Image : public Graphic {
  ZR5_TYPE(Image, Graphic, "Engine.UI.Image")

 public:
  static void Describe(TypeBuilder<Image>& t) { t.Field("sprite", &Image::sprite); }

  // None draws the plain colour.
  Handle<Sprite> sprite;
};

}  // namespace engine
