/*
 * Turns the materials of a list of objects into atlases and publishes the outcome.
 * CreateAtlasesCoroutine checks the setup, has one combiner fill
 * OnCombinedTexturesCoroutineAtlasesAndRects slot by slot, then copies settings and rectangles
 * into the shared bake result and passes that to the registered front objects. The success
 * callback waits for a second step. CreateAtlases drives both steps at once and returns a pointer
 * into the same member.
 */
#include "baking/front/texture_baker.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "baking/kexforge_utility.h"
#include "baking/kx_version.h"
#include "baking/texture/texture_combiner.h"
#include "engine/log/error.h"
#include "engine/log/log.h"

namespace Quillmore::Vorn {

using engine::Log;
using MaterialSet = std::vector<std::shared_ptr<engine::Material>>;

namespace {

bool Contains(const MaterialSet& s, const std::shared_ptr<engine::Material>& m) {
  // Materials match by shared_ptr identity, so two separate materials with equal settings count as
  // different.
  return std::find(s.begin(), s.end(), m) != s.end();
}

// a holds every member of b, and a has more.
bool ProperSuperset(const MaterialSet& a, const MaterialSet& b) {
  // Comparing sizes is valid only because both lists are built without duplicates; a repeated
  // entry would make a list look larger than the set it stands for.
  return a.size() > b.size() &&
         std::all_of(b.begin(), b.end(), [&](const auto& m) { return Contains(a, m); });
}

void RemoveAll(MaterialSet& from, const MaterialSet& what) {
  std::erase_if(from, [&](const auto& m) { return Contains(what, m); });
}

}  // namespace

Core::SceneObjectList* TextureBaker::GetObjectsToCombine() {
  if (!objsToMesh) objsToMesh.emplace();
  return &*objsToMesh;
}

std::string TextureBaker::PrintSet(const MaterialSet& s) {
  std::string out;
  for (const auto& m : s) out += Core::ObjectText(m.get()) + ",";
  return out;
}

bool TextureBaker::_ValidateResultMaterials() {
  MaterialSet onObjects;
  for (const auto& go : *GetObjectsToCombine()) {
    if (!go) continue;
    for (const auto& m : Core::KexforgeUtility::GetGOMaterials(go.Get()))
      if (m && !Contains(onObjects, m)) onObjects.push_back(m);
  }
  MaterialSet inMapping;
  for (const MultiMaterial& mm : resultMaterials) {
    if (!mm.combinedMaterial) {
      Log::Error("Combined Material is null please create and assign a result material.");
      return false;
    }
    for (const auto& m : mm.sourceMaterials) {
      if (!m) {
        Log::Error("There are null entries in the list of Source Materials");
        return false;
      }
      // inMapping gathers across all entries, so a material used by two different result materials
      // is caught as well as one listed twice in the same entry.
      if (Contains(inMapping, m)) {
        Log::Error(
            "A Material " + Core::ObjectText(m.get()) +
            " appears more than once in the list of source materials in the source material to combined "
            "mapping. Each source material must be unique.");
        return false;
      }
      inMapping.push_back(m);
    }
  }
  if (ProperSuperset(inMapping, onObjects)) RemoveAll(inMapping, onObjects);
  // Objects using wood and stone with a mapping of wood alone stop here, and the error names
  // stone. Equal sets pass, since neither is larger.
  if (ProperSuperset(onObjects, inMapping)) {
    RemoveAll(onObjects, inMapping);
    Log::Error("There are materials on the objects to combine that are not in the mapping: " +
               PrintSet(onObjects));
    return false;
  }
  // Each side has members the other lacks: the bake goes on, but the objects' unmapped materials reach no
  // atlas.
  MaterialSet missing = onObjects;
  RemoveAll(missing, inMapping);
  if (!missing.empty())
    Log::Warning(
        "These materials on the objects to combine are in no mapping and will be missing from every atlas: " +
        PrintSet(missing));
  return true;
}

void TextureBaker::unpackMat2RectMap(TextureBakeResults& tbr) const {
  // Built aside and moved in at the end, so both lists in tbr are replaced, or emptied when there
  // is no bake. They run parallel: index i in one belongs to index i in the other, and a material
  // repeats if several lines use it.
  std::vector<MaterialAndUVRect> lines;
  MaterialSet materials;
  if (OnCombinedTexturesCoroutineAtlasesAndRects)
    for (const AtlasesAndRects& entry : *OnCombinedTexturesCoroutineAtlasesAndRects)
      for (const MaterialAndUVRect& line : entry.mat2rect_map) {
        lines.push_back(line);
        materials.push_back(line.material);
      }
  tbr.materialsAndUVRects = std::move(lines);
  tbr.materials = std::move(materials);
}

engine::StepRoutine TextureBaker::CreateAtlasesCoroutine(CreateAtlasesCoroutineResult* result) {
  // Success is only ever lowered here, so a caller reusing a result must set it back to true. The
  // pointer is kept by the routine and must outlive it.
  const auto fail = [result] {
    if (result) result->success = false;
  };
  // Cleared before validation, so a rejected setup does not leave the previous bake's atlases
  // behind.
  OnCombinedTexturesCoroutineAtlasesAndRects.reset();
  if (!DoCombinedValidate(this, Core::KX_ObjsToCombineTypes::dontCare, Core::KXValidationLevel::quick)) {
    fail();
    co_return;
  }
  if (doMultiMaterial()) {
    if (!_ValidateResultMaterials()) {
      fail();
      co_return;
    }
  } else if (!resultMaterial()) {
    Log::Error("Combined Material is null please create and assign a result material.");
    fail();
    co_return;
  }
  Core::SceneObjectList& objects = *GetObjectsToCombine();
  for (const auto& go : objects) {
    const MaterialSet materials = Core::KexforgeUtility::GetGOMaterials(go.Get());
    // _ValidateResultMaterials passes over null materials, so this check is what stops them, in
    // both modes.
    if (std::any_of(materials.begin(), materials.end(), [](const auto& m) { return !m; })) {
      Log::Error("Game object " + Core::ObjectText(go.Get()) + " has a null material. Can't build atlases");
      fail();
      co_return;
    }
  }
  Core::TextureCombiner combiner;
  combiner.LOG_LEVEL = LOG_LEVEL;
  combiner.atlasPadding(atlasPadding());
  combiner.maxAtlasSize(maxAtlasSize());
  combiner.customShaderPropNames(customShaderProperties());
  combiner.fixOutOfBoundsUVs(fixOutOfBoundsUVs());
  combiner.maxTilingBakeSize(maxTilingBakeSize());
  combiner.downSample = downSampler();
  const std::size_t n = doMultiMaterial() ? resultMaterials.size() : 1;
  // All slots exist before the loop; slot i belongs to result material i, or slot 0 to the single
  // one.
  OnCombinedTexturesCoroutineAtlasesAndRects.emplace(n);
  for (std::size_t i = 0; i < n; ++i) {
    engine::Material* material =
        doMultiMaterial() ? resultMaterials[i].combinedMaterial.get() : resultMaterial().get();
    const MaterialSet* filter = doMultiMaterial() ? &resultMaterials[i].sourceMaterials : nullptr;
    Core::CombineTexturesIntoAtlasesResult combined;
    combiner.CombineTexturesIntoAtlases((*OnCombinedTexturesCoroutineAtlasesAndRects)[i], material, &objects,
                                        filter, combined);
    // Slots filled by earlier rounds stay in the member after this stop, so its having a value
    // does not prove success.
    if (!combined.success) {
      fail();
      co_return;
    }
  }
  // Written only once every round has succeeded, so a failed bake leaves the bake result's earlier
  // content alone. The dereference relies on DoCombinedValidate having required a bake result.
  TextureBakeResults& tbr = *textureBakeResults();
  tbr.doMultiMaterial = doMultiMaterial();
  tbr.resultMaterial = resultMaterial();
  tbr.resultMaterials = resultMaterials;
  tbr.fixOutOfBoundsUVs = combiner.fixOutOfBoundsUVs();
  unpackMat2RectMap(tbr);
  // Looping over a copy keeps the iteration valid even if a virtual setter called below changes
  // bakerCommons.
  const std::vector<engine::Handle<KexforgeCommon>> commons = bakerCommons;
  for (const auto& common : commons) {
    if (!common) continue;
    common->textureBakeResults(textureBakeResults());
    // With useObjsToMeshFromTexBaker on, its default, this link makes the front object combine
    // this baker's objects.
    common->TexBaker = this;
  }
  // Everything is published by now; a caller that never resumes the routine misses only the
  // callback.
  co_yield nullptr;
  if (onBuiltAtlasesSuccess) onBuiltAtlasesSuccess(*this);
}

const std::vector<AtlasesAndRects>* TextureBaker::CreateAtlases() {
  CreateAtlasesCoroutineResult result;
  try {
    engine::StepRoutine routine = CreateAtlasesCoroutine(&result);
    // Both steps run inside the try, so an exception coming out of onBuiltAtlasesSuccess also
    // gives null, although the bake result is already written.
    Core::TextureCombiner::RunCorutineWithoutPause(routine, 0);
  } catch (const std::exception& e) {
    Log::Error(e.what());
    return nullptr;
  }
  result.isFinished = true;
  if (!result.success || !textureBakeResults() || !OnCombinedTexturesCoroutineAtlasesAndRects) return nullptr;
  // Points into this baker; the next bake's reset invalidates it.
  return &*OnCombinedTexturesCoroutineAtlasesAndRects;
}

}  // namespace Quillmore::Vorn
