/*
 * Runs a bake from the settings check to the stored atlases: objects' materials are grouped into
 * texture sets, which are merged, sized and packed in that order. The list of sets travels through
 * the steps by reference and is changed on the way, while the property list fixes the index that
 * textures, null flags and atlases share. Padding and packed rectangles pass between steps through
 * members, so the steps can't be reordered. Scratch buffers gather in the combiner and are dropped
 * when the bake ends.
 */
#include "baking/texture/texture_combiner.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

#include "baking/kexforge_utility.h"
#include "baking/kx_version.h"
#include "baking/texture/detail/combiner_steps.h"
#include "engine/log/error.h"
#include "engine/log/log.h"

namespace Quillmore::Vorn::Core {
namespace {

using engine::Log;

// Copies the settings into the form the detail steps take. Several steps call it afresh during one
// bake, so a setting changed midway would reach just the later steps.
detail::BakeSettings SettingsOf(const TextureCombiner& c) {
  detail::BakeSettings s;
  s.level = c.LOG_LEVEL;
  s.fix = c.fixOutOfBoundsUVs();
  s.atlasPadding = c.atlasPadding();
  // Keeps the side within 1 to 8192: 0 becomes 1 and 10000 becomes 8192.
  s.maxAtlasSize = std::clamp(c.maxAtlasSize(), 1, TextureCombiner::kMaxAtlasSize);
  s.maxTilingBakeSize = c.maxTilingBakeSize();
  s.downSample = c.downSample;
  return s;
}

// Drops the scratch buffers on every way out of a bake, an error passed to the caller included.
struct ScratchGuard {
  TextureCombiner& combiner;
  ~ScratchGuard() { combiner._destroyTemporaryTextures(); }
};

// The part a placeholder byte takes from a colour channel: its integer part of c * 255.
std::uint8_t ChannelByte(float c) {
  const float v = c * 255.0f;
  // The clamp comes before the cast because converting an out-of-range float to a byte is
  // undefined. A channel of 0.5 gives 127.5 and so 127; 1.2 gives 306 and so 255.
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

}  // namespace

const ShaderTexturePropertyList& TextureCombiner::shaderTexPropertyNames =
    detail::StandardTextureProperties();
bool TextureCombiner::_RunCorutineWithoutPauseIsRunning = false;

void TextureCombiner::RunCorutineWithoutPause(engine::StepRoutine& cor, int recursionDepth) {
  // Nested calls leave the flag alone, so it stays true until the outermost routine ends.
  if (recursionDepth == 0) _RunCorutineWithoutPauseIsRunning = true;
  // Cleared however the routine ends, an error of its body included.
  struct Clear {
    int depth;
    ~Clear() {
      if (depth == 0) _RunCorutineWithoutPauseIsRunning = false;
    }
  } clear{recursionDepth};
  // Depths 0 to 20 run, and a routine nested at depth 21 is refused before its first step. Its
  // parent then carries on as if it had finished, since nothing is returned.
  if (recursionDepth > 20) {
    Log::Error("Recursion Depth Exceeded.");
    return;
  }
  // A nested routine is run out before the next MoveNext, so the parent resumes with its results
  // in place. When nothing nested was yielded, the loop steps on at once.
  while (cor.MoveNext())
    if (engine::StepRoutine* nested = cor.CurrentRoutine())
      RunCorutineWithoutPause(*nested, recursionDepth + 1);
}

engine::Vector2 TextureCombiner::GetAdjustedForScaleAndOffset2Dimensions(
    const KexforgeMaterialTexture& source, engine::Vector2 obUVoffset, engine::Vector2 obUVscale) const {
  // Without a texture both sides are 0, below the minimum of 1 that a present texture gets.
  if (!source.t) return {0.0f, 0.0f};
  return detail::AdjustedSize(source, obUVoffset, obUVscale, SettingsOf(*this));
}

engine::Color TextureCombiner::GetColorIfNoTexture(const ShaderTextureProperty& texProperty) {
  return detail::ColorIfNoTexture(texProperty);
}

float TextureCombiner::GetSubmeshArea(const engine::Mesh& m, int submeshIdx) const {
  if (submeshIdx < 0 || submeshIdx >= m.SubMeshCount()) return 0.0f;
  const std::vector<int>& tris = m.GetTriangles(submeshIdx);
  float area = 0.0f;
  // An index outside the vertex list yields a default vector instead of reading past the buffer.
  auto vertex = [&](int i) {
    return i >= 0 && static_cast<std::size_t>(i) < m.vertices.size() ? m.vertices[static_cast<std::size_t>(i)]
                                                                     : engine::Vector3();
  };
  // Testing i + 2 skips one or two leftover indices and also copes with an empty list, where
  // size() - 2 would wrap around.
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
    const engine::Vector3 a = vertex(tris[i]), b = vertex(tris[i + 1]), c = vertex(tris[i + 2]);
    // The cross product's length is the parallelogram's area, so half is the triangle's: edges
    // (2,0,0) and (0,3,0) give length 6 and area 3. The mesh's own coordinates are used, without
    // any object scale.
    area += engine::Vector3::Cross(b - a, c - a).Magnitude() / 2.0f;
  }
  return area;
}

void TextureCombiner::CombineTexturesIntoAtlases(Vorn::AtlasesAndRects& resultAtlasesAndRects,
                                                 engine::Material* resultMaterial,
                                                 const ObjectList* objsToMesh,
                                                 const MaterialList* allowedMaterialsFilter,
                                                 CombineTexturesIntoAtlasesResult& result) {
  // Success starts out true and stays so if a step throws, so callers must look at isFinished
  // before trusting it.
  result.success = true;
  result.isFinished = false;
  _temporaryTextures.clear();
  // Set up ahead of the first check so that early returns and thrown errors both pass through it.
  ScratchGuard guard{*this};
  const detail::BakeSettings s = SettingsOf(*this);

  // Covers a null or empty object list, which the later dereferences of objsToMesh depend on.
  if (!detail::CheckSettings(objsToMesh && !objsToMesh->empty(), s, kMaxAtlasPadding, false)) {
    result.success = false;
    result.isFinished = true;
    return;
  }
  ShaderTexturePropertyList props;
  // The order of props set here is the index order for each set's textures, for allNull and for
  // the atlases, so the list must not be changed afterwards.
  if (!detail::CollectPropertyNames(props, resultMaterial, _customShaderPropNames, s)) {
    result.success = false;
    result.isFinished = true;
    return;
  }
  if (s.At(KXLogLevel::debug))
    Log::Info(
        fmt::format("combineTexturesIntoAtlases texture properties in shader:{} objsToMesh:{} "
                    "_fixOutOfBoundsUVs:{}",
                    props.size(), objsToMesh->size(), BoolText(s.fix)));

  std::vector<KX_TexSet> sets;
  bool ok = collectDistinctMatTexturesAndUsedObjects(*objsToMesh, allowedMaterialsFilter, props, sets);
  if (ok) {
    // Merging comes first because it can lower the number of sets, and sizes and rectangles are
    // worked out for the sets that remain.
    detail::MergeOverlappingMaterialTexturesAndCalcMaterialSubrects(sets, s);
    std::vector<bool> allNull;
    // The padding is kept in a member because the build step reads it from there; allNull is
    // filled by the same call.
    __step2_CalculateIdealSizesForTexturesInAtlasAndPadding =
        calculateIdealSizesForTexturesInAtlas(sets, props, allNull);
    ok = buildAndSaveAtlasesAndStoreResults(resultAtlasesAndRects, resultMaterial, sets, props, allNull);
  }
  result.success = ok;
  result.isFinished = true;
}

int TextureCombiner::calculateIdealSizesForTexturesInAtlas(std::vector<KX_TexSet>& sets,
                                                           const ShaderTexturePropertyList& props,
                                                           std::vector<bool>& allNull) {
  return detail::CalculateIdealSizes(
      sets, props, allNull, SettingsOf(*this),
      [this](const ShaderTextureProperty& p) {
        // ARGB32 takes the three-bytes-a-pixel branch of the scratch buffers, so this one holds 16
        // * 16 * 3 = 768 bytes.
        std::shared_ptr<TextureData> t = _createTemporaryTexture(16, 16, engine::TextureFormat::ARGB32, true);
        const engine::Color c = GetColorIfNoTexture(p);
        // Bytes are laid out blue, green, red: r 0.5, g 0.5, b 1 becomes 255, 127, 127. The i % 3
        // fill stays in step with the pixels only while a pixel has three bytes.
        const std::uint8_t bgr[3] = {ChannelByte(c.b), ChannelByte(c.g), ChannelByte(c.r)};
        for (std::size_t i = 0; i < t->data.size(); ++i) t->data[i] = bgr[i % 3];
        return t;
      },
      "TextureCombiner.KX_TexSet");
}

bool TextureCombiner::collectDistinctMatTexturesAndUsedObjects(const ObjectList& objsToMesh,
                                                               const MaterialList* filter,
                                                               const ShaderTexturePropertyList& props,
                                                               std::vector<KX_TexSet>& sets) {
  // The part table is shared by all combiners, so it is filled just once, before any material is
  // loaded into it.
  if (!initPartTexReady) initPartTexs();
  const bool fix = _fixOutOfBoundsUVs;
  // Keyed by mesh instance id, so objects sharing a mesh have its UVs scanned once per bake.
  std::unordered_map<int, std::vector<MeshAnalysisResult>> analyses;
  for (const engine::Handle<engine::SceneObject>& handle : objsToMesh) {
    engine::SceneObject* go = handle.Get();
    if (LOG_LEVEL >= KXLogLevel::debug) Log::Info("Collecting textures for object " + ObjectText(go));
    // Any failure from here on ends the whole collection; the caller then skips merging and
    // packing, and the sets gathered so far go unused.
    if (!go) {
      Log::Error("The list of objects to mesh contained nulls.");
      return false;
    }
    const std::shared_ptr<engine::Mesh> mesh = KexforgeUtility::GetMesh(go);
    if (!mesh) {
      Log::Error("Object " + go->Name() + " in the list of objects to mesh has no mesh.");
      return false;
    }
    const std::vector<std::shared_ptr<engine::Material>> mats = KexforgeUtility::GetGOMaterials(go);
    if (mats.empty()) {
      Log::Error("Object " + go->Name() + " in the list of objects has no materials.");
      return false;
    }
    auto cached = analyses.find(mesh->GetInstanceID());
    if (cached == analyses.end()) {
      std::vector<MeshAnalysisResult> perSubmesh(static_cast<std::size_t>(mesh->SubMeshCount()));
      for (int i = 0; i < mesh->SubMeshCount(); ++i)
        KexforgeUtility::hasOutOfBoundsUVs(mesh.get(), perSubmesh[static_cast<std::size_t>(i)], i, 0);
      cached = analyses.emplace(mesh->GetInstanceID(), std::move(perSubmesh)).first;
      if (fix && LOG_LEVEL >= KXLogLevel::trace && !cached->second.empty()) {
        const MeshAnalysisResult& first = cached->second[0];
        Log::Info(fmt::format("Mesh Analysis for object {} numSubmesh={} HasOBUV={} UVrectSubmesh0={}",
                              ObjectText(go), cached->second.size(), BoolText(first.hasOutOfBoundsUVs),
                              detail::RectText(DRect(first.uvRect), 2)));
      }
    }
    const std::vector<MeshAnalysisResult>& analysis = cached->second;
    for (std::size_t j = 0; j < mats.size(); ++j) {
      const std::shared_ptr<engine::Material>& mat = mats[j];
      // The filter is applied before the null check: with a filter that lists no null, a null
      // material is skipped, while without a filter it fails the bake. Materials match by object,
      // not by name.
      if (filter && std::find(filter->begin(), filter->end(), mat) == filter->end()) continue;
      if (!mat) {
        Log::Error("Object " + go->Name() + " has a null material. Can't build atlases");
        return false;
      }
      // Mapping records compare materials by object identity, so an instanced copy would not match
      // the shared material.
      if (mat->Name().find("(Instance)") != std::string::npos) {
        Log::Error("The sharedMaterial on object " + go->Name() +
                   " has been instanced. This is most likely because a script accessed the material of the "
                   "renderer instead of its shared material. The material-to-UV-rectangle mapping will be "
                   "incorrect. Re-create the object from its template or assign it the right material asset "
                   "again.");
        return false;
      }
      // Material j goes with submesh j; the materials are cut to the submesh count, so this holds unless
      // the mesh changed under the bake.
      if (j >= analysis.size()) {
        Log::Error(fmt::format("Object {} has more materials than its mesh has submeshes ({}).", go->Name(),
                               analysis.size()));
        return false;
      }
      std::vector<std::shared_ptr<TextureData>> tds;
      if (!LoadTextureDataArray(props, *mat, tds)) {
        if (!props.empty()) Log::Error(fmt::format("Texture {} Load failed!", props[0]->name));
        return false;
      }
      std::vector<KexforgeMaterialTexture> textures;
      textures.reserve(props.size());
      for (std::size_t k = 0; k < props.size(); ++k) {
        const std::string& name = props[k]->name;
        // A property the material lacks still takes a slot, with no texture, offset 0 and scale 1,
        // so that textures[k] keeps matching props[k].
        if (mat->HasProperty(name))
          textures.emplace_back(k < tds.size() ? tds[k] : nullptr, mat->GetTextureOffset(name),
                                mat->GetTextureScale(name), 0.0f);
        else
          textures.emplace_back(nullptr, engine::Vector2(0, 0), engine::Vector2(1, 1), 0.0f);
      }
      const engine::Rect& uv = analysis[j].uvRect;
      KX_TexSet candidate(std::move(textures), uv.position(), uv.size());
      MatAndTransformToMerged entry(mat);
      // The search is linear and the first equal set wins, so the order of objects and materials
      // decides the order of the sets.
      auto same = std::find_if(sets.begin(), sets.end(),
                               [&](const KX_TexSet& set) { return set.IsEqual(candidate, fix); });
      // The candidate is moved only when no equal set exists. The reference lasts for this pass
      // alone, since a later emplace_back may reallocate the list.
      KX_TexSet& set = same != sets.end() ? *same : sets.emplace_back(std::move(candidate));
      // Both lists are kept free of duplicates: two objects whose shared material lands in the
      // same set add one material entry and two objects.
      if (std::find(set.mats.begin(), set.mats.end(), entry) == set.mats.end()) set.mats.push_back(entry);
      if (std::find(set.gos.begin(), set.gos.end(), go) == set.gos.end()) set.gos.push_back(go);
    }
  }
  if (LOG_LEVEL >= KXLogLevel::debug)
    Log::Info(fmt::format("Step1_CollectDistinctTextures collected {} sets of textures fixOutOfBoundsUV={}",
                          sets.size(), BoolText(fix)));
  return true;
}

bool TextureCombiner::buildAndSaveAtlasesAndStoreResults(Vorn::AtlasesAndRects& resultAtlasesAndRects,
                                                         engine::Material* resultMaterial,
                                                         std::vector<KX_TexSet>& sets,
                                                         const ShaderTexturePropertyList& props,
                                                         const std::vector<bool>& allNull) {
  // One empty slot per property; a slot left empty means that no atlas was made for it.
  std::vector<std::shared_ptr<engine::Texture2D>> atlases(props.size());
  // Rectangles of an earlier bake must go first, or they could upset the count check below.
  __createAtlasesKXTexturePacker.clear();
  createAtlasesKXTexturePacker(static_cast<int>(props.size()), sets, props, allNull, resultMaterial, atlases,
                               __step2_CalculateIdealSizesForTexturesInAtlasAndPadding);
  // Each set needs its own rectangle, so 3 sets with 2 rectangles fail here, before the other
  // material properties are adjusted or results stored. With no properties the count is not
  // enforced.
  if (__createAtlasesKXTexturePacker.size() != sets.size() && !props.empty()) return false;
  detail::AdjustNonTextureProperties(resultMaterial, props, SettingsOf(*this));
  const bool stored = detail::StoreResults(resultAtlasesAndRects, sets, __createAtlasesKXTexturePacker, props,
                                           std::move(atlases));
  // The guard in CombineTexturesIntoAtlases calls this again on the way out, so it has to cope
  // with a list that is already empty.
  _destroyTemporaryTextures();
  return stored;
}

}  // namespace Quillmore::Vorn::Core
