#pragma once
// Command buffers: lists of draws that a camera runs at a fixed point of its rendering, beside what it
// draws of the scene. State only: the draws are recorded for whoever checks what would have been drawn.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Material;
class Renderer;

// The points of a camera's rendering where command buffers run.
enum class CameraEvent {
  // After every image effect: what the buffer draws is untouched by them.
  AfterImageEffects
};

struct RendererDraw {
  Handle<Renderer> renderer;
  std::shared_ptr<Material> material;
  int submeshIndex = 0;
  // -1: every pass of the material's shader.
  int shaderPass = -1;
};

class CommandBuffer {
 public:
  std::string name;

  // Draws the renderer's mesh with `material` instead of its own. Nothing without a renderer or a
  // material.
  void DrawRenderer(Renderer* renderer, std::shared_ptr<Material> material, int submeshIndex = 0,
                    int shaderPass = -1);
  const std::vector<RendererDraw>& Draws() const { return draws_; }
  void Clear() { draws_.clear(); }
  // Frees the buffer's graphics-side content; its draws are cleared and later draws are ignored.
  void Dispose();
  bool IsDisposed() const { return disposed_; }

 private:
  std::vector<RendererDraw> draws_;
  bool disposed_ = false;
};

}  // namespace engine
