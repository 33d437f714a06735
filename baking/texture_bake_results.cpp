/*
 * Builds and queries the table that sends source materials to atlas rectangles. A result is either
 * made as a substitute from scene objects or completed from the older parallel lists, and both
 * paths end in `materialsAndUVRects`, the list the lookups work on. The mapper completes and
 * counts that list once, when constructed, and then answers one material and submesh at a time.
 * Without `fixOutOfBoundsUVs` an answer is the first line with the material; with it, the mesh's
 * analysed UV rectangle decides among the lines that carry the material.
 */
#include "baking/texture_bake_results.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "baking/kx_version.h"
#include "engine/log/error.h"
#include "engine/log/log.h"

namespace Quillmore::Vorn {

using engine::Log;
using engine::Rect;

namespace {

// The identity of the rectangle algebra: combining with it changes nothing, so a line filled with
// it stands for the whole texture, untiled.
const Rect kUnit(0.0f, 0.0f, 1.0f, 1.0f);

// The rectangle algebra of the tiled rule, in single precision: r read as the map u -> x + width * u.
Rect CombineTransforms(const Rect& r1, const Rect& r2) {
  // Substituting r1's map into r2's gives r2.x + r2.width * (r1.x + r1.width * u), hence this
  // order of operands; swapping them gives another offset. With r1 x 0.5, width 2 and r2 x 0.25,
  // width 3, the result has x 0.5 * 3 + 0.25 = 1.75 and width 6.
  return Rect(r1.x * r2.width + r2.x, r1.y * r2.height + r2.y, r1.width * r2.width, r1.height * r2.height);
}

// Moves r by whole units: x loses its integer part, and a value below minX gains ceil(minX); y likewise.
Rect Canonicalize(Rect r, float minX, float minY) {
  // Floor rather than truncation, so negative offsets also land in the first tile: -0.25 becomes
  // 0.75. Whole-unit moves keep the sampled texels the same on a repeating texture.
  r.x -= std::floor(r.x);
  if (r.x < minX) r.x += std::ceil(minX);
  r.y -= std::floor(r.y);
  if (r.y < minY) r.y += std::ceil(minY);
  return r;
}

// The small rectangle lies within big widened by 0.01 below and left and 0.02 above and right.
bool RectContains(const Rect& big, const Rect& s) {
  // The slack keeps rounding error from refusing a rectangle that matches the big one. For the
  // unit rectangle, x may start at -0.01 and the right edge may reach 1.02. Testing two edges per
  // axis is enough as long as sizes are not negative.
  const float low = 0.01f, high = 0.02f;
  return big.x - low <= s.x && s.x + s.width <= big.x + big.width + high && big.y - low <= s.y &&
         s.y + s.height <= big.y + big.height + high;
}

std::string Text(const Rect& r) {
  return fmt::format("(x:{:.5f}, y:{:.5f}, width:{:.5f}, height:{:.5f})", r.x, r.y, r.width, r.height);
}

std::string MaterialName(const engine::Material* m) {
  return m ? m->Name() : "null";
}

}  // namespace

std::shared_ptr<TextureBakeResults> TextureBakeResults::CreateForMaterialsOnRenderer(
    const Core::SceneObjectList& gos) {
  std::vector<std::shared_ptr<engine::Material>> distinct;
  for (std::size_t i = 0; i < gos.size(); ++i) {
    engine::SceneObject* go = gos[i].Get();
    if (!go) {
      Log::Error(fmt::format("Game object {} in list of objects to add was null", i));
      return nullptr;
    }
    // An object with a renderer and a mesh but no materials has an empty list, not none.
    const std::vector<std::shared_ptr<engine::Material>> mats = Core::KexforgeUtility::GetGOMaterials(go);
    if (mats.empty() && (!Core::KexforgeUtility::GetRenderer(go) || !Core::KexforgeUtility::GetMesh(go))) {
      Log::Error(fmt::format("Game object {} in list of objects to add no renderer", i));
      return nullptr;
    }
    // Materials are told apart by pointer and kept in the order first met. A null slot is kept
    // here too, as one distinct value.
    for (const auto& m : mats)
      if (std::find(distinct.begin(), distinct.end(), m) == distinct.end()) distinct.push_back(m);
  }
  auto tbr = std::make_shared<TextureBakeResults>();
  std::vector<MaterialAndUVRect> entries;
  for (const auto& m : distinct) {
    // Null slots get no line, yet they still count in `distinct.size()` below: one real material
    // plus a null slot takes the multi-material branch with a single result submesh.
    if (!m) continue;
    MaterialAndUVRect entry(m, kUnit, kUnit, kUnit, kUnit, "");
    if (std::none_of(entries.begin(), entries.end(), [&](const MaterialAndUVRect& e) { return e.Equals(entry); }))
      entries.push_back(std::move(entry));
  }
  // With no material but none there is no first entry to take the result material from.
  if (entries.empty()) {
    Log::Error("The objects to combine have no materials, so no result material can be chosen");
    return nullptr;
  }
  if (distinct.size() >= 2) {
    tbr->doMultiMaterial = true;
    // Each result submesh takes one source material as its own result material, so no textures are
    // merged. `materials` and `prefabUVRects` grow together because they are parallel by index.
    for (const MaterialAndUVRect& e : entries) {
      tbr->materials.push_back(e.material);
      tbr->prefabUVRects.push_back(kUnit);
      tbr->resultMaterials.push_back(MultiMaterial{e.material, {e.material}});
    }
  } else {
    tbr->doMultiMaterial = false;
    tbr->prefabUVRects = {kUnit};
    tbr->materials = {entries[0].material};
    tbr->resultMaterial = entries[0].material;
    tbr->resultMaterials = {MultiMaterial{entries[0].material, {entries[0].material}}};
  }
  tbr->materialsAndUVRects = std::move(entries);
  // Selects the plain lookup in the mapper, so no UV analysis is made for a substitute; UVs
  // outside 0..1 go on repeating over the whole texture.
  tbr->fixOutOfBoundsUVs = false;
  return tbr;
}

bool TextureBakeResults::CompleteFromOlderLayout() {
  // Makes repeated calls cheap and keeps existing lines from being overwritten by the older lists.
  if (!materialsAndUVRects.empty()) return true;
  // Rectangles are read by index: a stored result with fewer of them than materials cannot be completed.
  if (prefabUVRects.size() < materials.size()) {
    Log::Error(fmt::format("The 'Material Bake Result' has {} materials but only {} atlas rectangles. Please "
                           "re-bake using the KX3_TextureBaker.",
                           materials.size(), prefabUVRects.size()));
    return false;
  }
  // Two materials with three rectangles give two lines, and the surplus rectangle is ignored. With
  // no materials the list stays empty and the call still succeeds.
  std::vector<MaterialAndUVRect> lines;
  for (std::size_t i = 0; i < materials.size(); ++i)
    lines.emplace_back(materials[i], prefabUVRects[i], kUnit, kUnit, kUnit, "");
  materialsAndUVRects = std::move(lines);
  return true;
}

bool TextureBakeResults::ContainsMaterial(const engine::Material* m) {
  // The outcome is not checked: after a failed completion the list is still empty, so the answer
  // is false. Materials match by pointer, not by name.
  CompleteFromOlderLayout();
  return std::any_of(materialsAndUVRects.begin(), materialsAndUVRects.end(),
                     [m](const MaterialAndUVRect& e) { return e.material.get() == m; });
}

// Being const, it does not complete an older result, which therefore yields just the two headings
// until another call has completed it. Shaders are listed once each, while a material with several
// lines is repeated.
std::string TextureBakeResults::GetDescription() const {
  std::string out = "Shaders:\n";
  std::vector<const engine::Shader*> shaders;
  for (const MaterialAndUVRect& e : materialsAndUVRects) {
    if (!e.material) continue;
    const engine::Shader* s = e.material->GetShader();
    if (std::find(shaders.begin(), shaders.end(), s) != shaders.end()) continue;
    shaders.push_back(s);
    out += "  " + (s ? s->Name() : std::string("null")) + "\n";
  }
  out += "Materials:\n";
  for (const MaterialAndUVRect& e : materialsAndUVRects)
    if (e.material) out += "  " + e.material->Name() + "\n";
  return out;
}

// Keeps a reference, so the results must outlive the mapper. The counts are indexed like the lines
// and taken just once; do not add or reorder lines while a mapper is in use.
TextureBakeResults::Material2AtlasRectangleMapper::Material2AtlasRectangleMapper(TextureBakeResults& res)
    : tbr(res) {
  tbr.CompleteFromOlderLayout();
  const std::vector<MaterialAndUVRect>& lines = tbr.materialsAndUVRects;
  numTimesMatAppearsInAtlas_.assign(lines.size(), 0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // This line was already counted from an earlier one. Counting it again would see only the
    // lines after it: for materials A, B, A the counts are 2, 1, 2, and without this skip the last
    // would be overwritten with 1.
    if (numTimesMatAppearsInAtlas_[i] > 1) continue;
    int count = 1;
    std::vector<std::size_t> same;
    for (std::size_t j = i + 1; j < lines.size(); ++j)
      if (lines[j].material == lines[i].material) {
        ++count;
        same.push_back(j);
      }
    numTimesMatAppearsInAtlas_[i] = count;
    if (count > 1)
      for (std::size_t j : same) numTimesMatAppearsInAtlas_[j] = count;
  }
}

bool TextureBakeResults::Material2AtlasRectangleMapper::TryMapMaterialToUVRect(
    const engine::Material* mat, const engine::Mesh& m, int submeshIdx,
    Core::MeshCombinerSingle::MeshChannelsCache& meshChannelCache, MeshAnalysisCache& meshAnalysisCache,
    Rect& rectInAtlas, Rect& encapsulatingRect, Rect& sourceMaterialTilingOut, std::string& errorMsg,
    Core::KXLogLevel logLevel) {
  // Clears the outputs on every refusal, so a caller reusing its variables does not see rectangles
  // from an earlier call.
  const auto fail = [&](std::string why) {
    rectInAtlas = encapsulatingRect = sourceMaterialTilingOut = Rect();
    errorMsg = std::move(why);
    return false;
  };
  const std::vector<MaterialAndUVRect>& lines = tbr.materialsAndUVRects;
  // The constructor has already tried to complete the lines, so this state means that completion
  // failed, for instance with too few rectangles.
  if (lines.empty() && !tbr.materials.empty())
    return fail(
        "The 'Material Bake Result' needs to be re-baked to be compatible with this version of Kexforge. Please "
        "re-bake using the KX3_TextureBaker.");
  // Must come before the search: a null material could otherwise match a line without one, and the
  // failure message below reads the name.
  if (!mat)
    return fail(fmt::format("Mesh {} Had no material on submesh {} cannot map to a material in the atlas", m.Name(),
                            submeshIdx));
  if (submeshIdx < 0 || submeshIdx >= m.SubMeshCount())
    return fail("Submesh index is greater than the number of submeshes");
  // The first line with the material. It is the answer under the plain rule and the starting point
  // of the tiled search, since no earlier line can match.
  std::size_t i = 0;
  while (i < lines.size() && lines[i].material.get() != mat) ++i;
  if (i == lines.size())
    return fail(fmt::format("Material {} could not be found in the Material Bake Result", mat->Name()));

  if (!tbr.fixOutOfBoundsUVs) {
    // A repeated material is reported but not refused; the first of its lines is used.
    if (numTimesMatAppearsInAtlas_[i] != 1)
      Log::Error(
          "There is a problem with this TextureBakeResults. FixOutOfBoundsUVs is false and a material appears "
          "more than once.");
    rectInAtlas = lines[i].atlasRect;
    encapsulatingRect = lines[i].samplingEncapsulatinRect;
    sourceMaterialTilingOut = lines[i].sourceMaterialTiling;
    return true;
  }

  // The first request for a mesh analyses all its submeshes, so requests for the others reuse the
  // entry. Entries are keyed by instance id and not refreshed here: after changing a mesh's UVs,
  // the caller must drop its entry.
  auto analysis = meshAnalysisCache.find(m.GetInstanceID());
  if (analysis == meshAnalysisCache.end()) {
    const std::vector<engine::Vector2>& uvs = meshChannelCache.GetUv0Raw(m);
    std::vector<Core::MeshAnalysisResult> results(static_cast<std::size_t>(m.SubMeshCount()));
    for (int s = 0; s < m.SubMeshCount(); ++s)
      Core::KexforgeUtility::hasOutOfBoundsUVs(uvs, m, results[static_cast<std::size_t>(s)], s);
    analysis = meshAnalysisCache.emplace(m.GetInstanceID(), std::move(results)).first;
  }
  const bool trace = logLevel >= Core::KXLogLevel::trace;
  if (trace)
    Log::Warning(fmt::format("Trying to find a rectangle in atlas capable of holding tiled sampling rect for mesh {} "
                             "using material {}",
                             Core::ObjectText(&m), MaterialName(mat)));
  // An analysis made for a mesh whose submesh count changed since cannot name this submesh.
  if (static_cast<std::size_t>(submeshIdx) >= analysis->second.size())
    return fail("Submesh index is greater than the number of submeshes");
  const Rect uvR = analysis->second[static_cast<std::size_t>(submeshIdx)].uvRect;
  // Takes the first line that fits in list order, not the tightest, so the order of the lines can
  // affect the result.
  for (std::size_t j = i; j < lines.size(); ++j) {
    if (lines[j].material.get() != mat) continue;
    const Rect matR = lines[j].sourceMaterialTiling;
    const Rect enc = Canonicalize(lines[j].samplingEncapsulatinRect, 0.0f, 0.0f);
    // UV rectangle first, then this line's material tiling, giving the area of the texture the
    // submesh samples. It is computed per line because lines of one material can differ in tiling.
    Rect potential = CombineTransforms(uvR, matR);
    if (trace)
      Log::Info("uvR=" + Text(uvR) + " matR=" + Text(matR) + "Potential Rect " + Text(potential) +
                " encapsulating=" + Text(enc));
    // Brings the sampled area into the same tile as `enc`, whose corner is already in the first
    // tile. With `enc` at x 0.5, width 1.5 and a potential at x 2.25, width 0.5, x becomes 0.25,
    // then 1.25 because 0.25 is below 0.5. The span 1.25 to 1.75 fits within 0.5 to 2; left at
    // 0.25 it would be refused.
    potential = Canonicalize(potential, enc.x, enc.y);
    if (trace) Log::Info("Potential Rect Cannonical " + Text(potential) + " encapsulating=" + Text(enc));
    if (RectContains(enc, potential)) {
      if (trace)
        Log::Info(fmt::format("Found rect in atlas capable of containing tiled sampling rect for mesh {} at idx={}",
                              Core::ObjectText(&m), j));
      // The outputs are the line's stored values; the shifted copy `enc` serves only the
      // containment test.
      rectInAtlas = lines[j].atlasRect;
      encapsulatingRect = lines[j].samplingEncapsulatinRect;
      sourceMaterialTilingOut = lines[j].sourceMaterialTiling;
      return true;
    }
  }
  return fail(fmt::format(
      "Could not find a tiled rectangle in the atlas capable of containing the uv and material tiling on mesh {}",
      m.Name()));
}

}  // namespace Quillmore::Vorn
