#include "engine/render/render_texture.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/log/error.h"

namespace engine {
namespace {

Handle<RenderTexture>& Active() {
  static Handle<RenderTexture> active;
  return active;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth) : depth_(std::max(depth, 0)) {
  if (width < 1 || height < 1 || width > Texture2D::kMaxSize || height > Texture2D::kMaxSize)
    throw ArgumentError("RenderTexture: size " + std::to_string(width) + " x " + std::to_string(height) +
                        " is out of range");
  SetSize(width, height);
}

bool RenderTexture::Create() {
  created_ = true;
  return true;
}

RenderTexture* RenderTexture::GetActive() {
  return Active().Get();
}

void RenderTexture::SetActive(RenderTexture* texture) {
  Active() = texture;
}

namespace {

// No texture is active in a new run.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener([] { Active() = nullptr; }), true);

}  // namespace

}  // namespace engine
