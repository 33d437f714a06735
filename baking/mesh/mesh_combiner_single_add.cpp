// Adding source objects to the single combiner's buffers and deleting them again: one call deletes, compacts
// the records that stay and appends the new ones, or is refused before the buffers change.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "baking/kx_version.h"
#include "baking/mesh/mesh_combiner_single.h"
#include "baking/texture_bake_results.h"
#include "engine/log/error.h"
#include "engine/log/log.h"

namespace Quillmore::Vorn::Core {

using engine::BoneWeight;
using engine::Log;
using engine::Matrix4x4;
using engine::Vector3;
using engine::Vector4;

namespace {

// Builds the text, display name then instance id, that log lines use and that becomes the record's
// `name`. It dereferences `go`, so callers pass an existing object.
std::string RecordName(const engine::SceneObject* go) {
  return fmt::format("{} {}", ObjectText(go), go->GetInstanceID());
}

// True when all sixteen elements are finite; a single NaN or infinity makes it false.
bool Finite(const Matrix4x4& m) {
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(m[i])) return false;
  return true;
}

// Copies [from, from + count) of `source` to `to` of `target`, both already sized.
template <typename T>
void CopyRange(const std::vector<T>& source, std::size_t from, std::size_t count, std::vector<T>& target,
               std::size_t to) {
  // Nothing here checks the ranges: the caller guarantees that `from + count` lies within `source`
  // and `to + count` within `target`. A count of 0 copies nothing.
  std::copy(source.begin() + static_cast<std::ptrdiff_t>(from),
            source.begin() + static_cast<std::ptrdiff_t>(from + count),
            target.begin() + static_cast<std::ptrdiff_t>(to));
}

}  // namespace

// Takes the sign of the triple product of the normalised rows of the upper 3x3 part; translation
// plays no part. Scale (-1, 1, 1) gives rows whose product is -1, so it mirrors; scale (-1, -1, 1)
// gives +1, so it does not. A product of exactly 0 counts as not mirrored, while a NaN counts as
// mirrored because the comparison is negated.
bool MeshCombinerSingle::IsMirrored(const Matrix4x4& tm) {
  const Vector3 r0 = Vector3(tm.m00, tm.m01, tm.m02).Normalized();
  const Vector3 r1 = Vector3(tm.m10, tm.m11, tm.m12).Normalized();
  const Vector3 r2 = Vector3(tm.m20, tm.m21, tm.m22).Normalized();
  return !(Vector3::Dot(Vector3::Cross(r0, r1), r2) >= 0.0f);
}

// Checks both lists, prepares the bake result and the target renderer, lets `_addToCombined` do
// the merge and then passes bones, bounds and lightmap index to the renderer. Either list may be
// null, which means empty. Each failure is logged and returned as false; an `engine::Error` raised
// on the way is turned into the same result.
bool MeshCombinerSingle::AddDeleteSceneObjectsByID(const SceneObjectList* gos,
                                                   const std::vector<int>* deleteGOinstanceIDs,
                                                   bool disableRendererInSource) {
  // None entries and repeats are refused at every validation level: a none reaches the instance-id lookup,
  // and a repeat would be counted or entered twice.
  if (gos) {
    for (std::size_t i = 0; i < gos->size(); ++i) {
      if (!(*gos)[i]) {
        Log::Error(fmt::format(
            "The {}th object on the list of objects to combine is 'None'. Use Command-Delete on Mac "
            "OS X; Delete or Shift-Delete on Windows to remove this one element.",
            i));
        return false;
      }
      // Compares each entry with those after it, so every pair is tested once. The cost grows with
      // the square of the list length.
      for (std::size_t j = i + 1; j < gos->size(); ++j)
        if ((*gos)[j] == (*gos)[i]) {
          Log::Error(engine::SceneObject::StaticType().FullName() + " " + ObjectText((*gos)[i].Get()) +
                     " appears twice in list of game objects to add");
          return false;
        }
    }
  }
  if (deleteGOinstanceIDs) {
    const std::vector<int>& ids = *deleteGOinstanceIDs;
    for (std::size_t i = 0; i < ids.size(); ++i)
      for (std::size_t j = i + 1; j < ids.size(); ++j)
        if (ids[i] == ids[j]) {
          Log::Error(fmt::format("{} {}appears twice in list of game objects to delete",
                                 engine::SceneObject::StaticType().FullName(), ids[i]));
          return false;
        }
  }
  const bool adding = gos && !gos->empty();
  // A temporary bake result was made from the objects of an earlier add, so it is dropped and made
  // again from the present list. A call that only deletes keeps it, since the records in the
  // buffers still belong to it.
  if (adding && usingTemporaryTextureBakeResult) {
    _textureBakeResults.reset();
    usingTemporaryTextureBakeResult = false;
  }
  if (adding && !_textureBakeResults && (*gos)[0] && !_CreateTemporaryTextrueBakeResult(*gos)) return false;
  // Reading an object's materials raises an error for a mesh renderer without a mesh filter: the boundary of
  // the operation turns it into a refusal.
  try {
    // Must come before `_addToCombined`, which refuses the call when a skinned result has no
    // skinned target renderer.
    BuildSceneMeshObject(gos, false);
    // Empty lists to bind the references to when a pointer is null, so that `_addToCombined` needs
    // no null checks.
    static const SceneObjectList kNoObjects;
    static const std::vector<int> kNoIDs;
    if (!_addToCombined(gos ? *gos : kNoObjects, deleteGOinstanceIDs ? *deleteGOinstanceIDs : kNoIDs,
                        disableRendererInSource)) {
      Log::Error("Failed to add/delete objects to combined mesh");
      return false;
    }
  } catch (const engine::Error& e) {
    Log::Error(e.what());
    Log::Error("Failed to add/delete objects to combined mesh");
    return false;
  }
  // Reached only after a successful merge. The bone table may have been compacted or extended, so
  // a skinned renderer gets the new list at once, before its bounds are worked out again.
  if (engine::Renderer* target = targetRenderer()) {
    if (renderType() == KX_RenderType::skinnedMeshRenderer) {
      if (auto* smr = dynamic_cast<engine::SkinnedMeshRenderer*>(target)) smr->bones = bones;
      UpdateSkinnedMeshApproximateBoundsFromBounds();
    }
    target->lightmapIndex = GetLightmapIndex();
  }
  return true;
}

