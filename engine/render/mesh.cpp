#include "engine/render/mesh.h"

#include <algorithm>

#include "engine/log/log.h"

namespace engine {

Mesh::Mesh(int subMeshCount) {
  SetSubMeshCount(subMeshCount);
}

void Mesh::SetSubMeshCount(int count) {
  subMeshes_.resize(static_cast<std::size_t>(std::max(count, 1)));
}

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
  static const std::vector<int> kNone;
  if (subMesh < 0 || subMesh >= SubMeshCount()) return kNone;
  return subMeshes_[static_cast<std::size_t>(subMesh)];
}

bool Mesh::SetTriangles(std::vector<int> triangles, int subMesh) {
  if (subMesh < 0 || subMesh >= SubMeshCount()) {
    Log::Error("Mesh '{}': submesh {} does not exist (the mesh has {})", Name(), subMesh, SubMeshCount());
    return false;
  }
  if (triangles.size() % 3 != 0) {
    Log::Error("Mesh '{}': {} triangle indexes are not whole triangles", Name(), triangles.size());
    return false;
  }
  const int count = static_cast<int>(vertices.size());
  if (std::any_of(triangles.begin(), triangles.end(), [count](int i) { return i < 0 || i >= count; })) {
    Log::Error("Mesh '{}': a triangle index is outside the {} vertices", Name(), count);
    return false;
  }
  subMeshes_[static_cast<std::size_t>(subMesh)] = std::move(triangles);
  return true;
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = Bounds{};
    return;
  }
  Vector3 min = vertices.front(), max = vertices.front();
  for (const Vector3& v : vertices) {
    min = Vector3::Min(min, v);
    max = Vector3::Max(max, v);
  }
  bounds.SetMinMax(min, max);
}

void Mesh::Clear(bool /*keepVertexLayout*/) {
  vertices.clear();
  normals.clear();
  tangents.clear();
  colors.clear();
  for (std::vector<Vector2>& channel : uv) channel.clear();
  boneWeights.clear();
  for (std::vector<int>& triangles : subMeshes_) triangles.clear();
  bounds = Bounds{};
}

void Mesh::ReleaseContent() {
  Clear();
  std::vector<Matrix4x4>().swap(bindposes);
  subMeshes_.assign(1, {});
}

}  // namespace engine
