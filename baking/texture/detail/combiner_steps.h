#pragma once
// The steps both texture combiners share, written once over their texture type: the setting checks, the
// texture properties, merging overlapping sets, the ideal sizes, packing, the scaled copy with its padding
// frame, the result material's other properties and the results. The engine-texture combiner reports more
// as it goes (BakeSettings::fullReport).

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "baking/atlas/d_rect.h"
#include "baking/atlas/kx_texture_packer.h"
#include "baking/kexforge_utility.h"
#include "baking/kx_log.h"
#include "baking/kx_version.h"
#include "baking/texture/texture_bake_types.h"
#include "baking/texture/texture_sets.h"
#include "baking/texture/uv_transform_utility.h"
#include "engine/log/log.h"
#include "engine/math/rect.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/routine/step_routine.h"

namespace Quillmore::Vorn::Core::detail {

using engine::Log;

struct BakeSettings {
  KXLogLevel level = KXLogLevel::info;
  bool fix = false;
  int atlasPadding = 1;
  int maxAtlasSize = 1;
  int maxTilingBakeSize = 1024;
  int downSample = 1;
  bool fullReport = false;

  bool At(KXLogLevel l) const { return level >= l; }
};

// The standard texture properties (shared by both combiners) and the placeholder colour of each.
const ShaderTexturePropertyList& StandardTextureProperties();
engine::Color ColorIfNoTexture(const ShaderTextureProperty& p);
// Milliseconds with five decimals, for the timing lines.
std::string Milliseconds(double ms);
// A float rectangle in its text form with `decimals` decimals.
std::string RectText(const DRect& r, int decimals);

inline int TexWidth(const TextureData& t) {
  return t.width;
}
inline int TexHeight(const TextureData& t) {
  return t.height;
}
inline int TexWidth(const engine::Texture2D& t) {
  return t.Width();
}
inline int TexHeight(const engine::Texture2D& t) {
  return t.Height();
}
inline std::string TexText(const std::shared_ptr<TextureData>& t) {
  return t ? fmt::format("TextureData {}x{}", t->width, t->height) : "null";
}
inline std::string TexText(const std::shared_ptr<engine::Texture2D>& t) {
  return HasTexture(t) ? ObjectText(t.get()) : "null";
}

// Runs a step routine to its end within the call (the combiners' RunCorutineWithoutPause); `running` is
// their flag of a run at depth 0.
void RunRoutineToEnd(engine::StepRoutine& cor, int recursionDepth, bool& running);
// The summed triangle area of one submesh; 0 for a submesh the mesh does not have.
float SubmeshArea(const engine::Mesh& m, int submeshIdx);

// Step 1: the objects and settings. Each failing check logs its error; with `all` false the first failure
// ends the checking. False when any failed.
bool CheckSettings(bool hasObjects, const BakeSettings& s, int maxAtlasPadding, bool all);

// Step 2: the standard properties the result material has, then the custom ones it has. False, with the
// error, without a result material.
bool CollectPropertyNames(ShaderTexturePropertyList& out, const engine::Material* resultMaterial,
                          const ShaderTexturePropertyList& custom, const BakeSettings& s);

// Step 3: one texture set per distinct combination of textures and tilings (and UV rectangles, with
// `fix`), with the materials and objects that use it. `texturesOf(go, materials, j)` gives material j's
// textures, one per property, or none when the material cannot be baked (it has logged why).
template <typename Tex, typename TexturesOf>
bool CollectDistinctMatTexturesAndUsedObjects(
    const std::vector<engine::Handle<engine::SceneObject>>& objsToMesh,
    const std::vector<std::shared_ptr<engine::Material>>* filter, std::vector<BasicTexSet<Tex>>& sets,
    const BakeSettings& s, TexturesOf&& texturesOf) {
  std::unordered_map<int, std::vector<MeshAnalysisResult>> analyses;
  for (const engine::Handle<engine::SceneObject>& handle : objsToMesh) {
    engine::SceneObject* go = handle.Get();
    if (s.At(KXLogLevel::debug)) Log::Info("Collecting textures for object " + ObjectText(go));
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
      if (s.fix && s.At(KXLogLevel::trace) && !cached->second.empty()) {
        const MeshAnalysisResult& first = cached->second[0];
        Log::Info(fmt::format("Mesh Analysis for object {} numSubmesh={} HasOBUV={} UVrectSubmesh0={}",
                              ObjectText(go), cached->second.size(), BoolText(first.hasOutOfBoundsUVs),
                              RectText(DRect(first.uvRect), 2)));
      }
    }
    const std::vector<MeshAnalysisResult>& analysis = cached->second;
    for (std::size_t j = 0; j < mats.size(); ++j) {
      const std::shared_ptr<engine::Material>& mat = mats[j];
      if (filter && std::find(filter->begin(), filter->end(), mat) == filter->end()) continue;
      if (!mat) {
        Log::Error("Object " + go->Name() + " has a null material. Can't build atlases");
        return false;
      }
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
      std::optional<std::vector<BasicMaterialTexture<Tex>>> textures = texturesOf(go, mats, j);
      if (!textures) return false;
      const engine::Rect& uv = analysis[j].uvRect;
      BasicTexSet<Tex> candidate(std::move(*textures), uv.position(), uv.size());
      const MatAndTransformToMerged entry(mat);
      auto same = std::find_if(sets.begin(), sets.end(),
                               [&](const BasicTexSet<Tex>& set) { return set.IsEqual(candidate, s.fix); });
      BasicTexSet<Tex>& set = same != sets.end() ? *same : sets.emplace_back(std::move(candidate));
      if (std::find(set.mats.begin(), set.mats.end(), entry) == set.mats.end()) set.mats.push_back(entry);
      if (std::find(set.gos.begin(), set.gos.end(), go) == set.gos.end()) set.gos.push_back(go);
    }
  }
  if (s.At(KXLogLevel::debug))
    Log::Info(fmt::format("Step1_CollectDistinctTextures collected {} sets of textures fixOutOfBoundsUV={}",
                          sets.size(), BoolText(s.fix)));
  return true;
}

