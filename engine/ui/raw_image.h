#pragma once
// Raw image elements: a whole texture drawn as it is, for pictures that are not sprites (loading screens,
// render targets). The element refers to its texture; whoever made the texture owns it.

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace engine {

class RawImage : public Graphic {
  ZR5_TYPE(RawImage, Graphic, "Engine.UI.RawImage")

 public:
  static void Describe(TypeBuilder<RawImage>& t) { t.Field("texture", &RawImage::texture); }

  // None draws the plain colour; reads as none once the texture is destroyed.
  Handle<Texture> texture;
};

}  // namespace engine
