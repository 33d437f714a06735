#pragma once
// Render textures: what a camera draws into instead of the screen. State only, as every texture here: a
// size and the bits of its depth buffer; nothing is drawn headless.

#include "engine/render/texture.h"

namespace engine {

class RenderTexture : public Texture {
  ZR5_TYPE(RenderTexture, Texture, "Engine.RenderTexture")

 public:
  // 256 by 256 with a 24-bit depth buffer.
  RenderTexture() : RenderTexture(256, 256, 24) {}
  // ArgumentError for a side below 1 or above Texture2D::kMaxSize; a depth below 0 counts as 0 (none).
  RenderTexture(int width, int height, int depth);

  int Depth() const { return depth_; }

  // The texture that pixel reads come from; none for the screen (the default).
  static RenderTexture* GetActive();
  static void SetActive(RenderTexture* texture);

 private:
  int depth_ = 0;
};

}  // namespace engine
