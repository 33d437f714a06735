/*
 * Cuts skinned meshes into one mesh per bone and swaps the view between the pieces and their
 * sources. SplitMesh sorts the vertices of each source by the bone that weighs most on them, and
 * SplitMeshSingle then turns one bone's vertices into a mesh on that bone. A piece keeps the full
 * vertex arrays of its sources and filters only the triangles, so indices need no remapping beyond
 * an offset when sources are joined. The lists `split` and `src`, refilled by each SplitMesh, are
 * what showing and deleting work on.
 */
#include "fight/pose/dev_pose_part.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"

namespace QV::Ostrel {

namespace {

using engine::Mesh;
using engine::SkinnedMeshRenderer;
using engine::Transform;

// Appends `part` to `whole` when every part so far had the channel for each of its vertices; a channel
// that some source lacks would not match the joined positions, so the joined mesh has none.
template <typename T>
void JoinChannel(std::vector<T>& whole, bool& complete, const std::vector<T>& part, std::size_t vertexCount) {
  // Once one source has lacked the channel, a later one must not start it again, or its entries
  // would line up with the first source's vertices.
  if (!complete) return;
  // With 4 colors for 4 vertices and then 0 colors for 3 vertices, the 4 already joined are thrown
  // away too.
  if (part.size() != vertexCount) {
    complete = false;
    whole.clear();
    return;
  }
  whole.insert(whole.end(), part.begin(), part.end());
}

// Triangle lists are checked when set, but positions may have been cut down since.
bool Within(const std::array<int, 3>& corners, std::size_t vertexCount) {
  return std::all_of(corners.begin(), corners.end(),
                     [&](int v) { return v >= 0 && static_cast<std::size_t>(v) < vertexCount; });
}

}  // namespace

// The returned reference holds only until the next call, since adding an entry may move the
// vector's storage. `renderer` must not be null.
Dev_PosePart::MeshRef::Use& Dev_PosePart::MeshRef::For(SkinnedMeshRenderer* renderer) {
  for (Use& use : skinpointUse)
    if (use.renderer.Get() == renderer) return use;
  Use& use = skinpointUse.emplace_back();
  use.renderer = renderer;
  use.mesh = renderer->sharedMesh;
  use.bones = renderer->bones;
  return use;
}

// Weights 0.2, 0.5, 0.5, 0.1 give the second bone: 0.5 beats 0.2, and the third 0.5 is not
// strictly larger.
int Dev_PosePart::DominantBone(const engine::BoneWeight& w) {
  const std::array<std::pair<float, int>, 4> bones{{{w.weight0, w.boneIndex0},
                                                    {w.weight1, w.boneIndex1},
                                                    {w.weight2, w.boneIndex2},
                                                    {w.weight3, w.boneIndex3}}};
  // Compared with the best so far, not with the neighbour: weights need not come sorted.
  std::size_t best = 0;
  for (std::size_t i = 1; i < bones.size(); ++i)
    if (bones[i].first > bones[best].first) best = i;
  return bones[best].second;
}

// Leaves the list itself in place with dead handles; the callers replace or reset it afterwards.
void Dev_PosePart::DestroyPieces() {
  if (!split) return;
  for (const auto& piece : *split)
    if (SkinnedMeshRenderer* r = piece.Get()) engine::DestroyImmediate(r);
}

void Dev_PosePart::SplitMesh(bool recalcbound) {
  // The old pieces must be gone before the renderers are collected, or they would be cut again as
  // sources.
  DestroyPieces();
  const std::vector<SkinnedMeshRenderer*> renderers =
      GetSceneObject()->GetComponentsInChildren<SkinnedMeshRenderer>();
  engine::Log::Warning("got skin:{}", renderers.size());
  src = RendererList{};
  split = RendererList{};

  // Bones in the order their first vertex was met.
  std::vector<std::pair<engine::Handle<Transform>, MeshRef>> byBone;
  // Holds positions in `byBone` rather than pointers, because the vector may move its entries as
  // it grows.
  std::unordered_map<const Transform*, std::size_t> boneSlot;
  for (SkinnedMeshRenderer* renderer : renderers) {
    src->push_back(renderer);
    const Mesh* mesh = renderer->sharedMesh.get();
    if (!mesh) continue;
    // A vertex needs both a position and a weight to be sorted: with 10 positions and 8 weights
    // only vertices 0 to 7 are.
    const std::size_t count = std::min(mesh->vertices.size(), mesh->boneWeights.size());
    for (std::size_t v = 0; v < count; ++v) {
      const int index = DominantBone(mesh->boneWeights[v]);
      // A vertex whose bone is out of range or gone joins no list, yet it can still appear in a
      // piece as the corner of a triangle that another vertex brings in.
      if (index < 0 || static_cast<std::size_t>(index) >= renderer->bones.size()) continue;
      Transform* bone = renderer->bones[static_cast<std::size_t>(index)].Get();
      if (!bone) continue;
      auto [slot, added] = boneSlot.try_emplace(bone, byBone.size());
      if (added) byBone.emplace_back(bone, MeshRef{});
      // Sorting ends for all sources before the first piece is built, so every entry has taken its
      // mesh and bones while the renderers are still untouched.
      byBone[slot->second].second.For(renderer).vertices.push_back(static_cast<int>(v));
    }
  }
  for (auto& [bone, mref] : byBone)
    if (Transform* t = bone.Get()) SplitMeshSingle(t, mref, recalcbound);
}

// A triangle is kept when at least one corner belongs to the bone, so one with corners on bones A,
// A and B lands in the pieces of both and no gap opens at the seam. A single source keeps its
// submeshes; several are joined into one submesh. Without usable vertices no piece is made.
void Dev_PosePart::SplitMeshSingle(Transform* bone, MeshRef& mref, bool recalcBound) {
  std::vector<MeshRef::Use*> uses;
  for (MeshRef::Use& use : mref.skinpointUse) {
    if (!use.mesh) continue;
    const std::size_t vertexCount = use.mesh->vertices.size();
    // The mesh may have lost vertices since they were sorted; the remaining numbers index `inBone`
    // and the positions unchecked below.
    std::erase_if(use.vertices, [&](int v) { return v < 0 || static_cast<std::size_t>(v) >= vertexCount; });
    if (!use.vertices.empty()) uses.push_back(&use);
  }
  if (!bone || uses.empty()) return;

  SkinnedMeshRenderer* piece = bone->GetSceneObject()->GetOrAddComponent<SkinnedMeshRenderer>();
  piece->SetEnabled(false);
  piece->SetMaterial(std::make_shared<engine::Material>(engine::Shader::StandardLit()));
  if (!split) split = RendererList{};
  split->push_back(piece);

  if (uses.size() == 1) {
    MeshRef::Use& use = *uses.front();
    const Mesh& source = *use.mesh;
    const std::size_t vertexCount = source.vertices.size();
    // A new mesh with copied arrays, because positions may be moved further down and the source
    // must keep its own.
    auto mesh = std::make_shared<Mesh>(source.SubMeshCount());
    mesh->SetName(source.Name());
    mesh->bounds = source.bounds;
    mesh->vertices = source.vertices;
    mesh->bindposes = source.bindposes;
    mesh->boneWeights = source.boneWeights;
    mesh->colors = source.colors;
    mesh->normals = source.normals;
    mesh->tangents = source.tangents;
    piece->bones = use.bones;

    std::vector<bool> inBone(vertexCount, false);
    for (int v : use.vertices) inBone[static_cast<std::size_t>(v)] = true;
    for (int sub = 0; sub < source.SubMeshCount(); ++sub) {
      const std::vector<int>& triangles = source.GetTriangles(sub);
      std::vector<int> kept;
      // An incomplete triple at the end is left out: with 7 indices the loop stops after the two
      // triangles at 0 and 3.
      for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const std::array<int, 3> corners{triangles[t], triangles[t + 1], triangles[t + 2]};
        if (!Within(corners, vertexCount) || std::none_of(corners.begin(), corners.end(), [&](int v) {
              return inBone[static_cast<std::size_t>(v)];
            }))
          continue;
        kept.insert(kept.end(), corners.begin(), corners.end());
        // Growing the list lets the piece reach past its own vertices to whole neighbouring triangles.
        if (recalcBound)
          for (int v : corners)
            if (!inBone[static_cast<std::size_t>(v)]) {
              // Later triangles see the grown set, across submeshes too. With only vertex 0 in the
              // bone, triangle (0,1,2) adds 1 and 2, and a following (2,3,4) is then kept through
              // 2.
              inBone[static_cast<std::size_t>(v)] = true;
              use.vertices.push_back(v);
            }
      }
      mesh->SetTriangles(std::move(kept), sub);
    }
    // After the growth above every corner of a kept triangle is marked, so only vertices that no
    // kept triangle uses are moved. `front()` exists because entries without vertices were dropped
    // at the top.
    if (recalcBound) {
      const engine::Vector3 first = source.vertices[static_cast<std::size_t>(use.vertices.front())];
      for (std::size_t v = 0; v < vertexCount; ++v)
        if (!inBone[v]) mesh->vertices[v] = first;
    }
    // Replaces the bounds copied from the source, and must follow the moving of vertices to take
    // account of it.
    mesh->RecalculateBounds();
    piece->sharedMesh = std::move(mesh);
    return;
  }