// Step 4: merges each set into the first later set that holds the same textures when their sampling
// rectangles overlap enough; computes every material's sampling rectangle. Returns the number of merges.
template <typename Tex>
int MergeOverlappingMaterialTexturesAndCalcMaterialSubrects(std::vector<BasicTexSet<Tex>>& sets,
                                                            const BakeSettings& s) {
  const bool report = s.fullReport;
  if (report && s.At(KXLogLevel::debug)) Log::Info("MergeOverlappingMaterialTexturesAndCalcMaterialSubrects");
  for (BasicTexSet<Tex>& set : sets) {
    set.allTexturesUseSameMatTiling = true;
    const DRect* first = nullptr;
    for (const auto& m : set.ts)
      if (HasTexture(m.t)) {
        if (!first)
          first = &m.matTilingRect;
        else if (m.matTilingRect != *first)
          set.allTexturesUseSameMatTiling = false;
      }
  }
  for (BasicTexSet<Tex>& set : sets) {
    const DRect ob = s.fix ? set.obUVrect() : kUnitRect;
    const std::string objName = set.gos.empty() || !set.gos[0] ? std::string() : set.gos[0]->Name();
    for (MatAndTransformToMerged& m : set.mats) {
      m.obUVRectIfTilingSame = ob;
      m.objName = objName;
    }
    set.CalcInitialFullSamplingRects(s.fix);
    if (set.allTexturesUseSameMatTiling)
      set.CalcMatAndUVSamplingRectsIfAllMatTilingSame();
    else if (report && s.At(KXLogLevel::info))
      Log::Info(
          "Textures in material(s) do not all use the same material tiling. This set of textures will not "
          "be considered for merge: " +
          set.GetDescription() + " ");
  }

  auto enclosing = [](const BasicTexSet<Tex>& set) {
    DRect r = set.mats.empty() ? DRect() : set.mats[0].samplingRectMatAndUVTiling;
    for (const MatAndTransformToMerged& m : set.mats)
      r = UVTransformUtility::GetEncapsulatingRect(r, m.samplingRectMatAndUVTiling);
    return r;
  };
  auto lines = [](const BasicTexSet<Tex>& set, const char* tag) {
    std::string text;
    const std::string full = set.ts.empty() ? std::string() : set.ts[0].encapsulatingSamplingRect.ToString();
    for (const MatAndTransformToMerged& m : set.mats)
      text += fmt::format("{} Mat {} matAndMeshUVRect {} fullSamplingRect {}\n", tag, ObjectText(m.mat.get()),
                          m.samplingRectMatAndUVTiling.ToString(), full);
    return text;
  };
  auto integrity = [](const BasicTexSet<Tex>& set) {
    std::string text;
    if (set.ts.empty()) return text;
    const DRect e = set.ts[0].encapsulatingSamplingRect;
    const DRect ec = UVTransformUtility::Canonicalize(e, 0.0, 0.0);
    for (const MatAndTransformToMerged& m : set.mats) {
      if (e.Encloses(m.samplingRectMatAndUVTiling)) continue;
      const DRect sr = UVTransformUtility::Canonicalize(m.samplingRectMatAndUVTiling, ec.x, ec.y);
      const DRect p = UVTransformUtility::Canonicalize(
          UVTransformUtility::CombineTransforms(m.obUVRectIfTilingSame, m.materialTiling), ec.x, ec.y);
      text += "mesh " + m.objName + "\n uv=" + m.obUVRectIfTilingSame.ToString() +
              "\n mat=" + RectText(m.materialTiling, 5) +
              "\n samplingRect=" + RectText(m.samplingRectMatAndUVTiling, 4) +
              "\n samplingRectCannonical=" + RectText(sr, 4) +
              "\n potentialRect (cannonicalized)=" + RectText(p, 4) + "\n encapsulatingRect " +
              RectText(e, 4) + "\n encapsulatingRectCannonical=" + RectText(ec, 4) + "\n\n";
      text += "Integrity check failed. " + m.objName +
              " Encapsulating rect cannonical failed to contain samplingRectMatAndUVTiling cannonical\n";
    }
    return text;
  };
  auto area = [](const DRect& r) { return r.width * r.height; };

  std::vector<bool> removed(sets.size(), false);
  int merges = 0;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    BasicTexSet<Tex>& a = sets[i];
    for (std::size_t j = i + 1; j < sets.size(); ++j) {
      BasicTexSet<Tex>& b = sets[j];
      if (!b.AllTexturesAreSameForMerge(a)) continue;
      bool merge = false;
      DRect r;
      if (a.HasAnyTexture()) {
        const DRect ra = enclosing(a), rb = enclosing(b);
        r = UVTransformUtility::GetEncapsulatingRect(ra, rb);
        merge = area(r) < area(ra) + area(rb);
      }
      if (!merge) {
        if (report && s.At(KXLogLevel::debug))
          Log::Info("Considered merging " + b.GetDescription() + " and " + a.GetDescription() +
                    " but there was not enough overlap. It is more efficient to bake these to separate "
                    "rectangles.");
        continue;
      }
      std::string entry;
      if (report && s.At(KXLogLevel::debug)) {
        entry = "About To Merge:\n   TextureSet1 " + b.GetDescription() + "\n   TextureSet2 " +
                a.GetDescription() + "\n";
        if (s.At(KXLogLevel::trace)) entry += lines(b, "tx1") + lines(a, "tx2");
      }
      for (engine::SceneObject* go : a.gos)
        if (std::find(b.gos.begin(), b.gos.end(), go) == b.gos.end()) b.gos.push_back(go);
      b.mats.insert(b.mats.end(), a.mats.begin(), a.mats.end());
      // The order of entries the comparer cannot tell apart is kept.
      const SamplingRectEnclosesComparer comparer;
      std::stable_sort(b.mats.begin(), b.mats.end(),
                       [&](const MatAndTransformToMerged& x, const MatAndTransformToMerged& y) {
                         return comparer.Compare(x, y) < 0;
                       });
      for (auto& m : b.ts) m.encapsulatingSamplingRect = r;
      if (report && s.At(KXLogLevel::trace))
        entry += "=== After Merge TextureSet " + b.GetDescription() + "\n" + lines(b, "tx1") + integrity(b);
      if (!entry.empty()) Log::Info(entry);
      removed[i] = true;
      ++merges;
      break;
    }
  }
  std::size_t keep = 0;
  for (std::size_t i = 0; i < sets.size(); ++i)
    if (!removed[i]) {
      if (keep != i) sets[keep] = std::move(sets[i]);
      ++keep;
    }
  sets.erase(sets.begin() + static_cast<std::ptrdiff_t>(keep), sets.end());
  if (report && s.At(KXLogLevel::info))
    Log::Info(
        fmt::format("MergeOverlappingMaterialTexturesAndCalcMaterialSubrects complete merged {}", merges));
  return merges;
}

