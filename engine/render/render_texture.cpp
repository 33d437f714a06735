/*
 * Keeps the active render texture and a pool of temporaries in function-local statics.
 * GetTemporary lends a pooled texture as a raw pointer while the pool's shared pointer keeps it
 * alive. ReleaseTemporary only lowers the in-use flag, so the texture waits for the next request
 * of the same size and depth. A listener registered during static initialisation empties both on
 * an engine reset.
 */
#include "engine/render/render_texture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/error.h"

namespace engine {
namespace {

Handle<RenderTexture>& Active() {
  static Handle<RenderTexture> active;
  return active;
}

struct Temporary {
  std::shared_ptr<RenderTexture> texture;
  bool inUse = false;
};

std::vector<Temporary>& Temporaries() {
  static std::vector<Temporary> pool;
  return pool;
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

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depth) {
  // Clamped as in the constructor; otherwise a request for depth -1 would never match the pooled
  // texture that was stored with depth 0.
  depth = std::max(depth, 0);
  for (Temporary& t : Temporaries()) {
    if (!t.inUse && t.texture->Width() == width && t.texture->Height() == height &&
        t.texture->Depth() == depth) {
      t.inUse = true;
      t.texture->Create();
      return t.texture.get();
    }
  }
  // A size out of range throws here, before the pool is touched.
  auto texture = std::make_shared<RenderTexture>(width, height, depth);
  texture->Create();
  // The pool's copy of the pointer keeps the texture alive once the local one goes out of scope.
  Temporaries().push_back(Temporary{texture, true});
  return texture.get();
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
  if (!texture) return;
  for (Temporary& t : Temporaries())
    if (t.texture.get() == texture) t.inUse = false;
}

int RenderTexture::TemporariesInUse() {
  return static_cast<int>(
      std::count_if(Temporaries().begin(), Temporaries().end(), [](const Temporary& t) { return t.inUse; }));
}

namespace {

// No texture is active in a new run.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener([] {
                                                  Active() = nullptr;
                                                  // Drops the pool's ownership, so a raw pointer from
                                                  // GetTemporary must not be used after a reset.
                                                  Temporaries().clear();
                                                }),
                                                true);

}  // namespace

}  // namespace engine
