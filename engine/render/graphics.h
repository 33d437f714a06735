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
};

}  // namespace engine
