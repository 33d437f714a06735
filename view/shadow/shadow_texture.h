#pragma once
// ShadowTexture: the square render target the shadow camera draws the casters' shadow quads into.

#include <memory>

#include "engine/core/object.h"
#include "engine/render/render_texture.h"

class ProjectorCamera;

class ShadowTexture {
 public:
  // A size x size texture (no depth buffer, 32-bit ARGB, bilinear, clamped), created at once and made the
  // camera's target. A size outside the texture limits throws engine::ArgumentError.
  ShadowTexture(ProjectorCamera* camera, int size);

  bool RenderTextureSupported() const { return true; }
  // Releases the texture and forgets both references.
  void CleanUp();
  std::shared_ptr<engine::RenderTexture> GetTexture() const { return _RenderTexture; }
  std::shared_ptr<engine::RenderTexture> GetRenderTexture() const { return _RenderTexture; }
  // Nothing to grab: the camera renders into the texture itself.
  void GrabScreenIfNeeded() {}

  std::shared_ptr<engine::RenderTexture> _RenderTexture;
  // Only ever cleared.
  std::shared_ptr<engine::Texture> _RenderTextureDummy;
  engine::Handle<ProjectorCamera> _Camera;
};