// Refuses a source whose data would make the merge read outside an array. Nothing is changed here;
// the reason is logged with the object's name. For a result that is not skinned only the mesh
// itself is checked, as weights and bind poses are then not used.
bool MeshCombinerSingle::_validateSource(engine::SceneObject* go, const engine::Mesh& m, engine::Renderer* r,
                                         const std::string& name) const {
  (void)go;
  const auto refuse = [&name](const std::string& why) {
    Log::Error("Object " + name + " cannot be combined: " + why);
    return false;
  };
  // An empty text means that the mesh's arrays agree with each other; later steps copy whole
  // channels by vertex count and rely on that.
  if (const std::string fault = m.Fault(); !fault.empty())
    return refuse("its mesh does not hold together: " + fault);
  if (renderType() != KX_RenderType::skinnedMeshRenderer) return true;
  // The merge indexes the source's bones and bind poses by the weights' bone indexes.
  std::size_t boneCount = 1;
  if (auto* smr = dynamic_cast<engine::SkinnedMeshRenderer*>(r)) {
    if (!smr->sharedMesh || !smr->sharedMesh->IsAlive()) return refuse("its skinned renderer has no mesh");
    const engine::Mesh& skinnedMesh = *smr->sharedMesh;
    const std::optional<BoneList> sourceBones = KXVersion::GetBones(r);
    if (!sourceBones) return refuse("its bones cannot be read");
    // From here on this is the exclusive upper limit for every bone index in the weights.
    boneCount = sourceBones->size();
    const std::vector<BoneWeight>& weights = skinnedMesh.boneWeights;
    // Weights are merged vertex by vertex, so there must be exactly one entry per vertex, not
    // merely enough of them.
    if (weights.size() != m.vertices.size())
      return refuse(fmt::format("{} bone weights for {} vertices", weights.size(), m.vertices.size()));
    int highest = -1;
    for (const BoneWeight& w : weights)
      for (int b : {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3}) {
        // All four indexes of an entry are tested, even those whose weight is zero, because each
        // of them is used as an index. With 3 bones the indexes 0 to 2 pass and 3 is refused.
        if (b < 0 || static_cast<std::size_t>(b) >= boneCount)
          return refuse(fmt::format("a bone weight names bone {} of {}", b, boneCount));
        highest = std::max(highest, b);
      }
    // Only bones that some weight names need a bind pose, so fewer poses than bones can be fine.
    // If the highest index used is 4, at least 5 poses are required. A mesh without vertices
    // leaves `highest` at -1 and passes.
    if (highest >= 0 && skinnedMesh.bindposes.size() <= static_cast<std::size_t>(highest))
      return refuse(fmt::format("its weights use bone {} but it has {} bind poses", highest,
                                skinnedMesh.bindposes.size()));
    // Bones are matched by bind poses whose difference is below a small limit, which a NaN can
    // never meet, so such a pose would not even equal itself.
    for (const Matrix4x4& pose : skinnedMesh.bindposes)
      if (!Finite(pose)) return refuse("a bind pose is not a finite matrix");
  } else if (!dynamic_cast<engine::MeshRenderer*>(r)) {
    return refuse("it has no renderer");
  }
  return true;
}

