#pragma once
// Property blocks, and mesh draws queued from code for one frame.
// Headless: the draws of the last frame that queued any are kept as state, for whoever checks what would
// have been drawn; the first draw of a later frame drops them.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/core/object.h"
#include "engine/math/matrix4x4.h"
#include "engine/render/material_property_block.h"
#include "engine/render/mesh.h"

namespace engine {

class Camera;
class Material;
class RenderTexture;

struct QueuedDraw {
  std::shared_ptr<Mesh> mesh;
  Matrix4x4 matrix;
  std::shared_ptr<Material> material;
  int layer = 0;
  // None: drawn by every camera.
  Handle<Camera> camera;
  int submeshIndex = 0;
  MaterialPropertyBlock properties;
};

// One copy of a texture into another, through a material's shader pass or plain.
struct BlitRecord {
  // None: the screen.
  Handle<RenderTexture> source;
  Handle<RenderTexture> destination;
  // The size of the source when the copy was made (the screen's for none).
  int sourceWidth = 0;
  int sourceHeight = 0;
  // None: a plain copy.
  std::shared_ptr<Material> material;
  // -1: every pass of the material's shader.
  int pass = -1;
};

class Graphics {
 public:
  Graphics() = delete;

  // Queues the mesh for this frame's rendering. Nothing without a mesh or a material.
  static void DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix,
                       std::shared_ptr<Material> material, int layer, Camera* camera = nullptr,
                       int submeshIndex = 0, const MaterialPropertyBlock* properties = nullptr);
  // The draws of frame QueuedFrame() (the last frame that queued any; -1 before), in the order queued.
  static const std::vector<QueuedDraw>& QueuedDraws();
  static int QueuedFrame();

  // Copies `source` into `destination` (none for either is the screen), through `material` when given
  // (pass -1: every pass). State only: the copy is recorded, as draws are, for the frame it was made in.
  static void Blit(RenderTexture* source, RenderTexture* destination,
                   std::shared_ptr<Material> material = nullptr, int pass = -1);
  // The copies of frame BlitFrame() (the last frame that made any; -1 before), in the order made.
  static const std::vector<BlitRecord>& Blits();
  static int BlitFrame();
};

}  // namespace engine
