/*
 * Spreads scene objects over several MeshCombinerSingle parts to keep the combined meshes to a
 * vertex limit. AddDeleteSceneObjectsByID validates the lists, _distributeAmongBakers sorts them
 * into the parts' add and delete queues by free space, and _bakeStep1 has the parts work off those
 * queues. obj2MeshCombinerMap leads from an instance ID to the part holding that object, and
 * lookups, updates and deletions go by it; its pointers are borrowed from meshCombiners, which
 * owns the parts. Adding, deleting and updating mark a part dirty, and a later Apply passes on to
 * the dirty parts.
 */
#include "baking/mesh/multi_mesh_combiner.h"

#include <fmt/format.h>

#include <algorithm>

#include "baking/kx_version.h"
#include "baking/texture_bake_results.h"
#include "engine/log/error.h"
#include "engine/log/log.h"

namespace Quillmore::Vorn::Core {

using engine::Log;

// A new part has the whole limit free; _distributeAmongBakers works extraSpace out again at the
// start of a later call.
MultiMeshCombiner::CombinedMesh::CombinedMesh(int maxNumVertsInMesh, engine::SceneObject* resultSceneObject,
                                              KXLogLevel ll)
    : combinedMesh(std::make_unique<MeshCombinerSingle>()), extraSpace(maxNumVertsInMesh) {
  combinedMesh->resultSceneObject(resultSceneObject);
  combinedMesh->LOG_LEVEL(ll);
}

// Counts queued deletions as already done but ignores queued additions: 3 objects with 3 deletions
// queued is empty, even if others are waiting to be added.
bool MultiMeshCombiner::CombinedMesh::isEmpty() const {
  return combinedMesh->GetNumObjectsInCombined() - static_cast<int>(gosToDelete.size()) <= 0;
}

MultiMeshCombiner::MultiMeshCombiner() = default;
MultiMeshCombiner::~MultiMeshCombiner() = default;

// Reaches the parts that exist now; those created later get the level through the CombinedMesh
// constructor.
void MultiMeshCombiner::LOG_LEVEL(KXLogLevel value) {
  MeshCombiner::LOG_LEVEL(value);
  for (auto& part : meshCombiners) part->combinedMesh->LOG_LEVEL(value);
}

void MultiMeshCombiner::validationLevel(KXValidationLevel value) {
  MeshCombiner::validationLevel(value);
  for (auto& part : meshCombiners) part->combinedMesh->validationLevel(value);
}

// Has no effect, and logs nothing, once objects are registered, because the parts were filled
// under the old limit. Accepts 3 to 65535, both ends included; other values are logged and the old
// limit stays.
void MultiMeshCombiner::maxVertsInMesh(int value) {
  if (!obj2MeshCombinerMap.empty()) return;
  if (value < 3) {
    Log::Error("Max verts in mesh must be greater than three.");
    return;
  }
  if (value > 65535) {
    Log::Error("Meshes cannot have more than 65535 vertices.");
    return;
  }
  _maxVertsInMesh = value;
}

int MultiMeshCombiner::GetNumVerticesFor(const engine::SceneObject* go) const {
  return go ? GetNumVerticesFor(go->GetInstanceID()) : -1;
}

// Returns -1 for an object that is in no part, so a caller can tell it from a count.
int MultiMeshCombiner::GetNumVerticesFor(int instanceID) const {
  const auto it = obj2MeshCombinerMap.find(instanceID);
  return it == obj2MeshCombinerMap.end() ? -1 : it->second->combinedMesh->GetNumVerticesFor(instanceID);
}

// The order follows the parts and not the order of adding, since a later object may have gone into
// an earlier part with room.
SceneObjectList MultiMeshCombiner::GetObjectsInCombined() const {
  SceneObjectList all;
  for (const auto& part : meshCombiners) {
    const SceneObjectList objects = part->combinedMesh->GetObjectsInCombined();
    all.insert(all.end(), objects.begin(), objects.end());
  }
  return all;
}

// The first part answers for the whole set; -1 when there are no parts.
int MultiMeshCombiner::GetLightmapIndex() const {
  return meshCombiners.empty() ? -1 : meshCombiners[0]->combinedMesh->GetLightmapIndex();
}

bool MultiMeshCombiner::CombinedMeshContains(const engine::SceneObject* go) const {
  return go && obj2MeshCombinerMap.contains(go->GetInstanceID());
}

// Skips parts without changes. The flag is cleared after the part's own Apply, so an exception
// leaves the part dirty for the next try.
void MultiMeshCombiner::Apply(const GenerateUV2Delegate& uv2GenerationMethod) {
  for (auto& part : meshCombiners)
    if (part->isDirty) {
      part->combinedMesh->Apply(uv2GenerationMethod);
      part->isDirty = false;
    }
}

// One flag covers all channels: after a call for some of them the part counts as clean, and a
// later call for others skips it until the part changes again.
void MultiMeshCombiner::Apply(bool triangles, bool vertices, bool normals, bool tangents, bool uvs, bool uv2,
                              bool uv3, bool uv4, bool colors, bool bones, bool blendShapesFlag,
                              const GenerateUV2Delegate& uv2GenerationMethod) {
  for (auto& part : meshCombiners)
    if (part->isDirty) {
      part->combinedMesh->Apply(triangles, vertices, normals, tangents, uvs, uv2, uv3, uv4, colors, bones,
                                blendShapesFlag, uv2GenerationMethod);
      part->isDirty = false;
    }
}

// Splits the list by owning part and hands each part its share. Objects in no part, and null
// entries, are warned about and skipped, while the rest are still updated.
void MultiMeshCombiner::UpdateSceneObjects(const SceneObjectList* gos, bool recalcBounds, bool updateVertices,
                                           bool updateNormals, bool updateTangents, bool updateUV,
                                           bool updateUV2, bool updateUV3, bool updateUV4, bool updateColors,
                                           bool updateSkinningInfo) {
  if (!gos) {
    Log::Error("list of game objects cannot be null");
    return;
  }
  // gosToUpdate keeps its contents after a call, so without this the previous call's objects would
  // be updated again.
  for (auto& part : meshCombiners) part->gosToUpdate.clear();
  for (const auto& go : *gos) {
    const auto it = go ? obj2MeshCombinerMap.find(go->GetInstanceID()) : obj2MeshCombinerMap.end();
    if (it == obj2MeshCombinerMap.end()) {
      Log::Warning("Object " + ObjectText(go.Get()) + " is not in the combined mesh.");
      continue;
    }
    it->second->gosToUpdate.push_back(go);
  }
  for (auto& part : meshCombiners)
    if (!part->gosToUpdate.empty()) {
      part->isDirty = true;
      part->combinedMesh->UpdateSceneObjects(&part->gosToUpdate, recalcBounds, updateVertices, updateNormals,
                                             updateTangents, updateUV, updateUV2, updateUV3, updateUV4,
                                             updateColors, updateSkinningInfo);
    }
}

// Checks the lists before anything is queued. Null entries are passed over in this first loop
// because the checks further down refuse them at every level.
bool MultiMeshCombiner::_validate(const SceneObjectList* gos,
                                  const std::vector<int>* deleteGOinstanceIDs) const {
  // The distribution places objects by their vertex count: one without a mesh cannot be placed, at any level.
  if (gos)
    for (const auto& go : *gos) {
      if (!go) continue;
      const std::shared_ptr<engine::Mesh> mesh = KexforgeUtility::GetMesh(go.Get());
      if (!mesh || !mesh->IsAlive()) {
        Log::Error("Object " + ObjectText(go.Get()) +
                   " in the list of objects to combine does not have a mesh");
        return false;
      }
    }
  // At this level duplicates and objects already combined go unreported; _distributeAmongBakers
  // still skips an object that is combined and not being deleted.
  if (validationLevel() == KXValidationLevel::none) {
    if (gos && std::any_of(gos->begin(), gos->end(), [](const auto& go) { return !go; })) {
      Log::Error("The list of objects to combine holds a none entry");
      return false;
    }
    return true;
  }
  if (_maxVertsInMesh < 3) Log::Error(fmt::format("Invalid value for maxVertsInMesh={}", _maxVertsInMesh));
  if (!_validateTextureBakeResults()) return false;
  const bool robust = validationLevel() == KXValidationLevel::robust;
  const bool deleting = deleteGOinstanceIDs && !deleteGOinstanceIDs->empty();
  if (gos)
    for (std::size_t i = 0; i < gos->size(); ++i) {
      const auto& go = (*gos)[i];
      if (!go) {
        Log::Error(fmt::format(
            "The {}th object on the list of objects to combine is 'None'. Use Command-Delete on Mac "
            "OS X; Delete or Shift-Delete on Windows to remove this one element.",
            i));
        return false;
      }
      if (!robust) continue;
      for (std::size_t j = i + 1; j < gos->size(); ++j)
        if ((*gos)[j] == go) {
          Log::Error(ObjectText(go.Get()) + "appears twice in list of game objects to add");
          return false;
        }
      const int id = go->GetInstanceID();
      // An object already combined is accepted if its ID is also in the delete list: that is how
      // an object is replaced within one call.
      if (obj2MeshCombinerMap.contains(id) &&
          !(deleting && std::find(deleteGOinstanceIDs->begin(), deleteGOinstanceIDs->end(), id) !=
                            deleteGOinstanceIDs->end())) {
        Log::Error(fmt::format("Object {} is already in the combined mesh {}", ObjectText(go.Get()), id));
        return false;
      }
    }
  if (robust && deleteGOinstanceIDs) {
    const std::vector<int>& ids = *deleteGOinstanceIDs;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      for (std::size_t j = i + 1; j < ids.size(); ++j)
        if (ids[j] == ids[i]) {
          Log::Error(fmt::format("{} ID {}appears twice in list of game objects to delete",
                                 engine::SceneObject::StaticType().FullName(), ids[i]));
          return false;
        }
      // An unknown ID is no reason to refuse the call, as _distributeAmongBakers skips it.
      if (!obj2MeshCombinerMap.contains(ids[i]))
        Log::Warning(fmt::format(
            "Object with instance ID {} on the list of objects to delete is not in the combined mesh.",
            ids[i]));
    }
  }
  return true;
}