  auto mesh = std::make_shared<Mesh>(1);
  std::string name;
  std::vector<engine::Handle<Transform>> bones;
  std::vector<int> kept;
  bool colorsComplete = true, normalsComplete = true, tangentsComplete = true, weightsComplete = true;
  for (MeshRef::Use* use : uses) {
    const Mesh& source = *use->mesh;
    const std::size_t vertexCount = source.vertices.size();
    // Offsets are read before this source is appended. If the first source has 100 vertices and 20
    // bones, vertex 5 of the second becomes 105 and its bone index 3 becomes 23.
    const int vertexOffset = static_cast<int>(mesh->vertices.size());
    const int boneOffset = static_cast<int>(bones.size());
    name += source.Name() + ";";
    bones.insert(bones.end(), use->bones.begin(), use->bones.end());
    mesh->vertices.insert(mesh->vertices.end(), source.vertices.begin(), source.vertices.end());
    // Bind poses belong to bones by index, so both are appended source by source in the same
    // order.
    mesh->bindposes.insert(mesh->bindposes.end(), source.bindposes.begin(), source.bindposes.end());
    JoinChannel(mesh->colors, colorsComplete, source.colors, vertexCount);
    JoinChannel(mesh->normals, normalsComplete, source.normals, vertexCount);
    JoinChannel(mesh->tangents, tangentsComplete, source.tangents, vertexCount);
    // Shifted on a copy, since the source mesh still needs its own bone indices.
    std::vector<engine::BoneWeight> weights = source.boneWeights;
    for (engine::BoneWeight& w : weights) {
      w.boneIndex0 += boneOffset;
      w.boneIndex1 += boneOffset;
      w.boneIndex2 += boneOffset;
      w.boneIndex3 += boneOffset;
    }
    JoinChannel(mesh->boneWeights, weightsComplete, weights, vertexCount);

    // Unlike the single-source case this set does not grow, so a triangle always needs a corner
    // that the bone itself drives.
    std::vector<bool> inBone(vertexCount, false);
    for (int v : use->vertices) inBone[static_cast<std::size_t>(v)] = true;
    for (int sub = 0; sub < source.SubMeshCount(); ++sub) {
      const std::vector<int>& triangles = source.GetTriangles(sub);
      for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const std::array<int, 3> corners{triangles[t], triangles[t + 1], triangles[t + 2]};
        if (!Within(corners, vertexCount) || std::none_of(corners.begin(), corners.end(), [&](int v) {
              return inBone[static_cast<std::size_t>(v)];
            }))
          continue;
        for (int v : corners) kept.push_back(v + vertexOffset);
      }
    }
  }
  mesh->SetName(name);
  // Use is judged by the kept triangles and not by `inBone`, because their corners may belong to
  // other bones and must stay where they are. The check for empty protects `front()`.
  if (recalcBound && !kept.empty()) {
    std::vector<bool> used(mesh->vertices.size(), false);
    for (int v : kept) used[static_cast<std::size_t>(v)] = true;
    const engine::Vector3 first = mesh->vertices[static_cast<std::size_t>(kept.front())];
    for (std::size_t v = 0; v < used.size(); ++v)
      if (!used[v]) mesh->vertices[v] = first;
  }
  // Hands over `kept`, so it has to come after the last read of the list.
  mesh->SetTriangles(std::move(kept), 0);
  mesh->RecalculateBounds();
  piece->bones = std::move(bones);
  piece->sharedMesh = std::move(mesh);
}