// Pairs each source submesh with the material at the same position, picks the result submesh for
// it and stores the triangles in the record until they are appended. It fails when a material has
// no place among the result materials.
bool MeshCombinerSingle::_collectMaterialTriangles(
    const engine::Mesh& m, DynamicSceneObject& dgo,
    const std::vector<std::shared_ptr<engine::Material>>& sharedMaterials,
    const std::unordered_map<const engine::Material*, int>& map) {
  // Submeshes without a material and materials without a submesh are left out. A mesh with 3
  // submeshes and 2 materials gives 2 entries: the third submesh's triangles are not merged,
  // though its vertices still take up room.
  const std::size_t n = std::min(sharedMaterials.size(), static_cast<std::size_t>(m.SubMeshCount()));
  dgo.targetSubmeshIdxs.assign(n, 0);
  dgo._submeshTris.assign(n, {});
  for (std::size_t s = 0; s < n; ++s) {
    // With a single result material everything goes to submesh 0, and the map is not consulted.
    int target = 0;
    if (_textureBakeResults->doMultiMaterial) {
      // The lookup goes by the address of the material, so a copy with equal settings does not
      // count as the same one.
      const auto it = map.find(sharedMaterials[s].get());
      if (it == map.end()) {
        Log::Error("Object " + dgo.name +
                   " has a material that was not found in the result materials maping. " +
                   ObjectText(sharedMaterials[s].get()));
        return false;
      }
      target = it->second;
    }
    dgo.targetSubmeshIdxs[s] = target;
    // The record holds its own copy, since the append step shifts these indexes and may reverse
    // their winding in place.
    dgo._submeshTris[s] = m.GetTriangles(static_cast<int>(s));
    if (LOG_LEVEL() >= KXLogLevel::debug)
      KXLog::LogDebug(fmt::format("Collecting triangles for: {} submesh:{} maps to submesh:{} added:{}",
                                  dgo.name, s, target, dgo._submeshTris[s].size()));
  }
  return true;
}