// Copies this combiner's settings to a part when _distributeAmongBakers creates it. The output
// option is fixed instead of copied, since the parts bake into children of the shared result
// object.
void MultiMeshCombiner::_setKXValues(MeshCombinerSingle& targ) const {
  targ.validationLevel(validationLevel());
  targ.renderType(renderType());
  targ.outputOption(KX2_OutputOptions::bakeIntoSceneObject);
  targ.lightmapOption(lightmapOption());
  targ.textureBakeResults(textureBakeResults());
  targ.doNorm(doNorm());
  targ.doTan(doTan());
  targ.doCol(doCol());
  targ.doUV(doUV());
  targ.doUV3(doUV3());
  targ.doUV4(doUV4());
  targ.doBlendShapes(doBlendShapes());
  targ.optimizeAfterBake(optimizeAfterBake());
  targ.recenterVertsToBoundsCenter(recenterVertsToBoundsCenter());
  targ.uv2UnwrappingParamsHardAngle = uv2UnwrappingParamsHardAngle;
  targ.uv2UnwrappingParamsPackMargin = uv2UnwrappingParamsPackMargin;
}

// Fills the queues but combines nothing yet. Deletions are queued first so that the room they free
// counts when the new objects are placed. The list must have passed _validate, because the mesh of
// each object is dereferenced here.
void MultiMeshCombiner::_distributeAmongBakers(const SceneObjectList& gos,
                                               const std::vector<int>& deleteGOinstanceIDs) {
  if (!resultSceneObject()) resultSceneObject(engine::SceneObject::Create("CombinedMesh-" + name()));
  for (auto& part : meshCombiners)
    part->extraSpace = _maxVertsInMesh - part->combinedMesh->GetMesh()->VertexCount();
  for (int id : deleteGOinstanceIDs) {
    const auto it = obj2MeshCombinerMap.find(id);
    if (it == obj2MeshCombinerMap.end()) {
      Log::Warning(
          fmt::format("Object {} in the list of objects to delete is not in the combined mesh.", id));
      continue;
    }
    CombinedMesh& part = *it->second;
    if (LOG_LEVEL() >= KXLogLevel::debug) {
      const auto index = std::find_if(meshCombiners.begin(), meshCombiners.end(),
                                      [&](const auto& p) { return p.get() == &part; }) -
                         meshCombiners.begin();
      KXLog::LogDebug(fmt::format("KX2_MultiMeshCombiner.Removing {} from meshCombiner {}", id, index));
    }
    part.numVertsInListToDelete += part.combinedMesh->GetNumVerticesFor(id);
    part.gosToDelete.push_back(id);
  }
  for (const auto& go : gos) {
    if (!go) continue;
    const int id = go->GetInstanceID();
    // An object already combined and not being replaced would end up in two parts.
    if (obj2MeshCombinerMap.contains(id) &&
        std::find(deleteGOinstanceIDs.begin(), deleteGOinstanceIDs.end(), id) == deleteGOinstanceIDs.end()) {
      Log::Warning("Object " + ObjectText(go.Get()) + " has already been added");
      continue;
    }
    const int n = KexforgeUtility::GetMesh(go.Get())->VertexCount();
    CombinedMesh* taker = nullptr;
    // The first part with room takes the object. With extraSpace 5535, 1000 vertices queued for
    // deletion and 2000 for adding, 4535 are left: an object of 4534 fits, one of 4535 does not,
    // as the comparison is strict.
    for (std::size_t k = 0; k < meshCombiners.size() && !taker; ++k) {
      CombinedMesh& part = *meshCombiners[k];
      if (n < part.extraSpace + part.numVertsInListToDelete - part.numVertsInListToAdd) {
        taker = &part;
        if (LOG_LEVEL() >= KXLogLevel::debug)
          KXLog::LogDebug(
              fmt::format("KX2_MultiMeshCombiner.Added {} to combinedMesh {}", ObjectText(go.Get()), k));
      }
    }
    if (!taker) {
      // The new part takes the object without a size test, so an object larger than the limit
      // still gets a place, in a part of its own making.
      auto part = std::make_unique<CombinedMesh>(_maxVertsInMesh, resultSceneObject(), LOG_LEVEL());
      _setKXValues(*part->combinedMesh);
      taker = part.get();
      meshCombiners.push_back(std::move(part));
      if (LOG_LEVEL() >= KXLogLevel::debug) KXLog::LogDebug("KX2_MultiMeshCombiner.Created new combinedMesh");
    }
    taker->gosToAdd.push_back(go);
    taker->numVertsInListToAdd += n;
  }
}

