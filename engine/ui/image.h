#pragma once
// Image elements: a sprite, tinted by the graphic's colour, drawn up to its fill amount (a level bar is an
// image filled horizontally).

#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace engine {

class Image : public Graphic {
  ZR5_TYPE(Image, Graphic, "Engine.UI.Image")

 public:
  static void Describe(TypeBuilder<Image>& t) {
    t.Field("sprite", &Image::sprite).Field("fillAmount", &Image::fillAmount);
  }

  // None draws the plain colour.
  Handle<Sprite> sprite;
  // The drawn part, 0 to 1, from the left.
  float fillAmount = 1.0f;
};

}  // namespace engine