// The size of one texture in the atlas.
template <typename Tex>
engine::Vector2 AdjustedSize(const BasicMaterialTexture<Tex>& source, engine::Vector2 obUVoffset,
                             engine::Vector2 obUVscale, const BakeSettings& s) {
  const Tex& t = *source.t;
  const bool plainUv =
      obUVoffset.x == 0.0f && obUVoffset.y == 0.0f && obUVscale.x == 1.0f && obUVscale.y == 1.0f;
  if (source.matTilingRect == kUnitRect && (!s.fix || plainUv))
    return {static_cast<float>(TexWidth(t)), static_cast<float>(TexHeight(t))};
  if (s.fullReport && s.At(KXLogLevel::debug))
    Log::Info("GetAdjustedForScaleAndOffset2Dimensions: " + TexText(source.t) + " " + obUVoffset.ToString() +
              " " + obUVscale.ToString());
  const float cap = static_cast<float>(s.maxTilingBakeSize);
  const float w =
      static_cast<float>(source.encapsulatingSamplingRect.width) * static_cast<float>(TexWidth(t));
  const float h =
      static_cast<float>(source.encapsulatingSamplingRect.height) * static_cast<float>(TexHeight(t));
  return {std::max(1.0f, std::min(w, cap)), std::max(1.0f, std::min(h, cap))};
}

