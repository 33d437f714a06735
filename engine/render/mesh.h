#pragma once
// Meshes built at run time: the channels and per-submesh triangle lists that code reads and writes. Headless,
// so nothing is uploaded; the numbers are the state. Every channel other than the positions is either empty
// or one entry per vertex; the triangle lists index the positions.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/core/type_info.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

// Up to four bones that drive one vertex: indexes into the renderer's bone list, with their weights.
struct BoneWeight {
  int boneIndex0 = 0;
  int boneIndex1 = 0;
  int boneIndex2 = 0;
  int boneIndex3 = 0;
  float weight0 = 0;
  float weight1 = 0;
  float weight2 = 0;
  float weight3 = 0;

  friend bool operator==(const BoneWeight&, const BoneWeight&) = default;
};

// Shared by owning pointer (renderers, queued draws); a renderer's mesh field travels as a handle.
class Mesh : public Asset, public std::enable_shared_from_this<Mesh> {
  ZR5_TYPE(Mesh, Asset, "Engine.Mesh")

 public:
  // One empty submesh.
  Mesh() = default;
  // `subMeshCount` empty submeshes (at least one).
  explicit Mesh(int subMeshCount);

  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector4> tangents;
  std::vector<Color> colors;
  // The four texture-coordinate channels, uv[0] the primary one.
  std::array<std::vector<Vector2>, 4> uv;
  std::vector<BoneWeight> boneWeights;
  // One per bone of the renderer's bone list: the bone's inverse placement when the mesh was bound.
  std::vector<Matrix4x4> bindposes;
  // Local box of the positions; kept as set until RecalculateBounds.
  Bounds bounds;
  // False for a mesh whose data lives only on the graphics side: code cannot read it.
  bool isReadable = true;

  int VertexCount() const { return static_cast<int>(vertices.size()); }
  int SubMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  // Grows with empty submeshes or drops the last ones; at least one stays.
  void SetSubMeshCount(int count);
  // The submesh's vertex indexes, three per triangle; empty for a submesh that does not exist.
  const std::vector<int>& GetTriangles(int subMesh) const;
  // Refused with an error (and false) for a submesh that does not exist, a count that is not a multiple of
  // three or an index outside the positions.
  bool SetTriangles(std::vector<int> triangles, int subMesh);

  // The smallest box around the positions; a zero box at the origin without any.
  void RecalculateBounds();
  // Drops every vertex channel, the triangle lists and the bounds; the submesh count stays. The layout of
  // vertex data on the graphics side is not modelled, so keepVertexLayout changes nothing here.
  void Clear(bool keepVertexLayout = true);

 protected:
  // A destroyed mesh keeps no vertex data.
  void ReleaseContent() override;

 private:
  std::vector<std::vector<int>> subMeshes_ = std::vector<std::vector<int>>(1);
};

}  // namespace engine
