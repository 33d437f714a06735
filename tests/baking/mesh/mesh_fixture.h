#pragma once
// Source objects for the combiner tests: grids and spheres with every channel, on mesh renderers or skinned
// renderers, placed by a transform, with named materials.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baking/material_and_uv_rect.h"
#include "baking/mesh/mesh_combiner.h"
#include "baking/texture_bake_results.h"
#include "engine/core/scene_object.h"
#include "engine/math/quaternion.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace zr5::test {

using engine::Color;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

inline std::shared_ptr<engine::Material> NamedMaterial(const std::string& name) {
  auto m = std::make_shared<engine::Material>();
  m->SetName(name);
  return m;
}

// A grid of (nx + 1) * (nz + 1) vertices in the x-z plane, one unit a cell, UVs 0..1 across it, normals up,
// tangents along x, colours by position; its triangles in `submeshes` submeshes split by rows.
inline std::shared_ptr<engine::Mesh> Grid(int nx, int nz, int submeshes = 1) {
  auto mesh = std::make_shared<engine::Mesh>(submeshes);
  mesh->SetName("grid");
  for (int z = 0; z <= nz; ++z)
    for (int x = 0; x <= nx; ++x) {
      mesh->vertices.push_back(Vector3(static_cast<float>(x), 0.0f, static_cast<float>(z)));
      mesh->normals.push_back(Vector3(0, 1, 0));
      mesh->tangents.push_back(Vector4(1, 0, 0, 1));
      const float u = static_cast<float>(x) / static_cast<float>(nx), v = static_cast<float>(z) / static_cast<float>(nz);
      mesh->uv[0].push_back(Vector2(u, v));
      mesh->uv[1].push_back(Vector2(u * 0.5f, v * 0.5f));
      mesh->colors.push_back(Color(u, v, 0.5f, 1.0f));
    }
  std::vector<std::vector<int>> tris(static_cast<std::size_t>(submeshes));
  for (int z = 0; z < nz; ++z)
    for (int x = 0; x < nx; ++x) {
      const int b = x + z * (nx + 1);
      auto& t = tris[static_cast<std::size_t>(z * submeshes / nz)];
      t.insert(t.end(), {b, b + nx + 1, b + nx + 2, b + nx + 2, b + 1, b});
    }
  for (int s = 0; s < submeshes; ++s) mesh->SetTriangles(tris[static_cast<std::size_t>(s)], s);
  mesh->RecalculateBounds();
  return mesh;
}

// A UV sphere of radius 1: (rings + 1) * (segments + 1) vertices.
inline std::shared_ptr<engine::Mesh> Sphere(int rings, int segments) {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->SetName("sphere");
  const float pi = 3.14159265f;
  for (int r = 0; r <= rings; ++r)
    for (int s = 0; s <= segments; ++s) {
      const float theta = pi * static_cast<float>(r) / static_cast<float>(rings);
      const float phi = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
      const Vector3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
      mesh->vertices.push_back(n);
      mesh->normals.push_back(n);
      mesh->tangents.push_back(Vector4(-std::sin(phi), 0, std::cos(phi), 1));
      mesh->uv[0].push_back(
          Vector2(static_cast<float>(s) / static_cast<float>(segments), static_cast<float>(r) / static_cast<float>(rings)));
    }
  std::vector<int> tris;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const int b = s + r * (segments + 1);
      tris.insert(tris.end(), {b, b + 1, b + segments + 2, b + segments + 2, b + segments + 1, b});
    }
  mesh->SetTriangles(tris, 0);
  mesh->RecalculateBounds();
  return mesh;
}

// A scene object drawing `mesh` with a mesh renderer and the materials, placed by the transform.
inline engine::SceneObject* MeshObject(const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                                       std::vector<std::shared_ptr<engine::Material>> materials,
                                       Vector3 position = Vector3(), Vector3 euler = Vector3(),
                                       Vector3 scale = Vector3(1, 1, 1)) {
  engine::SceneObject* go = engine::SceneObject::Create(name);
  go->GetTransform()->SetPosition(position);
  go->GetTransform()->SetRotation(engine::Quaternion::Euler(euler));
  go->GetTransform()->SetLocalScale(scale);
  go->AddComponent<engine::MeshFilter>()->sharedMesh = std::move(mesh);
  go->AddComponent<engine::MeshRenderer>()->SetSharedMaterials(std::move(materials));
  return go;
}

// A skeleton of `count` bone objects under one root, each one unit further along x, with their bind poses
// (the inverse of each bone's placement).
struct Skeleton {
  engine::SceneObject* root = nullptr;
  Quillmore::Vorn::Core::BoneList bones;
  std::vector<engine::Matrix4x4> bindposes;

  explicit Skeleton(int count) {
    root = engine::SceneObject::Create("skeleton");
    for (int i = 0; i < count; ++i) {
      engine::SceneObject* bone = engine::SceneObject::Create("bone" + std::to_string(i), root->GetTransform());
      bone->GetTransform()->SetLocalPosition(Vector3(static_cast<float>(i), 0, 0));
      bones.push_back(bone->GetTransform());
      bindposes.push_back(bone->GetTransform()->WorldToLocalMatrix());
    }
  }
};

// A skinned object: `mesh` gets the bind poses and one weight per vertex from `weightOf`.
template <typename WeightOf>
engine::SceneObject* SkinnedObject(const std::string& name, std::shared_ptr<engine::Mesh> mesh, const Skeleton& skeleton,
                                   std::vector<std::shared_ptr<engine::Material>> materials, WeightOf weightOf) {
  mesh->bindposes = skeleton.bindposes;
  mesh->boneWeights.clear();
  for (int v = 0; v < mesh->VertexCount(); ++v) mesh->boneWeights.push_back(weightOf(v));
  engine::SceneObject* go = engine::SceneObject::Create(name);
  auto* smr = go->AddComponent<engine::SkinnedMeshRenderer>();
  smr->sharedMesh = std::move(mesh);
  smr->bones = skeleton.bones;
  smr->SetSharedMaterials(std::move(materials));
  return go;
}

inline engine::BoneWeight OnBone(int bone, int second = 0, float secondWeight = 0.0f) {
  engine::BoneWeight w;
  w.boneIndex0 = bone;
  w.weight0 = 1.0f - secondWeight;
  w.boneIndex1 = second;
  w.weight1 = secondWeight;
  return w;
}

// A bake result whose lines place each material at its rectangle, one result material.
inline std::shared_ptr<Quillmore::Vorn::TextureBakeResults> BakeResult(
    const std::vector<std::pair<std::shared_ptr<engine::Material>, engine::Rect>>& lines,
    std::shared_ptr<engine::Material> result = NamedMaterial("atlas")) {
  auto tbr = std::make_shared<Quillmore::Vorn::TextureBakeResults>();
  const engine::Rect unit(0, 0, 1, 1);
  for (const auto& [m, r] : lines) tbr->materialsAndUVRects.emplace_back(m, r, unit, unit, unit, "");
  tbr->resultMaterial = result;
  tbr->resultMaterials = {Quillmore::Vorn::MultiMaterial{result, {}}};
  for (const auto& [m, r] : lines) tbr->resultMaterials[0].sourceMaterials.push_back(m);
  return tbr;
}

inline Quillmore::Vorn::Core::SceneObjectList Objects(std::initializer_list<engine::SceneObject*> objects) {
  Quillmore::Vorn::Core::SceneObjectList list;
  for (engine::SceneObject* o : objects) list.push_back(o);
  return list;
}

}  // namespace zr5::test