// A size as an int, truncated; values past the int range (a tiling of 1e30) are bounded, not undefined.
inline int WholeInt(float v) {
  if (!(v > 0.0f)) return 0;
  return v >= 2147483520.0f ? std::numeric_limits<int>::max() : static_cast<int>(v);
}

// Step 5. `placeholder(property)` makes a set's stand-in for a property that other sets have a texture
// for. Fills allTexturesAreNullAndSameColor and returns the padding the atlas step uses.
template <typename Tex, typename Placeholder>
int CalculateIdealSizes(std::vector<BasicTexSet<Tex>>& sets, const ShaderTexturePropertyList& props,
                        std::vector<bool>& allTexturesAreNullAndSameColor, const BakeSettings& s,
                        Placeholder&& placeholder, const std::string& setTypeName) {
  allTexturesAreNullAndSameColor.assign(props.size(), true);
  for (std::size_t k = 0; k < props.size(); ++k) {
    for (const BasicTexSet<Tex>& set : sets)
      if (k < set.ts.size() && HasTexture(set.ts[k].t)) allTexturesAreNullAndSameColor[k] = false;
    if (s.At(KXLogLevel::trace))
      Log::Info(fmt::format("AllTexturesAreNullAndSameColor prop: {} val:{}", props[k]->name,
                            BoolText(allTexturesAreNullAndSameColor[k])));
  }
  int padding = s.atlasPadding;
  if (sets.size() == 1 && !s.fix) {
    if (s.At(KXLogLevel::info))
      Log::Info(
          "All objects use the same textures in this set of atlases. Original textures will be reused "
          "instead of "
          "creating atlases.");
    padding = 0;
  } else {
    for (std::size_t i = 0; i < sets.size(); ++i) {
      BasicTexSet<Tex>& set = sets[i];
      if (s.At(KXLogLevel::debug))
        Log::Info(fmt::format("Calculating ideal sizes for texSet TexSet {} of {}", i, sets.size()));
      int w = 1, h = 1;
      for (std::size_t k = 0; k < props.size() && k < set.ts.size(); ++k) {
        BasicMaterialTexture<Tex>& m = set.ts[k];
        if (s.fullReport && sets.size() > 1 && s.At(KXLogLevel::warn)) {
          const engine::Vector2 tiling = m.matTilingRect.size();
          if (tiling != engine::Vector2(1, 1))
            Log::Warning(
                "Texture " + TexText(m.t) + "is tiled by " + tiling.ToString() +
                " tiling will be baked into a texture with maxSize:" + std::to_string(s.maxTilingBakeSize));
          if (s.fix && set.obUVscale != engine::Vector2(1, 1))
            Log::Warning("Texture " + TexText(m.t) + "has out of bounds UVs that effectively tile by " +
                         set.obUVscale.ToString() + " tiling will be baked into a texture with maxSize:" +
                         std::to_string(s.maxTilingBakeSize));
        }
        if (!allTexturesAreNullAndSameColor[k] && !HasTexture(m.t)) {
          if (s.At(KXLogLevel::trace)) Log::Info("No source texture creating a 16x16 texture.");
          m.t = placeholder(*props[k]);
          m.encapsulatingSamplingRect = s.fix ? set.obUVrect() : kUnitRect;
        }
        if (!HasTexture(m.t)) continue;
        const engine::Vector2 size = AdjustedSize(m, set.obUVoffset, set.obUVscale, s);
        const long long area = static_cast<long long>(w) * h;
        if (area < static_cast<long long>(WholeInt(size.x * size.y))) {
          if (s.At(KXLogLevel::trace))
            Log::Info("    matTex " + TexText(m.t) + " " + size.ToString() + " has a bigger size than " +
                      std::to_string(w) + " " + std::to_string(h));
          w = WholeInt(size.x);
          h = WholeInt(size.y);
        }
      }
      if (s.fullReport) {
        if (w <= 5 * s.atlasPadding)
          Log::Warning(
              "Some of the textures have widths close to the size of the padding. It is not recommended to "
              "use "
              "_resizePowerOfTwoTextures with widths this small." +
              setTypeName);
        if (h <= 5 * s.atlasPadding)
          Log::Warning(
              "Some of the textures have heights close to the size of the padding. It is not recommended to "
              "use "
              "_resizePowerOfTwoTextures with heights this small." +
              setTypeName);
      }
      if ((w & (w - 1)) == 0) w -= 2 * padding;
      if ((h & (h - 1)) == 0) h -= 2 * padding;
      w = std::max(w, 1);
      h = std::max(h, 1);
      if (s.At(KXLogLevel::trace))
        Log::Info("    Ideal size is " + std::to_string(w) + " " + std::to_string(h));
      set.idealWidth = w;
      set.idealHeight = h;
    }
  }
  if (allTexturesAreNullAndSameColor.size() != props.size())
    Log::Error("allTexturesAreNullAndSameColor array must be the same length of texPropertyNames.");
  for (const BasicTexSet<Tex>& set : sets)
    if (set.ts.size() != props.size()) {
      Log::Error(
          "length of arrays in each element of distinctMaterialTextures must be texPropertyNames.Count");
      break;
    }
  return padding;
}

