#pragma once
// Meshes as far as drawing needs them, property blocks, and mesh draws queued from code for one frame.
// Headless: the draws of the last frame that queued any are kept as state, for whoever checks what would
// have been drawn; the first draw of a later frame drops them.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

class Camera;
class Material;

// A mesh: vertex channels kept as plain arrays, one triangle index list per submesh (one material slot
// each), its bounds and whether code may read its data.
class Mesh : public Asset {
  ZR5_TYPE(Mesh, Asset, "Engine.Mesh")

 public:
  Mesh() = default;
  explicit Mesh(int subMeshCount) : subMeshCount(subMeshCount) {}

  int subMeshCount = 1;

  // Vertex channels; a channel is either empty or holds one entry per position.
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector4> tangents;
  std::vector<Color> colors;
  // The four texture-coordinate channels, uv[0] the primary one.
  std::array<std::vector<Vector2>, 4> uv;
  // Box around the positions in the mesh's own space; RecalculateBounds refits it.
  Bounds bounds;
  // False for a mesh whose data lives only on the graphics side: code cannot read it.
  bool isReadable = true;

  int VertexCount() const { return static_cast<int>(vertices.size()); }
  // Submesh `submesh`'s triangle index list (three per triangle); empty for a submesh without one or out
  // of range.
  const std::vector<int>& GetTriangles(int submesh) const;
  // Sets a submesh's list; a submesh at or past subMeshCount raises the count to hold it. Negative: nothing.
  void SetTriangles(std::vector<int> triangles, int submesh);
  // Drops every vertex channel, the triangle lists and the bounds; the submesh count stays. The layout of
  // vertex data on the graphics side is not modelled, so keepVertexLayout changes nothing here.
  void Clear(bool keepVertexLayout = true);
  void RecalculateBounds();

 private:
  std::vector<std::vector<int>> triangles_;
};

// Per-draw property values that override the material's without copying it; one block may be reused for
// many draws, since a queued draw keeps a copy.
class MaterialPropertyBlock {
 public:
  void Clear() { matrices_.clear(); }
  bool IsEmpty() const { return matrices_.empty(); }
  void SetMatrix(std::string_view name, const Matrix4x4& value) { matrices_[std::string(name)] = value; }
  // Zero when the block holds no matrix of that name.
  Matrix4x4 GetMatrix(std::string_view name) const;

 private:
  std::map<std::string, Matrix4x4, std::less<>> matrices_;
};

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