// Works through the parts in three passes: bake the queues, remove deleted IDs from the registry,
// then register the added ones and empty the queues. refused[k] keeps a failed part's share out of
// the registry changes.
bool MultiMeshCombiner::_bakeStep1(const SceneObjectList* gos, bool disableRendererInSource) {
  std::vector<bool> refused(meshCombiners.size(), false);
  bool allTaken = true;
  for (std::size_t k = 0; k < meshCombiners.size(); ++k) {
    CombinedMesh& part = *meshCombiners[k];
    MeshCombinerSingle& single = *part.combinedMesh;
    if (!single.targetRenderer()) {
      single.resultSceneObject(resultSceneObject());
      single.BuildSceneMeshObject(gos, true);
      if (LOG_LEVEL() >= KXLogLevel::debug) {
        engine::Renderer* t = single.targetRenderer();
        KXLog::LogDebug("BuildSO combiner {0} goID {1} targetRenID {2} meshID {3}", k,
                        t ? t->GetSceneObject()->GetInstanceID() : 0, t ? t->GetInstanceID() : 0,
                        single.GetMesh()->GetInstanceID());
      }
      // Without a renderer child the part's mesh has nowhere to go: its share is refused.
      if (!single.targetRenderer()) {
        Log::Error(
            fmt::format("Combined mesh {} could not build its renderer; its objects are not combined", k));
        refused[k] = true;
        allTaken = false;
        continue;
      }
    }
    if (single.targetRenderer()->GetTransform()->Parent() != resultSceneObject()->GetTransform()) {
      Log::Error("targetRender objects must be children of resultSceneObject");
      return false;
    }
    if (!part.gosToAdd.empty() || !part.gosToDelete.empty()) {
      // The part's answer decides whether its objects enter the registry.
      if (!single.AddDeleteSceneObjectsByID(&part.gosToAdd, &part.gosToDelete, disableRendererInSource)) {
        refused[k] = true;
        allTaken = false;
      }
      if (LOG_LEVEL() >= KXLogLevel::debug) {
        engine::Renderer* t = single.targetRenderer();
        KXLog::LogDebug("Baked combiner {0} obsAdded {1} objsRemoved {2} goID {3} targetRenID {4} meshID {5}",
                        k, part.gosToAdd.size(), part.gosToDelete.size(),
                        t ? t->GetSceneObject()->GetInstanceID() : 0, t ? t->GetInstanceID() : 0,
                        single.GetMesh()->GetInstanceID());
      }
    }
    // Also done for parts with nothing queued, so their renderers are pointed at the part's
    // current mesh on every call.
    engine::Renderer* target = single.targetRenderer();
    if (dynamic_cast<engine::MeshRenderer*>(target)) {
      if (auto* filter = target->GetSceneObject()->GetComponent<engine::MeshFilter>())
        filter->sharedMesh = single.GetMesh();
    } else if (auto* smr = dynamic_cast<engine::SkinnedMeshRenderer*>(target)) {
      smr->sharedMesh = single.GetMesh();
    }
  }
  // Erasing has to finish for all parts before anything is registered. If object 7 moves from part
  // 1 to part 0, a single loop would have part 0's emplace fail on the old entry and part 1 then
  // erase it, leaving the object unregistered.
  for (std::size_t k = 0; k < meshCombiners.size(); ++k)
    if (!refused[k])
      for (int id : meshCombiners[k]->gosToDelete) obj2MeshCombinerMap.erase(id);
  for (std::size_t k = 0; k < meshCombiners.size(); ++k) {
    CombinedMesh& part = *meshCombiners[k];
    const bool queued = !part.gosToAdd.empty() || !part.gosToDelete.empty();
    if (!refused[k])
      for (const auto& go : part.gosToAdd)
        if (go) obj2MeshCombinerMap.emplace(go->GetInstanceID(), &part);
    // A refused part's queues are emptied too, so its share is not retried by the next call; the
    // caller has to pass those objects again.
    if (queued) {
      part.gosToAdd.clear();
      part.gosToDelete.clear();
      part.numVertsInListToAdd = 0;
      part.numVertsInListToDelete = 0;
      if (!refused[k]) part.isDirty = true;
    }
  }
  if (LOG_LEVEL() >= KXLogLevel::debug) {
    std::string text = "Meshes in combined:";
    for (std::size_t k = 0; k < meshCombiners.size(); ++k)
      text += fmt::format(" mesh{}({})\n", k, meshCombiners[k]->combinedMesh->GetObjectsInCombined().size());
    text += fmt::format("children in result: {}", resultSceneObject()->GetTransform()->ChildCount());
    KXLog::LogDebug(text);
  }
  // False does not mean nothing happened: if one part refuses, the others keep their new objects.
  // It is also false when there are no parts, as after deleting from an empty combiner.
  return allTaken && !meshCombiners.empty();
}

