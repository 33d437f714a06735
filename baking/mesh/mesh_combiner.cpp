/*
 * Delete requests given as objects become instance ids here and go to AddDeleteSceneObjectsByID,
 * so a derived combiner has to supply just the id form. The bake result sits in
 * _textureBakeResults, which is filled either through the setter or by the temporary creation, and
 * _validateTextureBakeResults inspects that same field. The two static bounds fits use no combiner
 * state and write to nothing but the renderer passed in.
 */
#include "baking/mesh/mesh_combiner.h"

#include <fmt/format.h>

#include "baking/kexforge_utility.h"
#include "baking/texture_bake_results.h"
#include "engine/log/log.h"

namespace Quillmore::Vorn::Core {

const char* LightmapOptionName(KX2_LightmapOptions option) {
  switch (option) {
    case KX2_LightmapOptions::preserve_current_lightmapping:
      return "preserve_current_lightmapping";
    case KX2_LightmapOptions::ignore_UV2:
      return "ignore_UV2";
    case KX2_LightmapOptions::copy_UV2_unchanged:
      return "copy_UV2_unchanged";
    case KX2_LightmapOptions::generate_new_UV2_layout:
      return "generate_new_UV2_layout";
    case KX2_LightmapOptions::copy_UV2_unchanged_to_separate_rects:
      return "copy_UV2_unchanged_to_separate_rects";
  }
  // Reached for a value cast from outside the enumeration. With no default label, a compiler can
  // warn when a new option lacks its case.
  return "unknown";
}

std::int32_t MeshCombiner::KXBlendShapeKey::GetHashCode() const {
  // Unsigned arithmetic makes the wrap well defined, where signed overflow would not be. Object id
  // 10 with shape 2 gives (713 + 10) * 31 + 2 = 22415.
  const std::uint32_t h = (std::uint32_t{23} * 31u + static_cast<std::uint32_t>(sceneObjectID)) * 31u +
                          static_cast<std::uint32_t>(blendShapeIndexInSrc);
  return static_cast<std::int32_t>(h);
}

MeshCombiner::~MeshCombiner() = default;

void MeshCombiner::textureBakeResults(std::shared_ptr<TextureBakeResults> value) {
  _textureBakeResults = std::move(value);
}

void MeshCombiner::targetRenderer(engine::Renderer* value) {
  // Storing the same renderer again is silent, but null counts as a different value, so clearing a
  // live target warns too.
  if (_targetRenderer && _targetRenderer.Get() != value)
    engine::Log::Warning(
        "Previous targetRenderer was not null. Combined mesh may be being used by more than one Renderer");
  _targetRenderer = value;
}

// generate_new_UV2_layout yields false because its channel is laid out on the finished mesh and
// nothing is carried over from the sources.
bool MeshCombiner::doUV2() const {
  const KX2_LightmapOptions o = lightmapOption();
  return o == KX2_LightmapOptions::preserve_current_lightmapping ||
         o == KX2_LightmapOptions::copy_UV2_unchanged ||
         o == KX2_LightmapOptions::copy_UV2_unchanged_to_separate_rects;
}

bool MeshCombiner::_CreateTemporaryTextrueBakeResult(const SceneObjectList& gos) {
  // This flag is what lets MeshCombinerSingle::ClearBuffers drop the result later, while one
  // supplied by the caller is kept.
  usingTemporaryTextureBakeResult = true;
  _textureBakeResults = TextureBakeResults::CreateForMaterialsOnRenderer(gos);
  return true;
}

bool MeshCombiner::AddDeleteSceneObjects(const SceneObjectList* gos, const SceneObjectList* deleteGOs,
                                         bool disableRendererInSource) {
  std::vector<int> ids;
  if (deleteGOs) {
    // Filling with 0 up front keeps ids[i] in step with entry i: a list of id 7, a missing object
    // and id 9 becomes {7, 0, 9}.
    ids.resize(deleteGOs->size(), 0);
    for (std::size_t i = 0; i < deleteGOs->size(); ++i) {
      if ((*deleteGOs)[i])
        ids[i] = (*deleteGOs)[i]->GetInstanceID();
      else
        engine::Log::Error(fmt::format("The {}th object on the list of objects to delete is 'Null'", i));
    }
  }
  // No list stays distinct from an empty one. The ids live just for this call, so an override must
  // copy what it wants to keep.
  return AddDeleteSceneObjectsByID(gos, deleteGOs ? &ids : nullptr, disableRendererInSource);
}

bool MeshCombiner::_validateTextureBakeResults() const {
  const TextureBakeResults* tbr = _textureBakeResults.get();
  if (!tbr) {
    engine::Log::Error("Material Bake Results is null. Can't combine meshes.");
    return false;
  }
  // Either collection is enough to pass; the refusal needs both to be empty.
  if (tbr->materialsAndUVRects.empty() && tbr->materials.empty()) {
    engine::Log::Error(
        "Material Bake Results has no materials in material to sourceUVRect map. Try baking materials. Can't "
        "combine meshes.");
    return false;
  }
  if (tbr->doMultiMaterial) {
    if (tbr->resultMaterials.empty()) {
      engine::Log::Error(
          "Material Bake Results has no result materials. Try baking materials. Can't combine meshes.");
      return false;
    }
  } else if (!tbr->resultMaterial) {
    engine::Log::Error(
        "Material Bake Results has no result material. Try baking materials. Can't combine meshes.");
    return false;
  }
  return true;
}

void MeshCombiner::UpdateSkinnedMeshApproximateBoundsFromBonesStatic(const BoneList& bs,
                                                                     engine::SkinnedMeshRenderer& smr) {
  engine::Vector3 max, min;
  bool first = true;
  for (const auto& bone : bs) {
    if (!bone) continue;
    const engine::Vector3 p = bone->Position();
    // The first live bone seeds both corners, so no arbitrary starting point can stretch the box.
    if (first) {
      max = min = p;
      first = false;
      continue;
    }
    max = engine::Vector3::Max(max, p);
    min = engine::Vector3::Min(min, p);
  }
  // Bones at x = 2 and x = 6 give a centre of 4 and a size of 4 on that axis.
  const engine::Vector3 center = (max + min) * 0.5f;
  const engine::Vector3 size = max - min;
  // Both go through the matrix as directions (w = 0), as the fit has always done.
  const engine::Matrix4x4 m = smr.GetTransform()->WorldToLocalMatrix();
  smr.localBounds = engine::Bounds::FromCenterSize(m.MultiplyVector(center), m.MultiplyVector(size));
}

void MeshCombiner::UpdateSkinnedMeshApproximateBoundsFromBoundsStatic(
    const SceneObjectList& objectsInCombined, engine::SkinnedMeshRenderer& smr) {
  if (objectsInCombined.empty()) return;
  engine::Bounds b;
  if (!KexforgeUtility::GetBounds(objectsInCombined[0].Get(), b)) {
    engine::Log::Error("Could not get bounds. Not updating skinned mesh bounds");
    return;
  }
  // The renderer is written after the loop, so a failure at any object leaves its earlier bounds
  // untouched.
  for (std::size_t i = 1; i < objectsInCombined.size(); ++i) {
    engine::Bounds bb;
    if (!KexforgeUtility::GetBounds(objectsInCombined[i].Get(), bb)) {
      engine::Log::Error("Could not get bounds. Not updating skinned mesh bounds");
      return;
    }
    b.Encapsulate(bb);
  }
  smr.localBounds = b;
}

}  // namespace Quillmore::Vorn::Core
