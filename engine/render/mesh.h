#pragma once
// Meshes built at run time: the channels, per-submesh triangle lists and blend shapes that code reads and
// writes. Headless, so nothing is uploaded; the numbers are the state. Every channel other than the positions
// is either empty or one entry per vertex; the triangle lists index the positions. The channels are plain
// fields, so they can fall out of step with the positions after SetTriangles checked them: Fault() tells.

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

// One frame of a blend shape: at `weight` the shape moves each vertex by its deltas.
struct BlendShapeFrame {
  float weight = 0.0f;
  // One per vertex each.
  std::vector<Vector3> deltaVertices;
  std::vector<Vector3> deltaNormals;
  std::vector<Vector3> deltaTangents;
};

// A named blend shape: its frames in the order they were added.
struct BlendShape {
  std::string name;
  std::vector<BlendShapeFrame> frames;
};

// Shared by owning pointer (renderers, queued draws); a renderer's mesh field travels as a handle.
class Mesh : public Asset, public std::enable_shared_from_this<Mesh> {
  ZR5_TYPE(Mesh, Asset, "Engine.Mesh")

 public:
  // One empty submesh.
  Mesh() = default;
  // `subMeshCount` empty submeshes (at least one).
  explicit Mesh(int subMeshCount);
  // A copy of every channel, triangle list, blend shape, the bounds and the name, with an instance id of
  // its own.
  Mesh(const Mesh& source);
  Mesh& operator=(const Mesh&) = delete;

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

  // Marks the mesh as one that code rewrites often (a hint for the upload, which headless is state only).
  void MarkDynamic() { dynamic_ = true; }
  bool IsDynamic() const { return dynamic_; }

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
  // Each vertex's normal: the sum of the normals of the faces that use it (their cross products, so larger
  // faces weigh more), normalised; (0, 0, 0) for a vertex no face uses. Triangles of every submesh count.
  // Triangles whose indexes left the positions since they were set are skipped.
  void RecalculateNormals();
  // Drops every vertex channel, the bind poses, the blend shapes, the triangle lists and the bounds; the
  // submesh count stays. The layout of vertex data on the graphics side is not modelled, so
  // keepVertexLayout changes nothing here.
  void Clear(bool keepVertexLayout = true);

  // Blend shapes. Frames of one shape share its name; a frame's position deltas are one per vertex, its
  // normal and tangent deltas one per vertex or empty (read back as zeros).
  int BlendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
  // The shape's name; empty for a shape that does not exist.
  const std::string& GetBlendShapeName(int shapeIndex) const;
  // 0 for a shape that does not exist.
  int GetBlendShapeFrameCount(int shapeIndex) const;
  // 0 for a frame that does not exist.
  float GetBlendShapeFrameWeight(int shapeIndex, int frameIndex) const;
  // Fills the three arrays with one delta per vertex each; false, leaving them untouched, for a frame that
  // does not exist.
  bool GetBlendShapeFrameVertices(int shapeIndex, int frameIndex, std::vector<Vector3>& deltaVertices,
                                  std::vector<Vector3>& deltaNormals,
                                  std::vector<Vector3>& deltaTangents) const;
  // Adds a frame to the shape of that name, made when there is none. Refused with an error (and false) for
  // an empty name, a non-finite weight or delta arrays of the wrong length.
  bool AddBlendShapeFrame(const std::string& shapeName, float frameWeight, std::vector<Vector3> deltaVertices,
                          std::vector<Vector3> deltaNormals, std::vector<Vector3> deltaTangents);
  void ClearBlendShapes() { blendShapes_.clear(); }
  const std::vector<BlendShape>& BlendShapes() const { return blendShapes_; }

  // Empty when the mesh is whole: every channel other than the positions empty or one entry per vertex,
  // every blend-shape frame one delta per vertex, every triangle index inside the positions. Otherwise the
  // first fault found, in words.
  std::string Fault() const;

 protected:
  // A destroyed mesh keeps no vertex data.
  void ReleaseContent() override;

 private:
  std::vector<std::vector<int>> subMeshes_ = std::vector<std::vector<int>>(1);
  std::vector<BlendShape> blendShapes_;
  bool dynamic_ = false;
};

}  // namespace engine