// Either list may be null, which counts as empty. An engine::Error thrown during validation,
// distribution or baking is logged and turned into false; other exceptions pass through.
bool MultiMeshCombiner::AddDeleteSceneObjectsByID(const SceneObjectList* gos,
                                                  const std::vector<int>* deleteGOinstanceIDs,
                                                  bool disableRendererInSource) {
  const bool adding = gos && !gos->empty();
  // A temporary bake result was made from an earlier list of objects, so it is dropped here and
  // made anew from the current one. A call that only deletes keeps it.
  if (adding && usingTemporaryTextureBakeResult) {
    _textureBakeResults.reset();
    usingTemporaryTextureBakeResult = false;
  }
  // With a null first entry no temporary result is made; _validate then refuses the list.
  if (adding && !_textureBakeResults && (*gos)[0] && !_CreateTemporaryTextrueBakeResult(*gos)) return false;
  try {
    if (!_validate(gos, deleteGOinstanceIDs)) return false;
    static const SceneObjectList kNoObjects;
    static const std::vector<int> kNoIDs;
    _distributeAmongBakers(gos ? *gos : kNoObjects, deleteGOinstanceIDs ? *deleteGOinstanceIDs : kNoIDs);
    if (LOG_LEVEL() >= KXLogLevel::debug)
      KXLog::LogDebug(fmt::format(
          "KX2_MultiMeshCombiner.AddDeleteSceneObjects numCombinedMeshes: {} added:{} deleted:{} "
          "disableRendererInSource:{} maxVertsPerCombined:{}",
          meshCombiners.size(), gos ? gos->size() : 0, deleteGOinstanceIDs ? deleteGOinstanceIDs->size() : 0,
          BoolText(disableRendererInSource), _maxVertsInMesh));
    return _bakeStep1(gos, disableRendererInSource);
  } catch (const engine::Error& e) {
    Log::Error(e.what());
    return false;
  }
}

