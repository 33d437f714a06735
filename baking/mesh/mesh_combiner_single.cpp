// The single mesh combiner's records, queries, clearing, lazy set-up, validity checks and integrity check.

#include "baking/mesh/mesh_combiner_single.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "baking/kx_version.h"
#include "baking/texture_bake_results.h"
#include "engine/log/error.h"
#include "engine/log/log.h"

namespace Quillmore::Vorn::Core {

using engine::Log;

MeshCombinerSingle::MeshCombinerSingle() = default;
MeshCombinerSingle::~MeshCombinerSingle() = default;

void MeshCombinerSingle::textureBakeResults(std::shared_ptr<TextureBakeResults> value) {
  // Giving a first result, or the same one again, is silent; the warning is for replacing a result
  // that objects already in the mesh were added with.
  if (!mbDynamicObjectsInCombinedMesh.empty() && _textureBakeResults && value != _textureBakeResults &&
      LOG_LEVEL() >= KXLogLevel::warn)
    Log::Warning(
        "If material bake result is changed then objects currently in combined mesh may be invalid.");
  _textureBakeResults = std::move(value);
}

void MeshCombinerSingle::resultSceneObject(engine::SceneObject* value) {
  if (value != MeshCombiner::resultSceneObject()) {
    // The target has to be a direct child of the result object, as
    // ValidateTargRendererAndMeshAndResultSceneObj checks, so a target kept from the old result
    // would be refused. Setting the same result again keeps the target.
    MeshCombiner::targetRenderer(nullptr);
    if (_mesh && LOG_LEVEL() >= KXLogLevel::warn)
      Log::Warning(
          "Result Scene Object was changed when this kexforge component had a reference to a mesh. If mesh "
          "is being "
          "used by another object make sure to reset the mesh to none before baking to avoid overwriting the "
          "other "
          "mesh.");
  }
  MeshCombiner::resultSceneObject(value);
}

void MeshCombinerSingle::renderType(KX_RenderType value) {
  // Skinning needs one bone weight per vertex. With 100 vertices and no weights the sizes differ
  // and the error is logged; an empty combiner (0 and 0) switches quietly.
  if (value == KX_RenderType::skinnedMeshRenderer &&
      MeshCombiner::renderType() == KX_RenderType::meshRenderer && boneWeights.size() != verts.size())
    Log::Error(
        "Can't set the render type to SkinnedMeshRenderer without clearing the mesh first. Try deleting the "
        "CombinedMesh scene object.");
  MeshCombiner::renderType(value);
}

const std::shared_ptr<engine::Mesh>& MeshCombinerSingle::GetMesh() {
  // The pointer can outlive the engine object it refers to, hence both tests. The returned
  // reference is to the member itself, so it shows another mesh once ClearMesh or DestroyMesh
  // replaces it.
  if (!_mesh || !_mesh->IsAlive()) _mesh = std::make_shared<engine::Mesh>();
  return _mesh;
}

int MeshCombinerSingle::GetLightmapIndex() const {
  // The stored index is reported just for the two options that use it; under the others the answer
  // is -1 whatever lightmapIndex holds.
  const KX2_LightmapOptions o = lightmapOption();
  if (o == KX2_LightmapOptions::preserve_current_lightmapping ||
      o == KX2_LightmapOptions::generate_new_UV2_layout)
    return lightmapIndex;
  return -1;
}

int MeshCombinerSingle::GetNumVerticesFor(const engine::SceneObject* go) const {
  return go ? GetNumVerticesFor(go->GetInstanceID()) : -1;
}

int MeshCombinerSingle::GetNumVerticesFor(int instanceID) const {
  const auto it = _instance2combined_map.find(instanceID);
  // -1 means that the object is not in the combined mesh, which keeps it apart from a member with
  // 0 vertices.
  return it == _instance2combined_map.end() ? -1 : it->second->numVerts;
}

bool MeshCombinerSingle::CombinedMeshContains(const engine::SceneObject* go) const {
  // The null test has to come first: a destroyed entry also reads as null, so a null argument
  // would otherwise match it.
  return go && std::any_of(objectsInCombinedMesh.begin(), objectsInCombinedMesh.end(),
                           [go](const engine::Handle<engine::SceneObject>& h) { return h.Get() == go; });
}

// A shape's position in blendShapes is its combined index: the third entry, from object 40 and
// source shape 0, maps {40, 0} to 2. If a key occurs twice, the later entry wins. The target is
// null while no renderer is set.
MeshCombiner::BlendShapeMap MeshCombinerSingle::BuildSourceBlendShapeToCombinedIndexMap() const {
  BlendShapeMap map;
  engine::SceneObject* target = targetRenderer() ? targetRenderer()->GetSceneObject() : nullptr;
  for (std::size_t i = 0; i < blendShapes.size(); ++i)
    map[KXBlendShapeKey{blendShapes[i].sceneObjectID, blendShapes[i].indexInSource}] =
        KXBlendShapeValue{target, static_cast<std::int32_t>(i)};
  return map;
}

void MeshCombinerSingle::_ZeroArray(std::vector<engine::Vector3>& arr, int idx, int length) {
  const std::size_t end = std::min(static_cast<std::size_t>(std::max(length, 0)), arr.size());
  for (std::size_t i = static_cast<std::size_t>(std::max(idx, 0)); i < end; ++i) arr[i] = engine::Vector3();
}

// For callers that know the record exists: a miss throws. instance2Combined_MapTryGetValue is the
// form for an id that may be absent.
MeshCombinerSingle::DynamicSceneObject* MeshCombinerSingle::instance2Combined_MapGet(int key) const {
  const auto it = _instance2combined_map.find(key);
  if (it == _instance2combined_map.end()) throw engine::ArgumentError(fmt::format("no record of id {}", key));
  return it->second;
}

void MeshCombinerSingle::instance2Combined_MapAdd(int key, DynamicSceneObject* value) {
  // emplace does not overwrite, so the earlier record is still in place when the duplicate throws.
  if (!_instance2combined_map.emplace(key, value).second)
    throw engine::DuplicateKeyError(fmt::format("a record of id {} is there already", key));
}

// On a miss, value is left as the caller had it, so the return must be tested before it is used.
bool MeshCombinerSingle::instance2Combined_MapTryGetValue(int key, DynamicSceneObject*& value) const {
  const auto it = _instance2combined_map.find(key);
  if (it == _instance2combined_map.end()) return false;
  value = it->second;
  return true;
}

void MeshCombinerSingle::ClearBuffers() {
  verts.clear();
  normals.clear();
  tangents.clear();
  uvs.clear();
  uv2s.clear();
  uv3s.clear();
  uv4s.clear();
  colors.clear();
  bones.clear();
  bindPoses.clear();
  boneWeights.clear();
  submeshTris.clear();
  for (KXBlendShape& shape : blendShapes) shape.frames.clear();
  blendShapes.clear();
  objectsInCombinedMesh.clear();
  // This list owns the records, and the id map holds raw pointers into it. The two must be emptied
  // together, or lookups would return dangling pointers.
  mbDynamicObjectsInCombinedMesh.clear();
  _instance2combined_map.clear();
  if (usingTemporaryTextureBakeResult) {
    _textureBakeResults.reset();
    usingTemporaryTextureBakeResult = false;
  }
  if (LOG_LEVEL() >= KXLogLevel::trace) KXLog::LogDebug("ClearBuffers called");
}

// A live mesh is emptied in place, so renderers that share it keep pointing at the combiner's
// mesh.
void MeshCombinerSingle::ClearMesh() {
  if (_mesh && _mesh->IsAlive())
    _mesh->Clear(false);
  else
    _mesh = std::make_shared<engine::Mesh>();
  ClearBuffers();
}

void MeshCombinerSingle::DestroyMesh() {
  if (_mesh) {
    if (LOG_LEVEL() >= KXLogLevel::debug) KXLog::LogDebug("Destroying Mesh");
    KexforgeUtility::Destroy(_mesh.get());
  }
  // The replacement is a different object, so a target renderer still holding the old mesh fails
  // the mesh comparison in validation until it is given the new one.
  _mesh = std::make_shared<engine::Mesh>();
  ClearBuffers();
}

// Brings derived state back in step with the object records. The mesh must exist before the
// rebuild below, which reads weights and triangles from it.
void MeshCombinerSingle::_initialize() {
  if (mbDynamicObjectsInCombinedMesh.empty()) lightmapIndex = -1;
  if (!_mesh || !_mesh->IsAlive()) {
    if (LOG_LEVEL() >= KXLogLevel::debug) KXLog::LogDebug("_initialize Creating new Mesh");
    GetMesh();
  }
  // Differing sizes show that the id map no longer reflects the lists, for example three objects
  // with an empty map. Weights and triangles are then re-read from the mesh as well.
  if (_instance2combined_map.size() != objectsInCombinedMesh.size()) {
    _instance2combined_map.clear();
    // With equal lengths, entry i of both lists is taken as the same object and a live object's
    // current id becomes the key. Otherwise, or when the object is gone, the id kept in the record
    // is used.
    const bool parallel = objectsInCombinedMesh.size() == mbDynamicObjectsInCombinedMesh.size();
    for (std::size_t i = 0; i < mbDynamicObjectsInCombinedMesh.size(); ++i) {
      DynamicSceneObject* dgo = mbDynamicObjectsInCombinedMesh[i].get();
      if (!dgo) continue;
      const int key =
          parallel && objectsInCombinedMesh[i] ? objectsInCombinedMesh[i]->GetInstanceID() : dgo->instanceID;
      _instance2combined_map[key] = dgo;
    }
    boneWeights = _mesh->boneWeights;
    submeshTris.clear();
    for (int s = 0; s < _mesh->SubMeshCount(); ++s) submeshTris.push_back(_mesh->GetTriangles(s));
  }
  // The first record stands for them all: if it lists no bones, the lists of all the records are
  // rebuilt from the weights.
  if (!mbDynamicObjectsInCombinedMesh.empty() &&
      mbDynamicObjectsInCombinedMesh[0]->indexesOfBonesUsed.empty() &&
      renderType() == KX_RenderType::skinnedMeshRenderer && !boneWeights.empty()) {
    for (const auto& dgo : mbDynamicObjectsInCombinedMesh) {
      std::vector<int> used;
      // Unused slots carry weight 0 and would add a bone that moves nothing. Slots (4, 0.7), (2,
      // 0.3), (0, 0), (0, 0) give {4, 2}, in order of first use and without repeats.
      const auto note = [&used](int bone, float weight) {
        if (weight > 0.0f && std::find(used.begin(), used.end(), bone) == used.end()) used.push_back(bone);
      };
      // Clamped to the weights present: a record of 50 vertices from 100, with 120 weights, is
      // scanned from 100 to 119.
      const std::size_t end =
          std::min(boneWeights.size(), static_cast<std::size_t>(dgo->vertIdx + dgo->numVerts));
      for (std::size_t v = static_cast<std::size_t>(dgo->vertIdx); v < end; ++v) {
        const engine::BoneWeight& w = boneWeights[v];
        note(w.boneIndex0, w.weight0);
        note(w.boneIndex1, w.weight1);
        note(w.boneIndex2, w.weight2);
        note(w.boneIndex3, w.weight3);
      }
      dgo->indexesOfBonesUsed = std::move(used);
    }
    if (LOG_LEVEL() >= KXLogLevel::debug)
      Log::Info(
          "Baker used old systems that duplicated bones. Upgrading to new system by building "
          "indexesOfBonesUsed");
  }
}

MeshCombinerSingle::ChannelSet MeshCombinerSingle::CurrentChannels() const {
  ChannelSet c;
  c.norm = doNorm();
  c.tan = doTan();
  c.col = doCol();
  c.uv = doUV();
  // This follows the lightmap option, so going from ignore_UV2 to copy_UV2_unchanged counts as a
  // channel change, while going from there to preserve_current_lightmapping does not.
  c.uv2 = doUV2();
  c.uv3 = doUV3();
  c.uv4 = doUV4();
  c.blendShapes = doBlendShapes();
  return c;
}

// With no objects held, any set of channels passes, so clearing the buffers is the way to change
// channels.
bool MeshCombinerSingle::_validateMeshFlags() const {
  // The kept objects' channels are copied out of the buffers: a channel switched on or off since they were
  // added would be read short or left out of step with the positions.
  if (!mbDynamicObjectsInCombinedMesh.empty() && CurrentChannels() != channelsInBuffers_) {
    Log::Error(
        "The channels have changed. There are already objects in the combined mesh that were added with a "
        "different set of channels.");
    return false;
  }
  return true;
}

// Each check relies on the ones before it: both objects must be non-null before their transforms
// are read, and the renderer's kind is settled before its mesh is compared. The first failure ends
// the check.
bool MeshCombinerSingle::ValidateTargRendererAndMeshAndResultSceneObj() const {
  const auto refuse = [this](const char* message) {
    if (LOG_LEVEL() >= KXLogLevel::error) Log::Error(message);
    return false;
  };
  engine::SceneObject* result = resultSceneObject();
  engine::Renderer* target = targetRenderer();
  if (!result) return refuse("Result Scene Object was not set.");
  if (!target) return refuse("Target Renderer was not set.");
  if (target->GetTransform()->Parent() != result->GetTransform())
    return refuse("Target Renderer game object is not a child of Result Scene Object was not set.");
  if (renderType() == KX_RenderType::skinnedMeshRenderer) {
    auto* smr = dynamic_cast<engine::SkinnedMeshRenderer*>(target);
    if (!smr) return refuse("Render Type is skinned mesh renderer but Target Renderer is not.");
    // This compares identity, not content: a copy of the mesh with equal data is refused.
    if (smr->sharedMesh != _mesh) return refuse("Target renderer mesh is not equal to mesh.");
  } else {
    if (!dynamic_cast<engine::MeshRenderer*>(target))
      return refuse("Render Type is mesh renderer but Target Renderer is not.");
    // A mesh renderer does not hold the mesh itself; the filter on the same scene object does.
    auto* filter = target->GetSceneObject()->GetComponent<engine::MeshFilter>();
    if (!filter || filter->sharedMesh != _mesh) return refuse("Target renderer mesh is not equal to mesh.");
  }
  return true;
}

// Reports problems to the log and changes nothing.
void MeshCombinerSingle::CheckIntegrity() {
  if (renderType() == KX_RenderType::skinnedMeshRenderer) {
    for (const auto& dgo : mbDynamicObjectsInCombinedMesh) {
      std::set<int> a;
      const std::size_t end =
          std::min(boneWeights.size(), static_cast<std::size_t>(dgo->vertIdx + dgo->numVerts));
      for (std::size_t v = static_cast<std::size_t>(std::max(dgo->vertIdx, 0)); v < end; ++v) {
        const engine::BoneWeight& w = boneWeights[v];
        // Indexes go in whatever their weight, so this set may be larger than the recorded one,
        // and just the recorded bones missing from it are counted below. Weights naming {0, 2, 4}
        // against a recorded {2, 4} pass; a recorded {2, 5} counts one.
        a.insert({w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3});
      }
      const std::set<int> b(dgo->indexesOfBonesUsed.begin(), dgo->indexesOfBonesUsed.end());
      std::size_t notInA = 0;
      for (int i : b)
        if (!a.contains(i)) ++notInA;
      if (notInA > 0) Log::Error(fmt::format("The bone indexes were not the same. {} {}", a.size(), notInA));
      // A recorded index must also be a valid position in bones, which the comparison of the two
      // sets cannot show.
      for (int i : dgo->indexesOfBonesUsed)
        if (i < 0 || static_cast<std::size_t>(i) >= bones.size()) Log::Error("Bone index was out of bounds.");
      if (dgo->indexesOfBonesUsed.empty()) Log::Error("DGO had no bones");
    }
  }
  if (doBlendShapes() && renderType() != KX_RenderType::skinnedMeshRenderer)
    Log::Error("Blend shapes can only be used with skinned meshes.");
}

}  // namespace Quillmore::Vorn::Core