// Works in two phases. Up to the vertex limit check it gathers new records and totals and may
// return false; after it, it builds new arrays, moves the kept records together, drops the deleted
// ones and appends the new ones. A new check that can refuse belongs in the first phase, otherwise
// a refused call would leave the buffers half changed.
bool MeshCombinerSingle::_addToCombined(const SceneObjectList& goToAdd, const std::vector<int>& goToDelete,
                                        bool disableRendererInSource) {
  // 1-3. Checks.
  if (!_validateTextureBakeResults() || !_validateMeshFlags() ||
      !ValidateTargRendererAndMeshAndResultSceneObj())
    return false;
  const bool skinned = renderType() == KX_RenderType::skinnedMeshRenderer;
  if (outputOption() != KX2_OutputOptions::bakeMeshAssetsInPlace && skinned) {
    auto* smr = dynamic_cast<engine::SkinnedMeshRenderer*>(targetRenderer());
    if (!smr) {
      Log::Error("Target Renderer must be set and must be a SkinnedMeshRenderer");
      return false;
    }
    // A different mesh on the renderer is only reported; the merge goes on and fills the buffers
    // all the same.
    if (smr->sharedMesh != _mesh)
      Log::Error(
          "The combined mesh was not assigned to the targetRenderer. Try using buildSceneMeshObject to set "
          "up the "
          "combined mesh correctly");
  }
  // Blend shapes are drawn by skinned renderers only, so the combination is refused before any
  // work is done.
  if (doBlendShapes() && !skinned) {
    Log::Error("If doBlendShapes is set then RenderType must be skinnedMeshRenderer.");
    return false;
  }

  // 4-8. Copies, mesh, mapper, set-up.
  // A copy: the loop below empties the entries it passes over.
  SceneObjectList toAdd = goToAdd;  // NOLINT(performance-unnecessary-copy-initialization)
  const std::vector<int>& toDelete = goToDelete;
  // This also clears the buffers and records, so it has to run before any record is looked up for
  // deletion. Afterwards `_mesh` can be dereferenced.
  if (!_mesh || !_mesh->IsAlive()) DestroyMesh();
  TextureBakeResults& tbr = *_textureBakeResults;
  TextureBakeResults::Material2AtlasRectangleMapper mapper(tbr);
  _initialize();
  if (_mesh->VertexCount() > 0 && _instance2combined_map.empty())
    Log::Warning(
        "There were vertices in the combined mesh but nothing in the Kexforge buffers. If you are trying to "
        "bake in "
        "the editor and modify at runtime, make sure 'Clear Buffers After Bake' is unchecked.");
  // The number of result submeshes. Every per-submesh array in this function and in the records
  // has this length.
  const std::size_t R = tbr.doMultiMaterial ? tbr.resultMaterials.size() : 1;
  if (LOG_LEVEL() >= KXLogLevel::debug)
    KXLog::LogDebug(fmt::format(
        "==== Calling _addToCombined objs adding:{} objs deleting:{} fixOutOfBounds:{} doMultiMaterial:{} "
        "disableRenderersInSource:{}",
        toAdd.size(), toDelete.size(), BoolText(tbr.fixOutOfBoundsUVs), BoolText(tbr.doMultiMaterial),
        BoolText(disableRendererInSource)));

  // 9. Source materials to result submeshes.
  std::unordered_map<const engine::Material*, int> sourceMats2submeshIdx;
  if (tbr.doMultiMaterial) {
    for (std::size_t j = 0; j < tbr.resultMaterials.size(); ++j)
      for (const auto& m : tbr.resultMaterials[j].sourceMaterials) {
        // A null key would match every source submesh that has no material, so it is refused.
        if (!m) {
          Log::Error(
              fmt::format("Found null material in source materials for combined mesh materials {}", j));
          return false;
        }
        // `emplace` keeps the first entry: a material listed under result materials 0 and 2 maps
        // to 0.
        sourceMats2submeshIdx.emplace(m.get(), static_cast<int>(j));
      }
  }

  // 10. The kept records' runs point into the present lists: a changed number of result materials is refused.
  if (submeshTris.size() != R) {
    if (!mbDynamicObjectsInCombinedMesh.empty()) {
      Log::Error(
          fmt::format("The bake result now has {} result materials but the objects in the combined mesh were "
                      "added with {}. Clear the combined mesh before changing the result materials.",
                      R, submeshTris.size()));
      return false;
    }
    // With no records there are no triangle runs to preserve, so the lists simply start again,
    // empty, with the new count. The first add comes through here as well.
    submeshTris.assign(R, {});
  }

  // 11. Deletions.
  std::int64_t deletedVerts = 0, deletedBlendShapes = 0;
  // Counts indexes, not triangles, as do `addedTris` and `newTriCounts`: one triangle adds 3.
  std::vector<std::int64_t> deletedTris(R, 0);
  std::unordered_set<int> bonesToRemove;
  std::vector<std::vector<DynamicSceneObject*>> boneUsers;
  // Lists, for each merged bone, the records that use it. The deletion loop strikes the leaving
  // records from these lists to learn which bones fall out of use.
  if (skinned && !toDelete.empty()) boneUsers = _buildBoneIdx2dgoMap();
  std::unordered_set<int> deleting;
  for (int id : toDelete) {
    DynamicSceneObject* dgo = nullptr;
    // An id that is not in the buffers is skipped and does not make the call fail.
    if (!instance2Combined_MapTryGetValue(id, dgo)) {
      if (LOG_LEVEL() >= KXLogLevel::warn)
        Log::Warning("Trying to delete an object that is not in combined mesh");
      continue;
    }
    // Holds only ids that were found. It lets an object that is also in the add list pass the
    // duplicate check below, and it is what marks the records later.
    deleting.insert(id);
    deletedVerts += dgo->numVerts;
    deletedBlendShapes += dgo->numBlendShapes;
    for (std::size_t k = 0; k < R; ++k) deletedTris[k] += dgo->submeshNumTris[k];
    if (skinned)
      for (int b : dgo->indexesOfBonesUsed) {
        if (b < 0 || static_cast<std::size_t>(b) >= boneUsers.size()) continue;
        auto& users = boneUsers[static_cast<std::size_t>(b)];
        const auto at = std::find(users.begin(), users.end(), dgo);
        if (at != users.end()) users.erase(at);
        // A bone goes once its last user goes. If A and B both use bone 5, deleting A leaves B in
        // the list and the bone stays; deleting both empties the list and bone 5 is removed.
        if (users.empty()) bonesToRemove.insert(b);
      }
  }

  // 12. The new records.
  struct Source {
    engine::SceneObject* go;
    // Held until the append step, because cached channels can point straight into the mesh's own
    // arrays.
    std::shared_ptr<engine::Mesh> mesh;
    engine::Renderer* renderer;
  };
  std::vector<std::unique_ptr<DynamicSceneObject>> newRecords;
  // Runs parallel to `newRecords`: entry r of one belongs to entry r of the other, so both are
  // filled together at the end of the loop.
  std::vector<Source> sources;
  // Lives for this one call and is shared by all sources, so a mesh used by many objects has its
  // channels read or generated once.
  MeshChannelsCache cache(*this);
  TextureBakeResults::MeshAnalysisCache analysis;
  // One transform can stand in the table several times with different bind poses, hence a
  // multimap. The indexes are those of the table before any bone is removed.
  std::multimap<const engine::Transform*, int> bone2idx;
  for (std::size_t i = 0; i < bones.size(); ++i) bone2idx.emplace(bones[i].Get(), static_cast<int>(i));
  // Grows across all the sources, so a later object can find a bone that an earlier one has
  // already asked for.
  std::vector<BoneAndBindpose> bonesToAdd;
  std::int64_t addedVerts = 0, addedBlendShapes = 0;
  std::vector<std::int64_t> addedTris(R, 0);
  for (auto& entry : toAdd) {
    engine::SceneObject* go = entry.Get();
    if (!go) continue;
    const std::string name = RecordName(go);
    // An object already merged is passed over with a warning and the rest of the list goes on. If
    // it is also being deleted it counts as new, which is how its data gets replaced.
    if (instance2Combined_MapContainsKey(go->GetInstanceID()) && !deleting.contains(go->GetInstanceID())) {
      if (LOG_LEVEL() >= KXLogLevel::warn) Log::Warning("Object " + name + " has already been added");
      entry = nullptr;
      continue;
    }
    const std::vector<std::shared_ptr<engine::Material>> materials = KexforgeUtility::GetGOMaterials(go);
    if (materials.empty() && !KexforgeUtility::GetRenderer(go)) {
      Log::Error("Object " + name + " does not have a Renderer");
      return false;
    }
    std::shared_ptr<engine::Mesh> mesh = KexforgeUtility::GetMesh(go);
    if (!mesh || !mesh->IsAlive()) {
      Log::Error("Object " + name + " MeshFilter or SkinnedMeshRenderer had no mesh");
      return false;
    }
    if (KXVersion::IsRunningAndMeshNotReadWriteable(*mesh)) {
      Log::Error("Object " + name +
                 " has a mesh that is not readable. It must be imported as readable to be combined.");
      return false;
    }
    engine::Renderer* renderer = KexforgeUtility::GetRenderer(go);
    if (!_validateSource(go, *mesh, renderer, name)) return false;

    auto dgo = std::make_unique<DynamicSceneObject>();
    // The rectangles go by material, whereas `targetSubmeshIdxs` covers only positions that have
    // both a material and a submesh; the two lengths can differ.
    dgo->uvRects.resize(materials.size());
    dgo->encapsulatingRect.resize(materials.size());
    dgo->sourceMaterialTiling.resize(materials.size());
    for (std::size_t s = 0; s < materials.size(); ++s) {
      std::string error;
      // Looks up where the material lies in the atlas and fills the three rectangles. One material
      // that cannot be placed refuses the whole call, not just this object.
      if (!mapper.TryMapMaterialToUVRect(materials[s].get(), *mesh, static_cast<int>(s), cache, analysis,
                                         dgo->uvRects[s], dgo->encapsulatingRect[s],
                                         dgo->sourceMaterialTiling[s], error, LOG_LEVEL())) {
        Log::Error(error);
        return false;
      }
    }
    dgo->name = name;
    dgo->instanceID = go->GetInstanceID();
    dgo->numVerts = mesh->VertexCount();
    // Stays 0 when blend shapes are off, so the totals and the copies below take none.
    if (doBlendShapes()) dgo->numBlendShapes = mesh->BlendShapeCount();

    // Needs the complete `bonesToRemove`, which is why deletions are worked out before the first
    // source is looked at.
    if (skinned) _CollectBonesToAddForDGO(*dgo, bone2idx, bonesToRemove, bonesToAdd, renderer, cache);

    // The first source with an index other than -1 sets the combined index. Later sources that
    // differ are still merged; they are only warned about when the current lightmapping is to be
    // preserved.
    if (lightmapIndex == -1) lightmapIndex = renderer->lightmapIndex;
    if (lightmapOption() == KX2_LightmapOptions::preserve_current_lightmapping &&
        LOG_LEVEL() >= KXLogLevel::warn) {
      if (renderer->lightmapIndex != lightmapIndex)
        Log::Warning("Object " + name + " has a different lightmap index. Lightmapping will not work.");
      if (!go->ActiveInHierarchy())
        Log::Warning("Object " + name + " is inactive. Can only get lightmap index of active objects.");
      if (renderer->lightmapIndex == -1)
        Log::Warning("Object " + name + " does not have an index to a lightmap.");
    }
    dgo->lightmapIndex = renderer->lightmapIndex;
    dgo->lightmapTilingOffset = KXVersion::GetLightmapTilingOffset(*renderer);

    if (!_collectMaterialTriangles(*mesh, *dgo, materials, sourceMats2submeshIdx)) return false;
    dgo->meshSize = renderer->WorldBounds().Size();
    // Both are placeholders until the append step, which sets the starts and adds up the lengths
    // from 0.
    dgo->submeshNumTris.assign(R, 0);
    dgo->submeshTriIdxs.assign(R, 0);
    if (tbr.fixOutOfBoundsUVs && !_collectOutOfBoundsUVRects2(*mesh, *dgo, materials, analysis, cache))
      return false;
    for (std::size_t s = 0; s < dgo->_submeshTris.size(); ++s)
      addedTris[static_cast<std::size_t>(dgo->targetSubmeshIdxs[s])] +=
          static_cast<std::int64_t>(dgo->_submeshTris[s].size());
    addedVerts += dgo->numVerts;
    addedBlendShapes += dgo->numBlendShapes;
    // Kept in the record because a mirroring transform turns triangles inside out; the append step
    // then reverses their winding.
    dgo->invertTriangles = IsMirrored(go->GetTransform()->LocalToWorldMatrix());
    newRecords.push_back(std::move(dgo));
    sources.push_back(Source{go, std::move(mesh), renderer});
  }

  // 14-15. Totals, summed wide so that hostile counts cannot wrap past the limit.
  const std::int64_t V = static_cast<std::int64_t>(verts.size()) + addedVerts - deletedVerts;
  const std::int64_t newBoneCount = static_cast<std::int64_t>(bindPoses.size()) +
                                    static_cast<std::int64_t>(bonesToAdd.size()) -
                                    static_cast<std::int64_t>(bonesToRemove.size());
  const std::int64_t newBlendShapeCount =
      static_cast<std::int64_t>(blendShapes.size()) + addedBlendShapes - deletedBlendShapes;
  std::vector<std::int64_t> newTriCounts(R);
  for (std::size_t k = 0; k < R; ++k)
    newTriCounts[k] = static_cast<std::int64_t>(submeshTris[k].size()) + addedTris[k] - deletedTris[k];
  if (LOG_LEVEL() >= KXLogLevel::debug) {
    Log::Info(fmt::format("Verts adding:{} deleting:{} submeshes:{} bones:{} blendShapes:{}", addedVerts,
                          deletedVerts, R, newBoneCount, newBlendShapeCount));
    for (std::size_t k = 0; k < R; ++k)
      KXLog::LogDebug(
          fmt::format("    submesh :{} already contains:{} tris to be Added:{} tris to be Deleted:{}", k,
                      submeshTris[k].size(), addedTris[k], deletedTris[k]));
  }
  // Exactly 65534 vertices are still accepted.
  if (V > kMaxVertices) {
    Log::Error(
        "Cannot add objects. Resulting mesh will have more than 64k vertices. Try using a Multi-Kexforge "
        "component. "
        "This will split the combined mesh into several meshes. You don't have to re-configure the "
        "KX2_TextureBaker. "
        "Just remove the KX2_Kexforge component and add a KX2_MultiKexforge component.");
    return false;
  }

  // 13. From here the call cannot be refused: only now are the sources' renderers switched off.
  if (disableRendererInSource)
    for (const Source& source : sources) {
      KexforgeUtility::DisableRendererInSource(source.go);
      if (LOG_LEVEL() >= KXLogLevel::trace)
        Log::Info(
            fmt::format("Disabling renderer on {} id={}", source.go->Name(), source.go->GetInstanceID()));
    }

  // 16. The new buffers.
  const auto n = static_cast<std::size_t>(V);
  // A channel that is switched off keeps an empty array here and is neither copied nor installed
  // below.
  std::vector<Vector3> nverts(n), nnormals;
  std::vector<Vector4> ntangents;
  std::vector<engine::Vector2> nuvs, nuv2s, nuv3s, nuv4s;
  std::vector<engine::Color> ncolors;
  if (doNorm()) nnormals.resize(n);
  if (doTan()) ntangents.resize(n);
  if (doUV()) nuvs.resize(n);
  if (doUV2()) nuv2s.resize(n);
  if (doUV3()) nuv3s.resize(n);
  if (doUV4()) nuv4s.resize(n);
  if (doCol()) ncolors.resize(n);
  std::vector<KXBlendShape> nblendShapes;
  if (doBlendShapes())
    nblendShapes.resize(static_cast<std::size_t>(std::max<std::int64_t>(newBlendShapeCount, 0)));
  std::vector<BoneWeight> nboneWeights(n);
  // Sized for the bones that stay plus the new ones; the new ones go into the last slots. A
  // negative count is raised to 0, since the cast would turn it into a huge size.
  std::vector<Matrix4x4> nbindPoses(static_cast<std::size_t>(std::max<std::int64_t>(newBoneCount, 0)));
  BoneList nbones(nbindPoses.size());
  std::vector<std::vector<int>> nsubmeshTris(R);
  for (std::size_t k = 0; k < R; ++k) nsubmeshTris[k].resize(static_cast<std::size_t>(newTriCounts[k]));

  // 17. Mark the deletions; records in vertex order.
  for (int id : deleting) instance2Combined_MapGet(id)->_beingDeleted = true;
  // The objects follow their records, so both are ordered together.
  if (!std::is_sorted(mbDynamicObjectsInCombinedMesh.begin(), mbDynamicObjectsInCombinedMesh.end(),
                      [](const auto& a, const auto& b) { return a->CompareTo(*b) < 0; })) {
    // Sorts positions instead of records so that the same order can be applied to both lists. The
    // sort is stable because a record without vertices has the same `vertIdx` as its successor,
    // and the two must not change places.
    std::vector<std::size_t> order(mbDynamicObjectsInCombinedMesh.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
      return mbDynamicObjectsInCombinedMesh[a]->CompareTo(*mbDynamicObjectsInCombinedMesh[b]) < 0;
    });
    std::vector<std::unique_ptr<DynamicSceneObject>> records;
    SceneObjectList objects;
    for (std::size_t i : order) {
      // Only the owning pointers move; the records stay at their addresses, so the pointers in the
      // map remain valid.
      records.push_back(std::move(mbDynamicObjectsInCombinedMesh[i]));
      if (i < objectsInCombinedMesh.size()) objects.push_back(objectsInCombinedMesh[i]);
    }
    mbDynamicObjectsInCombinedMesh = std::move(records);
    objectsInCombinedMesh = std::move(objects);
  }

  // 18. Compaction of the records that stay.
  std::size_t d = 0, b = 0;
  // The next free index position in each result submesh, likewise carried on into the append step.
  std::vector<std::size_t> p(R, 0);
  // Vertices of deleted records passed so far, which is how far a kept record's triangle indexes
  // must drop. With A at 0 to 99, B at 100 to 149 deleted and C from 150, x is 50 at C and its
  // index 150 becomes 100. This only works with the records in vertex order.
  std::int64_t x = 0;
  for (std::size_t li = 0; li < mbDynamicObjectsInCombinedMesh.size(); ++li) {
    DynamicSceneObject& dgo = *mbDynamicObjectsInCombinedMesh[li];
    if (dgo._beingDeleted) {
      if (LOG_LEVEL() >= KXLogLevel::debug) KXLog::LogDebug(fmt::format("Not copying obj: {}", li));
      x += dgo.numVerts;
      continue;
    }
    if (LOG_LEVEL() >= KXLogLevel::debug)
      KXLog::LogDebug(fmt::format("Copying obj in combined arrays idx:{}", li));
    // The old position, read before `vertIdx` is overwritten at the end of the pass.
    const auto from = static_cast<std::size_t>(dgo.vertIdx);
    const auto count = static_cast<std::size_t>(dgo.numVerts);
    CopyRange(verts, from, count, nverts, d);
    // Reads the old array over the record's full range, so the kept records must have been added
    // with this channel switched on; the same goes for the channels below.
    if (doNorm()) CopyRange(normals, from, count, nnormals, d);
    if (doTan()) CopyRange(tangents, from, count, ntangents, d);
    if (doUV()) CopyRange(uvs, from, count, nuvs, d);
    if (doUV2()) CopyRange(uv2s, from, count, nuv2s, d);
    if (doUV3()) CopyRange(uv3s, from, count, nuv3s, d);
    if (doUV4()) CopyRange(uv4s, from, count, nuv4s, d);
    if (doCol()) CopyRange(colors, from, count, ncolors, d);
    if (doBlendShapes())
      CopyRange(blendShapes, static_cast<std::size_t>(dgo.blendShapeIdx),
                static_cast<std::size_t>(dgo.numBlendShapes), nblendShapes, b);
    if (skinned) CopyRange(boneWeights, from, count, nboneWeights, d);
    for (std::size_t k = 0; k < R; ++k) {
      // The run's place in the old list; the record's start is replaced only after the copy.
      const auto start = static_cast<std::size_t>(dgo.submeshTriIdxs[k]);
      const auto len = static_cast<std::size_t>(dgo.submeshNumTris[k]);
      for (std::size_t t = 0; t < len; ++t)
        nsubmeshTris[k][p[k] + t] = submeshTris[k][start + t] - static_cast<int>(x);
      if (LOG_LEVEL() >= KXLogLevel::debug)
        KXLog::LogDebug(
            fmt::format("    Adjusting submesh triangles submesh:{} startIdx:{} num:{}", k, start, len));
      dgo.submeshTriIdxs[k] = static_cast<int>(p[k]);
      p[k] += len;
    }
    dgo.vertIdx = static_cast<int>(d);
    dgo.blendShapeIdx = static_cast<int>(b);
    d += count;
    b += static_cast<std::size_t>(dgo.numBlendShapes);
  }

  // 19. The bone table without the bones no one uses any more.
  if (skinned)
    _CopyBonesWeAreKeepingToNewBonesArrayAndAdjustBWIndexes(bonesToRemove, nbindPoses, nbones, nboneWeights,
                                                            static_cast<int>(deletedVerts));

  // 20. The deleted records leave.
  for (std::size_t li = mbDynamicObjectsInCombinedMesh.size(); li-- > 0;) {
    // Goes from the back so that an erase does not shift entries still to be visited. The map
    // entry goes first, because erasing the record destroys the object that holds the id.
    if (!mbDynamicObjectsInCombinedMesh[li]->_beingDeleted) continue;
    _instance2combined_map.erase(mbDynamicObjectsInCombinedMesh[li]->instanceID);
    if (li < objectsInCombinedMesh.size())
      objectsInCombinedMesh.erase(objectsInCombinedMesh.begin() + static_cast<std::ptrdiff_t>(li));
    mbDynamicObjectsInCombinedMesh.erase(mbDynamicObjectsInCombinedMesh.begin() +
                                         static_cast<std::ptrdiff_t>(li));
  }

  // 21. Install the new arrays and append the collected bones.
  verts = std::move(nverts);
  bindPoses = std::move(nbindPoses);
  bones = std::move(nbones);
  submeshTris = std::move(nsubmeshTris);
  if (doNorm()) normals = std::move(nnormals);
  if (doTan()) tangents = std::move(ntangents);
  if (doUV()) uvs = std::move(nuvs);
  if (doUV2()) uv2s = std::move(nuv2s);
  if (doUV3()) uv3s = std::move(nuv3s);
  if (doUV4()) uv4s = std::move(nuv4s);
  if (doCol()) colors = std::move(ncolors);
  if (doBlendShapes()) blendShapes = std::move(nblendShapes);
  if (skinned) boneWeights = std::move(nboneWeights);
  {
    // The new bones take the tail of the table: with 18 slots and 3 new bones they go to 15, 16
    // and 17. Without new bones the loop does nothing.
    const std::size_t start = bones.size() - bonesToAdd.size();
    for (std::size_t i = 0; i < bonesToAdd.size(); ++i) {
      bones[start + i] = bonesToAdd[i].bone;
      bindPoses[start + i] = bonesToAdd[i].bindPose;
    }
  }

  // 22. Append the new records.
  for (std::size_t r = 0; r < newRecords.size(); ++r) {
    DynamicSceneObject& dgo = *newRecords[r];
    const Source& source = sources[r];
    const engine::Mesh& mesh = *source.mesh;
    const Matrix4x4 M = source.go->GetTransform()->LocalToWorldMatrix();
    Matrix4x4 Mr = M;
    // Normals and tangents are directions, so the translation is removed and only rotation and
    // scale act on them. They are normalised afterwards because scale changes their length.
    Mr.m03 = Mr.m13 = Mr.m23 = 0.0f;
    const std::vector<Vector3>& sv = cache.GetVertices(mesh);
    // A skinned result keeps the positions in the mesh's own space, since bones and bind poses
    // place them when drawing. Otherwise they are moved into world space here.
    for (std::size_t i = 0; i < sv.size(); ++i) verts[d + i] = skinned ? sv[i] : M.MultiplyPoint3x4(sv[i]);
    if (doNorm()) {
      const std::vector<Vector3>& sn = cache.GetNormals(mesh);
      for (std::size_t i = 0; i < sn.size(); ++i)
        normals[d + i] = skinned ? sn[i] : Mr.MultiplyVector(sn[i]).Normalized();
    }
    if (doTan()) {
      const std::vector<Vector4>& st = cache.GetTangents(mesh);
      for (std::size_t i = 0; i < st.size(); ++i) {
        if (skinned) {
          tangents[d + i] = st[i];
          continue;
        }
        const Vector3 t = Mr.MultiplyVector(Vector3(st[i].x, st[i].y, st[i].z)).Normalized();
        // `w` is the sign for the bitangent, not part of the direction, and is carried over
        // unchanged.
        tangents[d + i] = Vector4(t.x, t.y, t.z, st[i].w);
      }
    }
    // Either mismatch is only logged: the triangles were already limited to positions that have
    // both a submesh and a material.
    if (static_cast<std::size_t>(mesh.SubMeshCount()) > dgo.uvRects.size()) {
      if (LOG_LEVEL() >= KXLogLevel::debug)
        KXLog::LogDebug("Mesh " + dgo.name + " has more submeshes than materials");
    } else if (static_cast<std::size_t>(mesh.SubMeshCount()) < dgo.uvRects.size()) {
      if (LOG_LEVEL() >= KXLogLevel::warn)
        Log::Warning("Mesh " + dgo.name + " has fewer submeshes than materials");
    }
    if (doUV()) _copyAndAdjustUVsFromMesh(dgo, mesh, static_cast<int>(d), cache);
    if (doUV2()) _copyAndAdjustUV2FromMesh(dgo, mesh, static_cast<int>(d), cache);
    if (doUV3()) CopyRange(cache.GetUv3(mesh), 0, mesh.vertices.size(), uv3s, d);
    if (doUV4()) CopyRange(cache.GetUv4(mesh), 0, mesh.vertices.size(), uv4s, d);
    if (doCol()) CopyRange(cache.GetColors(mesh), 0, mesh.vertices.size(), colors, d);
    std::size_t shapesCopied = 0;
    if (doBlendShapes()) {
      std::vector<KXBlendShape> shapes = cache.GetBlendShapes(mesh, dgo.instanceID);
      shapesCopied = shapes.size();
      // Writes from `b` without a bounds check; the room was reserved from the mesh's blend shape
      // count in the gathering loop.
      std::move(shapes.begin(), shapes.end(), blendShapes.begin() + static_cast<std::ptrdiff_t>(b));
    }
    if (skinned) _AddBonesToNewBonesArrayAndAdjustBWIndexes(dgo, static_cast<int>(d));
    // Sets the start for every result submesh, also those this object adds nothing to, which keep
    // a length of 0.
    for (std::size_t k = 0; k < R; ++k) dgo.submeshTriIdxs[k] = static_cast<int>(p[k]);
    for (std::size_t s = 0; s < dgo._submeshTris.size(); ++s) {
      std::vector<int>& tris = dgo._submeshTris[s];
      // Source indexes count from the mesh's first vertex, so they move up by the vertices before
      // it: with d at 1200, index 7 becomes 1207.
      for (int& i : tris) i += static_cast<int>(d);
      // Exchanging the first two corners reverses the winding: (0, 1, 2) becomes (1, 0, 2).
      if (dgo.invertTriangles)
        for (std::size_t t = 0; t + 2 < tris.size(); t += 3) std::swap(tris[t], tris[t + 1]);
      const auto target = static_cast<std::size_t>(dgo.targetSubmeshIdxs[s]);
      std::copy(tris.begin(), tris.end(),
                submeshTris[target].begin() + static_cast<std::ptrdiff_t>(p[target]));
      // Several source submeshes may share a target. Their triangles land one after another and
      // form a single run: 300 and 60 indexes for submesh 0 give one run of 360.
      dgo.submeshNumTris[target] += static_cast<int>(tris.size());
      p[target] += tris.size();
    }
    dgo.vertIdx = static_cast<int>(d);
    dgo.blendShapeIdx = static_cast<int>(b);
    // The address stays good after the owning pointer moves into the member list below. For a
    // replaced object the old entry was erased with its record, so this one is new.
    _instance2combined_map[source.go->GetInstanceID()] = &dgo;
    // Has to match the record pushed at the end of this pass, as deletion and sorting treat equal
    // positions in the two lists as the same object.
    objectsInCombinedMesh.push_back(source.go);
    b += shapesCopied;
    dgo._submeshTris.clear();
    if (LOG_LEVEL() >= KXLogLevel::debug)
      KXLog::LogDebug(fmt::format("Added to combined:{} verts:{} bindPoses:{}", dgo.name, mesh.VertexCount(),
                                  bindPoses.size()));
    // Moves on only after every channel of this object has been written, since all of them use `d`
    // as their offset.
    d += static_cast<std::size_t>(mesh.VertexCount());
    mbDynamicObjectsInCombinedMesh.push_back(std::move(newRecords[r]));
  }

  // 23-24.
  if (lightmapOption() == KX2_LightmapOptions::copy_UV2_unchanged_to_separate_rects)
    _copyUV2unchangedToSeparateRects();
  // Recorded on each successful call, also one that only deletes, because the arrays were just
  // rebuilt with these switches.
  channelsInBuffers_ = CurrentChannels();
  if (LOG_LEVEL() >= KXLogLevel::debug)
    KXLog::LogDebug(fmt::format("===== _addToCombined completed. Verts in buffer: {}", verts.size()));
  return true;
}

}  // namespace Quillmore::Vorn::Core
