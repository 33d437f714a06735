#pragma once
// The records both texture combiners collect a bake into: one texture of one material
// (BasicMaterialTexture), one source material inside a set (MatAndTransformToMerged), one distinct set of
// textures that becomes one rectangle of every atlas (BasicTexSet). The byte-buffer combiner's textures are
// TextureData buffers, the engine-texture combiner's engine 2D textures; each combiner names its own
// records after these templates.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baking/atlas/d_rect.h"
#include "baking/texture/uv_transform_utility.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/math/vector.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace Quillmore::Vorn::Core {

// One decoded image or scratch buffer of the byte-buffer combiner: rows from the image's bottom row up,
// 3 bytes per pixel in the order blue, green, red (4 for a scratch buffer made for the RGBA format).
struct TextureData {
  std::vector<std::uint8_t> data;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t size = 0;  // the byte count the buffer was made for
};

// Whether a set's texture slot holds a texture. A destroyed engine texture, or one whose destruction is
// due at the end of the frame, counts as none.
inline bool HasTexture(const std::shared_ptr<TextureData>& t) {
  return t != nullptr;
}
inline bool HasTexture(const std::shared_ptr<engine::Texture2D>& t) {
  return t && t->IsAlive() && !t->IsDestroyPending();
}
// The same texture object, or none on both sides.
template <typename Tex>
bool SameTexture(const std::shared_ptr<Tex>& a, const std::shared_ptr<Tex>& b) {
  const Tex* x = HasTexture(a) ? a.get() : nullptr;
  const Tex* y = HasTexture(b) ? b.get() : nullptr;
  return x == y;
}

inline const DRect kUnitRect(0.0, 0.0, 1.0, 1.0);

template <typename Tex>
struct BasicMaterialTexture {
  std::shared_ptr<Tex> t;
  // The part of the texture, in its UV space, that the set's meshes sample; zero until computed.
  DRect encapsulatingSamplingRect;
  // The material's tiling of this property: offset and scale.
  DRect matTilingRect;
  float texelDensity = 0.0f;

  BasicMaterialTexture() = default;
  explicit BasicMaterialTexture(std::shared_ptr<Tex> tx) : t(std::move(tx)) {}
  BasicMaterialTexture(std::shared_ptr<Tex> tx, engine::Vector2 o, engine::Vector2 s, float texelDens)
      : t(std::move(tx)), matTilingRect(o, s), texelDensity(texelDens) {}
};

struct MatAndTransformToMerged {
  std::shared_ptr<engine::Material> mat;
  DRect obUVRectIfTilingSame = kUnitRect;
  DRect samplingRectMatAndUVTiling;
  DRect materialTiling;
  std::string objName;

  MatAndTransformToMerged() = default;
  explicit MatAndTransformToMerged(std::shared_ptr<engine::Material> m) : mat(std::move(m)) {}

  // The same material object and equal UV rectangles.
  friend bool operator==(const MatAndTransformToMerged& a, const MatAndTransformToMerged& b) {
    return a.mat == b.mat && a.obUVRectIfTilingSame == b.obUVRectIfTilingSame;
  }
  std::size_t GetHashCode() const;
};

// 0 for equal sampling rectangles, -1 when x's encloses y's, else 1.
struct SamplingRectEnclosesComparer {
  int Compare(const MatAndTransformToMerged& x, const MatAndTransformToMerged& y) const;
};

struct CombineTexturesIntoAtlasesResult {
  bool success = true;
  bool isFinished = false;
};

template <typename Tex>
struct BasicTexSet {
  using MaterialTexture = BasicMaterialTexture<Tex>;

  std::vector<MaterialTexture> ts;  // one per texture property, in property order
  std::vector<MatAndTransformToMerged> mats;
  std::vector<engine::SceneObject*> gos;  // each once
  bool allTexturesUseSameMatTiling = false;
  engine::Vector2 obUVoffset{0.0f, 0.0f};
  engine::Vector2 obUVscale{1.0f, 1.0f};
  std::int32_t idealWidth = 0;
  std::int32_t idealHeight = 0;

