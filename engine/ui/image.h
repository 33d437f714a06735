#pragma once
// Image elements: a sprite, tinted by the graphic's colour. Layout sees the sprite's own size.

#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace engine {

class Image : public Graphic, public ILayoutElement {
  ZR5_TYPE(Image, Graphic, "Engine.UI.Image")

 public:
  static void Describe(TypeBuilder<Image>& t) { t.Field("sprite", &Image::sprite); }

  // None draws the plain colour.
  Handle<Sprite> sprite;

  // The sprite's size in pixels; 0 without a sprite.
  float preferredWidth() const override { return sprite ? sprite->GetRect().width : 0.0f; }
  float preferredHeight() const override { return sprite ? sprite->GetRect().height : 0.0f; }
};

}  // namespace engine
