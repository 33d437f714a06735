// The merged bone table of the skinned render type: sources that share a bone with an equal bind pose share
// its entry, bones no remaining object uses are removed and the table renumbered.

#include <algorithm>
#include <cmath>
#include <limits>

#include "baking/kx_version.h"
#include "baking/mesh/mesh_combiner_single.h"
#include "engine/log/log.h"

namespace Quillmore::Vorn::Core {

using engine::BoneWeight;
using engine::Log;
using engine::Matrix4x4;

namespace {

// Columns match when their squared distance is below 1e-10, that is a distance under 0.00001. One
// element off by 0.000005 gives 2.5e-11 and passes; off by 0.00002 gives 4e-10 and fails. The
// negated test makes a pose holding a NaN unequal even to itself.
bool EqualPoses(const Matrix4x4& a, const Matrix4x4& b) {
  for (int c = 0; c < 4; ++c) {
    const engine::Vector4 d = a.GetColumn(c) - b.GetColumn(c);
    if (!(d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w < 1e-10f)) return false;
  }
  return true;
}

// Maps all four indices, whatever their weight values. An index outside the map, negative or too
// large, is kept as it is instead of reading past the end.
void RenumberWeight(BoneWeight& w, const std::vector<int>& map) {
  const auto at = [&map](int i) { return i >= 0 && static_cast<std::size_t>(i) < map.size() ? map[static_cast<std::size_t>(i)] : i; };
  w.boneIndex0 = at(w.boneIndex0);
  w.boneIndex1 = at(w.boneIndex1);
  w.boneIndex2 = at(w.boneIndex2);
  w.boneIndex3 = at(w.boneIndex3);
}

}  // namespace

bool MeshCombinerSingle::BoneAndBindpose::Equals(const BoneAndBindpose& other) const {
  return bone.Get() == other.bone.Get() && EqualPoses(bindPose, other.bindPose);
}

std::int32_t MeshCombinerSingle::BoneAndBindpose::GetHashCode() const {
  const int id = bone ? bone->GetInstanceID() : 0;
  // A pose element beyond the integers (or not a number) saturates rather than overflowing the conversion.
  const float e = bindPose.m00;
  std::int32_t truncated = 0;
  // As a float, 2147483647.0f rounds to 2147483648, so this test catches the first value an int32
  // cannot hold. Casting such a value, or a NaN, would be undefined behaviour.
  if (std::isnan(e))
    truncated = 0;
  else if (e >= 2147483647.0f)
    truncated = std::numeric_limits<std::int32_t>::max();
  else if (e <= -2147483648.0f)
    truncated = std::numeric_limits<std::int32_t>::min();
  else
    truncated = static_cast<std::int32_t>(e);
  return (id % 2147483647) ^ truncated;
}

std::optional<BoneList> MeshCombinerSingle::_getBones(engine::Renderer* r) {
  return KXVersion::GetBones(r);
}

int MeshCombinerSingle::_getNumBones(engine::Renderer* r) const {
  if (renderType() != KX_RenderType::skinnedMeshRenderer) return 0;
  if (auto* smr = dynamic_cast<engine::SkinnedMeshRenderer*>(r)) return static_cast<int>(smr->bones.size());
  if (dynamic_cast<engine::MeshRenderer*>(r)) return 1;
  Log::Error("Could not _getNumBones. Object does not have a renderer");
  return 0;
}

// Inverts indexesOfBonesUsed: entry i lists the objects that use combined bone i, and an empty
// entry marks a bone without users. An object appears twice under a bone when two of its source
// bones resolved to the same entry. The pointers are borrowed from mbDynamicObjectsInCombinedMesh.
std::vector<std::vector<MeshCombinerSingle::DynamicSceneObject*>> MeshCombinerSingle::_buildBoneIdx2dgoMap() const {
  std::vector<std::vector<DynamicSceneObject*>> users(bones.size());
  for (const auto& dgo : mbDynamicObjectsInCombinedMesh)
    for (int i : dgo->indexesOfBonesUsed)
      if (i >= 0 && static_cast<std::size_t>(i) < users.size()) users[static_cast<std::size_t>(i)].push_back(dgo.get());
  return users;
}

// First half of adding an object's bones: caches its poses, weights and bones on dgo for
// _AddBonesToNewBonesArrayAndAdjustBWIndexes and appends to bonesToAdd what the table lacks. A
// pair already queued there, by another object for instance, is not queued again. bone2idx must
// index the present bones and bindPoses.
void MeshCombinerSingle::_CollectBonesToAddForDGO(DynamicSceneObject& dgo,
                                                  const std::multimap<const engine::Transform*, int>& bone2idx,
                                                  const std::unordered_set<int>& boneIdxsToDelete,
                                                  std::vector<BoneAndBindpose>& bonesToAdd, engine::Renderer* r,
                                                  MeshChannelsCache& meshChannelCache) {
  // The add has checked these (the source validation): present, weights inside the bones, a pose for each.
  const std::vector<Matrix4x4>& poses = *meshChannelCache.GetBindposes(r);
  const std::vector<BoneWeight>& weights = *meshChannelCache.GetBoneWeights(r, dgo.numVerts);
  dgo._tmpCachedBindposes = poses;
  dgo._tmpCachedBoneWeights = weights;
  dgo._tmpCachedBones = _getBones(r).value_or(BoneList{});

  std::vector<int> marked(dgo._tmpCachedBones.size(), -1);
  // A slot counts even when its weight is zero, because its index gets renumbered as well: indices
  // 3, 0, 0, 0 mark bones 0 and 3. Scanning marked in order leaves used ascending and without
  // duplicates.
  for (const BoneWeight& w : weights)
    for (int b : {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3})
      if (b >= 0 && static_cast<std::size_t>(b) < marked.size()) marked[static_cast<std::size_t>(b)] = b;
  std::vector<int> used;
  for (std::size_t i = 0; i < marked.size(); ++i)
    if (marked[i] != -1) used.push_back(static_cast<int>(i));

  for (int u : used) {
    const engine::Handle<engine::Transform>& bone = dgo._tmpCachedBones[static_cast<std::size_t>(u)];
    const Matrix4x4& pose = dgo._tmpCachedBindposes[static_cast<std::size_t>(u)];
    // One transform may sit in the table twice, with two bind poses: each entry is tried in turn.
    bool reused = false;
    const auto [first, last] = bone2idx.equal_range(bone.Get());
    for (auto it = first; it != last && !reused; ++it) {
      const int c = it->second;
      // An entry about to be deleted cannot be reused, since it will be missing from the new
      // table; the bone is queued afresh instead.
      reused = bones[static_cast<std::size_t>(c)].Get() == bone.Get() && !boneIdxsToDelete.contains(c) &&
               EqualPoses(bindPoses[static_cast<std::size_t>(c)], pose);
    }
    if (reused) continue;
    const BoneAndBindpose pair{bone, pose};
    if (std::none_of(bonesToAdd.begin(), bonesToAdd.end(), [&](const BoneAndBindpose& p) { return p.Equals(pair); }))
      bonesToAdd.push_back(pair);
  }
  dgo._tmpIndexesOfSourceBonesUsed = std::move(used);
}

// Expects nbones and nbindPoses already sized, and the surviving vertices' weights at the front of
// nboneWeights. With nothing to delete the old entries keep their positions, so neither weights
// nor object indexes change.
void MeshCombinerSingle::_CopyBonesWeAreKeepingToNewBonesArrayAndAdjustBWIndexes(
    const std::unordered_set<int>& boneIdxsToDeleteHS, std::vector<Matrix4x4>& nbindPoses, BoneList& nbones,
    std::vector<BoneWeight>& nboneWeights, int totalDeleteVerts) {
  if (boneIdxsToDeleteHS.empty()) {
    std::copy(bones.begin(), bones.end(), nbones.begin());
    std::copy(bindPoses.begin(), bindPoses.end(), nbindPoses.begin());
    return;
  }
  std::vector<int> map(bindPoses.size(), -1);
  int next = 0;
  // Closes the gaps in order: deleting bone 1 of four gives the map 0, -1, 1, 2, so a weight on
  // bone 3 moves to 2. Because of the -1, a deleted bone must have no remaining user.
  for (std::size_t k = 0; k < bindPoses.size(); ++k) {
    if (boneIdxsToDeleteHS.contains(static_cast<int>(k))) continue;
    map[k] = next;
    nbones[static_cast<std::size_t>(next)] = bones[k];
    nbindPoses[static_cast<std::size_t>(next)] = bindPoses[k];
    ++next;
  }
  const std::size_t kept = verts.size() - static_cast<std::size_t>(totalDeleteVerts);
  for (std::size_t i = 0; i < kept && i < nboneWeights.size(); ++i) RenumberWeight(nboneWeights[i], map);
  for (const auto& dgo : mbDynamicObjectsInCombinedMesh)
    for (int& i : dgo->indexesOfBonesUsed)
      if (i >= 0 && static_cast<std::size_t>(i) < map.size()) i = map[static_cast<std::size_t>(i)];
}

// Second half of the add. It looks the source bones up in bones and bindPoses, so these must
// already hold the new table, and boneWeights must be sized. If source bone 2 is found at entry 7,
// a weight index 2 becomes 7.
void MeshCombinerSingle::_AddBonesToNewBonesArrayAndAdjustBWIndexes(DynamicSceneObject& dgo, int vertsIdx) {
  std::vector<int> srcToCombined(dgo._tmpCachedBones.size(), 0);
  for (int u : dgo._tmpIndexesOfSourceBonesUsed) {
    const auto su = static_cast<std::size_t>(u);
    for (std::size_t i = 0; i < bones.size(); ++i)
      if (bones[i].Get() == dgo._tmpCachedBones[su].Get() && EqualPoses(bindPoses[i], dgo._tmpCachedBindposes[su])) {
        srcToCombined[su] = static_cast<int>(i);
        break;
      }
  }
  for (std::size_t j = 0; j < dgo._tmpCachedBoneWeights.size(); ++j) {
    BoneWeight w = dgo._tmpCachedBoneWeights[j];
    RenumberWeight(w, srcToCombined);
    boneWeights[static_cast<std::size_t>(vertsIdx) + j] = w;
  }
  dgo.indexesOfBonesUsed.clear();
  for (int u : dgo._tmpIndexesOfSourceBonesUsed) dgo.indexesOfBonesUsed.push_back(srcToCombined[static_cast<std::size_t>(u)]);
  // The caches serve one add; _CollectBonesToAddForDGO has to fill them again before another call.
  dgo._tmpCachedBones.clear();
  dgo._tmpCachedBindposes.clear();
  dgo._tmpCachedBoneWeights.clear();
  dgo._tmpIndexesOfSourceBonesUsed.clear();
}

}  // namespace Quillmore::Vorn::Core
