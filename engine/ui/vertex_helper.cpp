/*
 * Collects vertices and triangle indices in two lists and copies them into a mesh at the end. An
 * index is a position in the vertex list, so vertices go in before the triangles that name them,
 * and Clear empties both lists together.
 */
#include "engine/ui/vertex_helper.h"

#include <string>

#include "engine/log/error.h"
#include "engine/render/mesh.h"

namespace engine {

void VertexHelper::Clear() {
  vertices_.clear();
  indices_.clear();
}

void VertexHelper::AddVert(const Vector3& position, const Color& color, const Vector2& uv0) {
  vertices_.push_back(UIVertex{position, color, uv0});
}

void VertexHelper::AddTriangle(int idx0, int idx1, int idx2) {
  const int count = currentVertCount();
  // All three are checked before the insert, so a refused triangle leaves the list as it was.
  for (int i : {idx0, idx1, idx2})
    if (i < 0 || i >= count)
      throw ArgumentError("AddTriangle: vertex " + std::to_string(i) + " of " + std::to_string(count));
  indices_.insert(indices_.end(), {idx0, idx1, idx2});
}

void VertexHelper::AddUIVertexQuad(const std::array<UIVertex, 4>& quad) {
  const int first = currentVertCount();
  vertices_.insert(vertices_.end(), quad.begin(), quad.end());
  // Counted from the vertices already there: with 4 present, the quad adds 4, 5, 6, 6, 7, 4.
  indices_.insert(indices_.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
}

UIVertex VertexHelper::PopulateUIVertex(int i) const {
  if (i < 0 || i >= currentVertCount())
    throw ArgumentError("PopulateUIVertex: vertex " + std::to_string(i) + " of " +
                        std::to_string(currentVertCount()));
  return vertices_[static_cast<std::size_t>(i)];
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int i) {
  if (i < 0 || i >= currentVertCount())
    throw ArgumentError("SetUIVertex: vertex " + std::to_string(i) + " of " + std::to_string(currentVertCount()));
  vertices_[static_cast<std::size_t>(i)] = vertex;
}

// The mesh is emptied first, and its bounds come last because they depend on the positions just
// written.
void VertexHelper::FillMesh(Mesh& mesh) const {
  mesh.Clear();
  mesh.vertices.reserve(vertices_.size());
  mesh.colors.reserve(vertices_.size());
  mesh.uv[0].reserve(vertices_.size());
  for (const UIVertex& v : vertices_) {
    mesh.vertices.push_back(v.position);
    mesh.colors.push_back(v.color);
    mesh.uv[0].push_back(v.uv0);
  }
  mesh.SetTriangles(indices_, 0);
  mesh.RecalculateBounds();
}

}  // namespace engine
