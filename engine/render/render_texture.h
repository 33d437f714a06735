#pragma once
// Render textures: what a camera draws into instead of the screen. State only, as every texture here: a
// size and the bits of its depth buffer; nothing is drawn headless.

#include "engine/render/texture.h"

namespace engine {

// How a texture is sampled between texels, and at its borders. State only.
enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };
// Pixel layouts of render textures; Default is the platform's usual colour layout.
enum class RenderTextureFormat { ARGB32, Default };

class RenderTexture : public Texture {
  ZR5_TYPE(RenderTexture, Texture, "Engine.RenderTexture")

 public:
  // 256 by 256 with a 24-bit depth buffer.
  RenderTexture() : RenderTexture(256, 256, 24) {}
  // ArgumentError for a side below 1 or above Texture2D::kMaxSize; a depth below 0 counts as 0 (none).
  RenderTexture(int width, int height, int depth);

  int Depth() const { return depth_; }

  // The graphics-side content: made by Create (once), freed by Release; the texture keeps its settings
  // and may be created again. A new texture is not created.
  bool Create();
  void Release() { created_ = false; }
  bool IsCreated() const { return created_; }

  RenderTextureFormat format = RenderTextureFormat::ARGB32;
  int anisoLevel = 1;
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;

  // The texture that pixel reads come from; none for the screen (the default).
  static RenderTexture* GetActive();
  static void SetActive(RenderTexture* texture);

  // A texture from the pool of temporaries, created: a released one of that size and depth when there is
  // one, else a new one. The pool owns it; hand it back with ReleaseTemporary. ArgumentError for a size
  // the constructor refuses.
  static RenderTexture* GetTemporary(int width, int height, int depth = 0);
  // Hands a temporary back to the pool; nothing for none or a texture that is no temporary in use.
  static void ReleaseTemporary(RenderTexture* texture);
  // Temporaries handed out and not yet handed back.
  static int TemporariesInUse();

 private:
  int depth_ = 0;
  bool created_ = false;
};

}  // namespace engine
