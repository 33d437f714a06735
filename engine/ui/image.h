#pragma once
// Image elements: a sprite, tinted by the graphic's colour, drawn up to its fill amount (a level bar is an
// image filled horizontally). Layout sees the sprite's own size.

#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace engine {

class Image : public Graphic, public ILayoutElement {
  ZR5_TYPE(Image, Graphic, "Engine.UI.Image")

 public:
  static void Describe(TypeBuilder<Image>& t) {
    t.Field("sprite", &Image::sprite).Field("fillAmount", &Image::fillAmount);
  }

  // None draws the plain colour.
  Tracked<Handle<Sprite>> sprite{this, nullptr};
  // The drawn part, 0 to 1, from the left.
  float fillAmount = 1.0f;

  // The sprite's size in pixels; 0 without a sprite.
  float preferredWidth() const override { return sprite ? sprite->GetRect().width : 0.0f; }
  float preferredHeight() const override { return sprite ? sprite->GetRect().height : 0.0f; }

  // Another sprite is another preferred size.
  void CheckSettings() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  const Sprite* seenSprite_ = nullptr;
};

}  // namespace engine