void MultiMeshCombiner::UpdateSkinnedMeshApproximateBounds() {
  for (auto& part : meshCombiners) part->combinedMesh->UpdateSkinnedMeshApproximateBounds();
}

void MultiMeshCombiner::UpdateSkinnedMeshApproximateBoundsFromBones() {
  for (auto& part : meshCombiners) part->combinedMesh->UpdateSkinnedMeshApproximateBoundsFromBones();
}

void MultiMeshCombiner::UpdateSkinnedMeshApproximateBoundsFromBounds() {
  for (auto& part : meshCombiners) part->combinedMesh->UpdateSkinnedMeshApproximateBoundsFromBounds();
}

void MultiMeshCombiner::CheckIntegrity() {
  for (auto& part : meshCombiners) part->combinedMesh->CheckIntegrity();
}

void MultiMeshCombiner::ClearBuffers() {
  for (auto& part : meshCombiners) part->combinedMesh->ClearBuffers();
}

// Destroys the renderers' scene objects and drops the parts, but leaves the result object in place
// for the next add to reuse.
void MultiMeshCombiner::DestroyMesh() {
  for (auto& part : meshCombiners) {
    if (engine::Renderer* target = part->combinedMesh->targetRenderer())
      KexforgeUtility::Destroy(target->GetSceneObject());
    part->combinedMesh->ClearMesh();
  }
  // Cleared before meshCombiners because its pointers refer to the parts that the next line frees.
  obj2MeshCombinerMap.clear();
  meshCombiners.clear();
}

// Maps a source object's ID and shape index to the scene object of its part's renderer and the
// index in that part. Indices restart in each part: if part 0 has 5 shapes, the first of part 1 is
// 0, not 5. The scene object is null for a part without a renderer.
MeshCombiner::BlendShapeMap MultiMeshCombiner::BuildSourceBlendShapeToCombinedIndexMap() const {
  BlendShapeMap map;
  for (const auto& part : meshCombiners) {
    engine::Renderer* target = part->combinedMesh->targetRenderer();
    const auto& shapes = part->combinedMesh->blendShapes;
    for (std::size_t k = 0; k < shapes.size(); ++k) {
      const KXBlendShapeKey key{shapes[k].sceneObjectID, shapes[k].indexInSource};
      // emplace leaves an existing entry alone, so for a repeated key the earlier one stays and
      // the error is logged.
      if (!map.emplace(key, KXBlendShapeValue{target ? target->GetSceneObject() : nullptr,
                                              static_cast<std::int32_t>(k)})
               .second)
        Log::Error(fmt::format("The blend shape {} of object {} is in more than one combined mesh",
                               key.blendShapeIndexInSrc, key.sceneObjectID));
    }
  }
  return map;
}

}  // namespace Quillmore::Vorn::Core