// The packer's placing of every set; empty, with the packer's error, when it finds none.
template <typename Tex>
std::vector<engine::Rect> PackSets(const std::vector<BasicTexSet<Tex>>& sets, int padding,
                                   const BakeSettings& s, int& atlasW, int& atlasH) {
  std::vector<engine::Vector2> sizes;
  sizes.reserve(sets.size());
  for (const BasicTexSet<Tex>& set : sets) {
    if (s.downSample < 2)
      sizes.emplace_back(static_cast<float>(set.idealWidth), static_cast<float>(set.idealHeight));
    else
      sizes.emplace_back(static_cast<float>(set.idealWidth / s.downSample - 1),
                         static_cast<float>(set.idealHeight / s.downSample - 1));
  }
  KXTexturePacker packer;
  packer.doPowerOfTwoTextures = true;
  atlasW = atlasH = 0;
  std::vector<engine::Rect> rects = packer.GetRects(sizes, s.maxAtlasSize, padding, atlasW, atlasH);
  if (s.At(KXLogLevel::debug))
    Log::Info(fmt::format("Generated atlas will be {}x{} (Max atlas size for platform: {})", atlasW, atlasH,
                          s.maxAtlasSize));
  if (rects.size() != sets.size() || atlasW < 1 || atlasH < 1) {
    Log::Error(fmt::format("No atlas could be packed for {} texture sets", sets.size()));
    return {};
  }
  return rects;
}

