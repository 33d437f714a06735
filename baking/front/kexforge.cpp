/*
 * Checks the objects of a bake and passes bake requests on to a mesh combiner. DoCombinedValidate
 * inspects a baker's object list and bake result. KexforgeCommon reaches its combiner through
 * meshCombiner(), while Kexforge and MultiKexforge create one in their constructors and call it
 * directly. The bake result is kept in the combiner, and the object list comes from the baker
 * itself or from its texture baker. Calls that change the combined mesh run NameCombiner first,
 * and MultiKexforge makes sure of a result object before that.
 */
#include "baking/front/kexforge.h"

#include <fmt/format.h>

#include <unordered_map>

#include "baking/kexforge_utility.h"
#include "baking/kx_version.h"
#include "baking/texture_bake_results.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"

namespace Quillmore::Vorn {

using Core::SceneObjectList;
using engine::Log;

// Stops at the first error and returns false; warnings leave the answer unchanged. The baker must
// not be null, as it is used without a test.
bool KexforgeRoot::DoCombinedValidate(KexforgeRoot* mom, Core::KX_ObjsToCombineTypes /*objToCombineType*/,
                                      Core::KXValidationLevel validationLevel) {
  if (!mom->textureBakeResults()) {
    Log::Error("Need to set Material Bake Result on " + Core::ObjectText(mom));
    return false;
  }
  // Compares the pointers, so two separate results with equal contents still count as different. A
  // mismatch does not fail the validation.
  if (auto* common = dynamic_cast<KexforgeCommon*>(mom))
    if (KexforgeRoot* baker = common->TexBaker.Get(); baker && baker->textureBakeResults() != mom->textureBakeResults())
      Log::Warning("Material Bake Result on this component is not the same as the Material Bake Result on the "
                   "KX3_TextureBaker.");
  const SceneObjectList* objs = mom->GetObjectsToCombine();
  const engine::DeviceFacts& device = engine::Device::Facts();
  // The submesh analysis is limited to a running player outside the editor, at the robust level,
  // with a multi-material result. In other cases overlapping submeshes go unreported.
  const bool analyse = !device.isEditor && device.isPlaying && validationLevel == Core::KXValidationLevel::robust &&
                       mom->textureBakeResults()->doMultiMaterial;
  // Keyed by the mesh's instance ID, so objects that share a mesh have it analysed once, though
  // each of them still gets its own warning.
  std::unordered_map<int, Core::MeshAnalysisResult> analysed;
  if (objs)
    for (std::size_t i = 0; i < objs->size(); ++i) {
      engine::SceneObject* go = (*objs)[i].Get();
      if (!go) {
        Log::Error(fmt::format(
            "The list of objects to combine contains a null at position.{} Select and use [shift] delete to remove", i));
        return false;
      }
      // Looking at later entries is enough, as earlier pairs were compared in earlier rounds. For
      // the list A, B, A the report names positions 0 and 2, counted from 0.
      for (std::size_t j = i + 1; j < objs->size(); ++j)
        if ((*objs)[j].Get() == go) {
          Log::Error(fmt::format("The list of objects to combine contains duplicates at {} and {}", i, j));
          return false;
        }
      // A mesh renderer without a mesh filter raises an error while its materials are read.
      std::vector<std::shared_ptr<engine::Material>> materials;
      try {
        materials = Core::KexforgeUtility::GetGOMaterials(go);
      } catch (const engine::Error& e) {
        // The error is logged without ending the validation; materials stays empty and the checks
        // below decide.
        Log::Error(e.what());
      }
      // An empty material list alone is accepted: the object is refused here only if its renderer
      // or its mesh is missing as well.
      if (materials.empty() && (!Core::KexforgeUtility::GetRenderer(go) || !Core::KexforgeUtility::GetMesh(go))) {
        Log::Error("Object " + Core::ObjectText(go) + " in the list of objects to be combined does not have a material");
        return false;
      }
      const std::shared_ptr<engine::Mesh> mesh = Core::KexforgeUtility::GetMesh(go);
      // A held pointer does not prove that the mesh still exists, so both are tested before the
      // analysis dereferences it.
      if (!mesh || !mesh->IsAlive()) {
        Log::Error("Object " + Core::ObjectText(go) + " in the list of objects to be combined does not have a mesh");
        return false;
      }
      if (analyse) {
        auto it = analysed.find(mesh->GetInstanceID());
        if (it == analysed.end()) {
          Core::MeshAnalysisResult result;
          Core::KexforgeUtility::doSubmeshesShareVertsOrTris(*mesh, result);
          it = analysed.emplace(mesh->GetInstanceID(), result).first;
        }
        if (it->second.hasOverlappingSubmeshVerts)
          Log::Warning(
              "Object " + Core::ObjectText(go) +
              " in the list of objects to combine has overlapping submeshes (submeshes share vertices). If the UVs "
              "associated with the shared vertices are important then this bake may not work. If you are using "
              "multiple materials then this object can only be combined with objects that use the exact same set of "
              "textures (each atlas contains one texture). There may be other undesirable side affects as well.");
      }
    }
  // An empty or absent list is an error for this type of baker alone; others pass with nothing to
  // combine.
  if (dynamic_cast<Kexforge*>(mom) && (!objs || objs->empty())) {
    Log::Error("No meshes to combine. Please assign some meshes to combine.");
    return false;
  }
  return true;
}

KexforgeCommon::KexforgeCommon() {
  SetName("baker");
}

// The baker keeps no copy, so it cannot disagree with its combiner. The cast lets this const
// getter call meshCombiner() on a non-const object.
const std::shared_ptr<TextureBakeResults>& KexforgeCommon::textureBakeResults() const {
  return const_cast<KexforgeCommon*>(this)->meshCombiner().textureBakeResults();
}

void KexforgeCommon::textureBakeResults(std::shared_ptr<TextureBakeResults> value) {
  meshCombiner().textureBakeResults(std::move(value));
}

// Returns a pointer to the list itself, so a caller's edits change what gets baked. With a texture
// baker in use, those edits land in that baker's list, and the result may be null if it returns
// null.
SceneObjectList* KexforgeCommon::GetObjectsToCombine() {
  if (useObjsToMeshFromTexBaker) {
    if (KexforgeRoot* baker = TexBaker.Get()) return baker->GetObjectsToCombine();
    Log::Warning("Use Objects To Mesh From Texture Baker was checked but no texture baker");
    // Callers still get a usable list, but it is emptied at each such call, so whatever they add
    // to it is lost.
    unkept_.clear();
    return &unkept_;
  }
  // The baker's own list is created on first request, which keeps the returned pointer from being
  // null.
  if (!objsToMesh) objsToMesh.emplace();
  return &*objsToMesh;
}

void KexforgeCommon::EnableDisableSourceObjectRenderers(bool show) {
  // The list is asked for again at every step, as the texture baker's list may change under a caller.
  for (std::size_t i = 0;; ++i) {
    SceneObjectList* objs = GetObjectsToCombine();
    if (!objs || i >= objs->size()) break;
    // Objects for which no renderer is found are passed over.
    if (engine::Renderer* r = Core::KexforgeUtility::GetRenderer((*objs)[i].Get())) r->SetEnabled(show);
  }
}

void KexforgeCommon::Apply(const Core::MeshCombiner::GenerateUV2Delegate& uv2GenerationMethod) {
  NameCombiner();
  meshCombiner().Apply(uv2GenerationMethod);
}

// The flags are passed on by position. Since they are of one type, swapping two of them would
// still compile and would apply the wrong mesh channels.
void KexforgeCommon::Apply(bool triangles, bool vertices, bool normals, bool tangents, bool uvs, bool uv2, bool uv3,
                           bool uv4, bool colors, bool bones, bool blendShapesFlag,
                           const Core::MeshCombiner::GenerateUV2Delegate& uv2GenerationMethod) {
  NameCombiner();
  meshCombiner().Apply(triangles, vertices, normals, tangents, uvs, uv2, uv3, uv4, colors, bones, blendShapesFlag,
                       uv2GenerationMethod);
}

void KexforgeCommon::UpdateSceneObjects(const SceneObjectList* gos, bool recalcBounds, bool updateVertices,
                                        bool updateNormals, bool updateTangents, bool updateUV, bool updateUV1,
                                        bool updateUV2, bool updateColors, bool updateSkinningInfo) {
  NameCombiner();
  // The combiner takes one flag more than this method offers; it is fixed at false between
  // updateUV2 and updateColors.
  meshCombiner().UpdateSceneObjects(gos, recalcBounds, updateVertices, updateNormals, updateTangents, updateUV,
                                    updateUV1, updateUV2, false, updateColors, updateSkinningInfo);
}

// Shared gate of the three bounds updates below. The order matters: the renderer search uses the
// result object, so the null test has to come before it.
bool KexforgeCommon::_ValidateForUpdateSkinnedMeshBounds() {
  Core::MeshCombiner& mc = meshCombiner();
  if (mc.outputOption() == Core::KX2_OutputOptions::bakeMeshAssetsInPlace) {
    Log::Warning("Can't UpdateSkinnedMeshApproximateBounds when output type is bakeMeshAssetsInPlace");
    return false;
  }
  engine::SceneObject* result = mc.resultSceneObject();
  if (!result) {
    Log::Warning("Result Scene Object does not exist. No point in calling UpdateSkinnedMeshApproximateBounds.");
    return false;
  }
  if (!result->GetComponentInChildren<engine::SkinnedMeshRenderer>(true)) {
    Log::Warning(
        "No SkinnedMeshRenderer on result scene object or its children. No point in calling "
        "UpdateSkinnedMeshApproximateBounds.");
    return false;
  }
  return true;
}

// A refused update changes nothing and returns nothing; the logged warning is the caller's one
// sign of it.
void KexforgeCommon::UpdateSkinnedMeshApproximateBounds() {
  if (_ValidateForUpdateSkinnedMeshBounds()) meshCombiner().UpdateSkinnedMeshApproximateBounds();
}

void KexforgeCommon::UpdateSkinnedMeshApproximateBoundsFromBones() {
  if (_ValidateForUpdateSkinnedMeshBounds()) meshCombiner().UpdateSkinnedMeshApproximateBoundsFromBones();
}

void KexforgeCommon::UpdateSkinnedMeshApproximateBoundsFromBounds() {
  if (_ValidateForUpdateSkinnedMeshBounds()) meshCombiner().UpdateSkinnedMeshApproximateBoundsFromBounds();
}

// Created here and owned by the baker, so the methods below use the combiner without a null test.
Kexforge::Kexforge() : _meshCombiner(std::make_unique<Core::MeshCombinerSingle>()) {}

bool Kexforge::AddDeleteSceneObjects(const SceneObjectList* gos, const SceneObjectList* deleteGOs,
                                     bool disableRendererInSource) {
  NameCombiner();
  return _meshCombiner->AddDeleteSceneObjects(gos, deleteGOs, disableRendererInSource);
}

// Removals are named by instance ID, so the caller needs no pointer to the objects being removed.
bool Kexforge::AddDeleteSceneObjectsByID(const SceneObjectList* gos, const std::vector<int>* deleteGOinstanceIDs,
                                         bool disableRendererInSource) {
  NameCombiner();
  return _meshCombiner->AddDeleteSceneObjectsByID(gos, deleteGOinstanceIDs, disableRendererInSource);
}

MultiKexforge::MultiKexforge() : _meshCombiner(std::make_unique<Core::MultiMeshCombiner>()) {}

// Creates the object only when the combiner has none, so repeated calls keep adding to the same
// result.
void MultiKexforge::EnsureResultObject() {
  if (!_meshCombiner->resultSceneObject())
    _meshCombiner->resultSceneObject(engine::SceneObject::Create("CombinedMesh-" + Name()));
}

bool MultiKexforge::AddDeleteSceneObjects(const SceneObjectList* gos, const SceneObjectList* deleteGOs,
                                          bool disableRendererInSource) {
  // Comes first so that both NameCombiner and the combiner find a result object in place.
  EnsureResultObject();
  NameCombiner();
  return _meshCombiner->AddDeleteSceneObjects(gos, deleteGOs, disableRendererInSource);
}

bool MultiKexforge::AddDeleteSceneObjectsByID(const SceneObjectList* gos, const std::vector<int>* deleteGOinstanceIDs,
                                              bool disableRendererInSource) {
  EnsureResultObject();
  NameCombiner();
  return _meshCombiner->AddDeleteSceneObjectsByID(gos, deleteGOinstanceIDs, disableRendererInSource);
}

}  // namespace Quillmore::Vorn