  BasicTexSet(std::vector<MaterialTexture> tss, engine::Vector2 uvOffset, engine::Vector2 uvScale)
      : ts(std::move(tss)), obUVoffset(uvOffset), obUVscale(uvScale) {}

  DRect obUVrect() const { return DRect(obUVoffset, obUVscale); }

  bool HasAnyTexture() const {
    return std::any_of(ts.begin(), ts.end(), [](const MaterialTexture& m) { return HasTexture(m.t); });
  }

  // The same textures with equal tilings; with `fixOutOfBoundsUVs` also the same UV rectangle.
  bool IsEqual(const BasicTexSet& other, bool fixOutOfBoundsUVs) const {
    if (other.ts.size() != ts.size()) return false;
    for (std::size_t k = 0; k < ts.size(); ++k) {
      if (ts[k].matTilingRect != other.ts[k].matTilingRect) return false;
      if (!SameTexture(ts[k].t, other.ts[k].t)) return false;
    }
    return !fixOutOfBoundsUVs || (obUVoffset == other.obUVoffset && obUVscale == other.obUVscale);
  }

  // Every texture with data gets the rectangle its tiling samples; those without take the last one.
  void CalcInitialFullSamplingRects(bool fixOutOfBoundsUVs) {
    const DRect ob = fixOutOfBoundsUVs ? obUVrect() : kUnitRect;
    DRect last = kUnitRect;
    for (MaterialTexture& m : ts)
      if (HasTexture(m.t)) {
        m.encapsulatingSamplingRect = UVTransformUtility::CombineTransforms(ob, m.matTilingRect);
        last = m.encapsulatingSamplingRect;
      }
    for (MaterialTexture& m : ts)
      if (!HasTexture(m.t)) m.encapsulatingSamplingRect = last;
  }

  // Each material's sampling rectangle: its UV rectangle under the tiling the textures share (that of the
  // last texture with data). A set whose textures do not share one is an error, logged; the rectangles are
  // computed regardless.
  void CalcMatAndUVSamplingRectsIfAllMatTilingSame() {
    if (!allTexturesUseSameMatTiling)
      engine::Log::Error("All textures must use same material tiling to calc full sampling rects");
    DRect tiling = kUnitRect;
    for (const MaterialTexture& m : ts)
      if (HasTexture(m.t)) tiling = m.matTilingRect;
    for (MatAndTransformToMerged& m : mats) {
      m.materialTiling = tiling;
      m.samplingRectMatAndUVTiling = UVTransformUtility::CombineTransforms(m.obUVRectIfTilingSame, tiling);
    }
  }

  bool AllTexturesAreSameForMerge(const BasicTexSet& other) const {
    if (other.ts.size() != ts.size()) return false;
    if (!allTexturesUseSameMatTiling || !other.allTexturesUseSameMatTiling) return false;
    for (std::size_t k = 0; k < ts.size(); ++k)
      if (!SameTexture(ts[k].t, other.ts[k].t)) return false;
    return true;
  }

  // "[GAME_OBJS=a,b,MATS=m,n,]"
  std::string GetDescription() const {
    std::string s = "[GAME_OBJS=";
    for (const engine::SceneObject* go : gos) s += (go ? go->Name() : std::string("null")) + ",";
    s += "MATS=";
    for (const MatAndTransformToMerged& m : mats) s += (m.mat ? m.mat->Name() : std::string("null")) + ",";
    return s + "]";
  }
  std::string GetMatSubrectDescriptions() const {
    std::string s;
    for (const MatAndTransformToMerged& m : mats)
      s += "\n    " + (m.mat ? m.mat->Name() : std::string("null")) + "=" +
           m.samplingRectMatAndUVTiling.ToString() + ",";
    return s;
  }
};

}  // namespace Quillmore::Vorn::Core
