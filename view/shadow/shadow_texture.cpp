/*
 * Creates the shadow camera's target texture, keeps shared ownership of it and hands the camera a
 * plain pointer.
 */
#include "view/shadow/shadow_texture.h"

#include "view/shadow/projector_camera.h"

ShadowTexture::ShadowTexture(ProjectorCamera* camera, int size)
    : _RenderTexture(std::make_shared<engine::RenderTexture>(size, size, 0)), _Camera(camera) {
  _RenderTexture->format = engine::RenderTextureFormat::ARGB32;
  _RenderTexture->Create();
  _RenderTexture->anisoLevel = 0;
  _RenderTexture->filterMode = engine::FilterMode::Bilinear;
  _RenderTexture->wrapMode = engine::TextureWrapMode::Clamp;
  if (camera) camera->SetTargetTexture(_RenderTexture.get());
}

void ShadowTexture::CleanUp() {
  // Released explicitly because others may still share the pointer; a second call finds null and
  // skips this.
  if (_RenderTexture) _RenderTexture->Release();
  _RenderTexture.reset();
  _RenderTextureDummy.reset();
}