// A fraction of the atlas in pixels: rounded to the nearest, halves to the even one.
inline int ToPixels(float fraction, int size) {
  const float v = std::nearbyint(fraction * static_cast<float>(size));
  if (!(v > -2147483520.0f)) return std::numeric_limits<int>::min();
  if (!(v < 2147483520.0f)) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

struct TargetRect {
  int x = 0, y = 0, w = 0, h = 0;
};
inline TargetRect ToTarget(const engine::Rect& r, int atlasW, int atlasH) {
  return {ToPixels(r.x, atlasW), ToPixels(r.y, atlasH), ToPixels(r.width, atlasW),
          ToPixels(r.height, atlasH)};
}

// A source of the scaled copies: width x height pixels of `pixelBytes` bytes, with red, green and blue at
// bytes r, g and b of a pixel; rows from the bottom, or from the top with `rowsFromTop`.
struct CopySource {
  const std::uint8_t* bytes = nullptr;
  int width = 0, height = 0;
  int pixelBytes = 3, r = 2, g = 1, b = 0;  // the baking buffers' blue, green, red
  bool rowsFromTop = false;
};
struct Placement {
  CopySource src;
  TargetRect t;
};

// The scaled copies of `placed` into the RGB atlas of w x h pixels, nearest neighbour in 16.16 fixed point,
// each with its padding frame: every pixel of a rectangle grown by the padding takes the rectangle pixel
// nearest to it, when both lie in the atlas. Atlas rows are counted from the bottom and stored top row
// first when `rowsFromTop`; they are written band after band of rows in storage order, so that each band
// is written while it is in the cache. Where frames overlap, the later placement's bytes win, as if each
// were written whole in turn. With `grow` the atlas starts empty with its room reserved, and each band is
// added (zeros) just before it is written.
void CopyScaledAndPad(const std::vector<Placement>& placed, int padding, std::vector<std::uint8_t>& atlas,
                      int w, int h, bool rowsFromTop, bool grow);

// Step 7: the settings that go with some texture properties, each on its own.
void AdjustNonTextureProperties(engine::Material* resultMaterial, const ShaderTexturePropertyList& props,
                                const BakeSettings& s);

// Step 8: one line per material of each set, in set order, without repeats.
template <typename Tex>
bool StoreResults(Vorn::AtlasesAndRects& out, const std::vector<BasicTexSet<Tex>>& sets,
                  const std::vector<engine::Rect>& rects, const ShaderTexturePropertyList& props,
                  std::vector<std::shared_ptr<engine::Texture2D>> atlases) {
  if (rects.size() < sets.size()) {
    Log::Error(
        "The result material has none of the texture properties to bake, so there are no atlas rectangles");
    return false;
  }
  std::vector<Vorn::MaterialAndUVRect> lines;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const BasicTexSet<Tex>& set = sets[i];
    const engine::Rect encapsulating =
        set.ts.empty() ? engine::Rect() : set.ts[0].encapsulatingSamplingRect.GetRect();
    for (const MatAndTransformToMerged& m : set.mats) {
      Vorn::MaterialAndUVRect line(m.mat, rects[i], m.samplingRectMatAndUVTiling.GetRect(),
                                   m.materialTiling.GetRect(), encapsulating, m.objName);
      if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(std::move(line));
    }
  }
  out.atlases = std::move(atlases);
  out.texPropertyNames = ShaderTextureProperty::GetNames(props);
  out.mat2rect_map = std::move(lines);
  return true;
}

}  // namespace Quillmore::Vorn::Core::detail