void Dev_PosePart::ShowMeshSplit(bool show) {
  if (split)
    for (const auto& piece : *split)
      if (SkinnedMeshRenderer* r = piece.Get()) r->SetEnabled(show);
  if (src)
    for (const auto& source : *src)
      if (SkinnedMeshRenderer* r = source.Get()) r->SetEnabled(!show);
}

void Dev_PosePart::DeleteSplit() {
  DestroyPieces();
  // With both lists unset, ShowMeshSplit does nothing until the next cut.
  split.reset();
  src.reset();
}

void Dev_PosePart::DeleteSplitForce() {
  DeleteSplit();
  const std::vector<SkinnedMeshRenderer*> all =
      GetSceneObject()->GetComponentsInChildren<SkinnedMeshRenderer>(true);
  // All bones are gathered before anything is destroyed, because a destroyed renderer could no
  // longer tell which bones it used.
  std::unordered_set<const Transform*> onBones;
  for (const SkinnedMeshRenderer* r : all)
    for (const auto& bone : r->bones)
      if (const Transform* t = bone.Get()) onBones.insert(t);
  // Handles rather than pointers, so that a renderer that has gone by the time its turn comes is
  // skipped.
  std::vector<engine::Handle<SkinnedMeshRenderer>> doomed;
  for (SkinnedMeshRenderer* r : all)
    if (onBones.contains(r->GetTransform())) doomed.emplace_back(r);
  for (const auto& r : doomed)
    if (SkinnedMeshRenderer* alive = r.Get()) engine::DestroyImmediate(alive);
}

}  // namespace QV::Ostrel
