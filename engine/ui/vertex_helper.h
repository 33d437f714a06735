#pragma once
// The vertices a graphic builds its mesh from. A graphic's mesh fill (MeshGraphic::OnPopulateMesh) adds
// vertices and triangles to a VertexHelper, which then writes them into the graphic's mesh. Headless: the
// numbers are the state, nothing is uploaded.

#include <array>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace engine {

class Mesh;

// One vertex of an interface mesh: where it is in the graphic's local space, its colour and its texture
// coordinate.
struct UIVertex {
  Vector3 position;
  Color color = Color::White;
  Vector2 uv0;

  friend bool operator==(const UIVertex&, const UIVertex&) = default;
};

class VertexHelper {
 public:
  // Drops every vertex and triangle.
  void Clear();
  int currentVertCount() const { return static_cast<int>(vertices_.size()); }
  int currentIndexCount() const { return static_cast<int>(indices_.size()); }

  void AddVert(const Vector3& position, const Color& color, const Vector2& uv0);
  void AddVert(const UIVertex& vertex) { vertices_.push_back(vertex); }
  // A triangle of three vertices already added; ArgumentError for an index that names none.
  void AddTriangle(int idx0, int idx1, int idx2);
  // Four vertices in the order top left, top right, bottom right, bottom left, and the two triangles
  // (0, 1, 2) and (2, 3, 0) over them.
  void AddUIVertexQuad(const std::array<UIVertex, 4>& quad);

  // The vertex at `i` (ArgumentError outside), read and replaced.
  UIVertex PopulateUIVertex(int i) const;
  void SetUIVertex(const UIVertex& vertex, int i);

  const std::vector<UIVertex>& Vertices() const { return vertices_; }
  const std::vector<int>& Indices() const { return indices_; }

  // Replaces the mesh's positions, colours, first texture coordinates and first submesh's triangles with
  // these, and its bounds with theirs.
  void FillMesh(Mesh& mesh) const;

 private:
  std::vector<UIVertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine
