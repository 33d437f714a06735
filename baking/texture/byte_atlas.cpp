// The atlas step of TextureCombiner: byte buffers packed, scaled and framed into RGB atlases.
#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "baking/texture/detail/combiner_steps.h"
#include "baking/texture/texture_combiner.h"
#include "engine/log/error.h"
#include "engine/log/log.h"

namespace Quillmore::Vorn::Core {
namespace {

using engine::Log;

// A baking buffer as the source of the scaled copies.
detail::CopySource Source(const TextureData& src) {
  return {src.data.data(), src.width, src.height};
}

// A whole baking buffer (blue, green, red rows from the bottom) as a texture's red, green, blue rows from the
// top: the 1:1 copy of the atlas step, into a buffer the texture takes.
std::shared_ptr<engine::Texture2D> RgbTexture(const TextureData& src) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(src.width) * static_cast<std::size_t>(src.height) * 3);
  detail::CopyScaledAndPad({{Source(src), detail::TargetRect{0, 0, src.width, src.height}}}, 0, rgb,
                           src.width, src.height, true, true);
  auto texture = std::make_shared<engine::Texture2D>(src.width, src.height, engine::TextureFormat::RGB24,
                                                     false, std::move(rgb));
  texture->Apply();
  return texture;
}

// The source of the scaled copies when a set has no data: the 16 x 16 black scratch buffer.
const TextureData& Black() {
  static const TextureData black{std::vector<std::uint8_t>(16 * 16 * 3, 0), 16, 16, 16 * 16 * 3};
  return black;
}

bool Copyable(const TextureData& src) {
  return src.data.size() >= static_cast<std::size_t>(std::max(src.width, 0)) *
                                static_cast<std::size_t>(std::max(src.height, 0)) * 3;
}

}  // namespace

void TextureCombiner::createAtlasesKXTexturePacker(int numAtlases, std::vector<KX_TexSet>& sets,
                                                   const ShaderTexturePropertyList& props,
                                                   const std::vector<bool>& allNull,
                                                   engine::Material* resultMaterial,
                                                   std::vector<std::shared_ptr<engine::Texture2D>>& atlases,
                                                   int _padding) {
  if (numAtlases < 1) return;
  const bool debug = LOG_LEVEL >= KXLogLevel::debug;
  const std::size_t count = std::min({static_cast<std::size_t>(numAtlases), props.size(), atlases.size()});

  if (sets.size() == 1 && !_fixOutOfBoundsUVs) {
    if (debug) Log::Info("Only one image per atlas. Will re-use original texture");
    KX_TexSet& set = sets[0];
    const std::shared_ptr<TextureData> first = set.ts.empty() ? nullptr : set.ts[0].t;
    for (std::size_t k = 0; k < count; ++k) {
      const std::shared_ptr<TextureData>& src = k < set.ts.size() ? set.ts[k].t : nullptr;
      // The part files give data for the first two properties only; a third has nothing to reuse.
      if (!src || !first || src->width != first->width || src->height != first->height || src->width < 1 ||
          src->height < 1 || !Copyable(*src))
        throw engine::Error(fmt::format(
            "Texture property {} of the only texture set has no data of the size of the first one ({}), so "
            "it "
            "cannot be reused as an atlas",
            props[k]->name, first ? fmt::format("{}x{}", first->width, first->height) : std::string("none")));
      atlases[k] = RgbTexture(*src);
      if (resultMaterial) {
        const DRect& tiling = set.ts[k].matTilingRect;
        resultMaterial->SetTexture(props[k]->name, atlases[k]);
        resultMaterial->SetTextureScale(props[k]->name, tiling.size());
        resultMaterial->SetTextureOffset(props[k]->name, tiling.min());
      }
    }
    __createAtlasesKXTexturePacker = {engine::Rect(0, 0, 1, 1)};
    return;
  }

  detail::BakeSettings s;
  s.level = LOG_LEVEL;
  s.maxAtlasSize = std::clamp(_maxAtlasSize, 1, kMaxAtlasSize);
  s.downSample = downSample;
  int w = 0, h = 0;
  std::vector<engine::Rect> rects = detail::PackSets(sets, _padding, s, w, h);
  if (rects.empty()) return;
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
  // Which sets each atlas gets a copy of. When every atlas copies the same sets, each is written into a
  // buffer of its own that its texture then takes: the bytes no set writes are zero in every one of them,
  // as in one buffer shared in turn. Otherwise one buffer serves them all in turn, and each texture takes
  // a copy of it (the last the buffer itself).
  auto hasAtlas = [&](std::size_t k) { return !(k < allNull.size() && allNull[k]); };
  std::vector<std::vector<bool>> copied(count);
  std::size_t last = count;
  for (std::size_t k = 0; k < count; ++k) {
    if (!hasAtlas(k)) continue;
    last = k;
    for (std::size_t i = 0; i < sets.size(); ++i) {
      const detail::TargetRect t = detail::ToTarget(rects[i], w, h);
      const KexforgeMaterialTexture& source = sets[i].ts[k];
      const TextureData& src = source.t ? *source.t : Black();
      copied[k].push_back(t.w > 0 && t.h > 0 && src.width > 0 && src.height > 0 && Copyable(src));
    }
  }
  bool ownBuffers = true;
  for (std::size_t k = 0; k < count; ++k)
    if (hasAtlas(k) && copied[k] != copied[last]) ownBuffers = false;
  // The buffers keep their rows top row first, as the textures do, so that a texture takes one whole.
  std::vector<std::uint8_t> atlas;
  if (!ownBuffers) atlas.assign(bytes, 0);
  for (std::size_t k = 0; k < count; ++k) {
    const std::string& name = props[k]->name;
    if (!hasAtlas(k)) {
      if (debug)
        Log::Info("=== Not creating atlas for " + name +
                  " because textures are null and default value parameters are the same.");
    } else {
      if (debug) Log::Info("=== Creating atlas for " + name);
      std::vector<detail::Placement> placed;
      for (std::size_t i = 0; i < sets.size(); ++i) {
        const KexforgeMaterialTexture& source = sets[i].ts[k];
        if (LOG_LEVEL >= KXLogLevel::trace)
          Log::Info(fmt::format("Adding texture {} to atlas {}",
                                source.t ? detail::TexText(source.t) : "null", name));
        const detail::TargetRect t = detail::ToTarget(rects[i], w, h);
        if (t.w <= 0 || t.h <= 0) {
          // Nothing to scale into: the step would divide by the empty side.
          Log::Error("Image in atlas has no height or width");
          continue;
        }
        if (const TextureData* src = sourceToCopy(source, t.x, t.y, t.w, t.h))
          placed.push_back({Source(*src), t});
      }
      if (ownBuffers) {
        atlas.clear();
        atlas.reserve(bytes);
      }
      detail::CopyScaledAndPad(placed, _atlasPadding, atlas, w, h, true, ownBuffers);
      auto texture = std::make_shared<engine::Texture2D>(
          w, h, engine::TextureFormat::RGB24, false,
          ownBuffers || k == last ? std::move(atlas) : std::vector<std::uint8_t>(atlas));
      texture->SetName(name);
      texture->Apply();
      if (debug) Log::Info(fmt::format("Saving atlas {} w={} h={}", name, w, h));
      atlases[k] = std::move(texture);
    }
    if (resultMaterial) {
      resultMaterial->SetTexture(name, atlases[k]);
      resultMaterial->SetTextureOffset(name, engine::Vector2(0, 0));
      resultMaterial->SetTextureScale(name, engine::Vector2(1, 1));
    }
    _destroyTemporaryTextures();
  }
  __createAtlasesKXTexturePacker = std::move(rects);
}

void TextureCombiner::copyScaledAndTiledToAtlas(const KexforgeMaterialTexture& source, int targX, int targY,
                                                int targW, int targH, std::vector<std::uint8_t>& atlasPixs,
                                                int atlasWidth) const {
  const TextureData* src = sourceToCopy(source, targX, targY, targW, targH);
  if (!src || atlasWidth < 1) return;
  const int atlasHeight = static_cast<int>(atlasPixs.size() / (3 * static_cast<std::size_t>(atlasWidth)));
  detail::CopyScaledAndPad({{Source(*src), detail::TargetRect{targX, targY, targW, targH}}}, _atlasPadding,
                           atlasPixs, atlasWidth, atlasHeight, false, false);
}

const TextureData* TextureCombiner::sourceToCopy(const KexforgeMaterialTexture& source, int targX, int targY,
                                                 int targW, int targH) const {
  if (LOG_LEVEL >= KXLogLevel::debug)
    Log::Info(fmt::format("CopyScaledAndTiledToAtlas: {} inAtlasX={} inAtlasY={} inAtlasW={} inAtlasH={}",
                          detail::TexText(source.t), targX, targY, targW, targH));
  // The ideal-size step gives every set a placeholder where an atlas is made; a source without data would
  // be the Part's 16 x 16 black buffer.
  const TextureData& src = source.t ? *source.t : Black();
  if (!source.t && LOG_LEVEL >= KXLogLevel::trace) Log::Info("No source texture creating a 16x16 texture.");
  if (!Copyable(src)) {
    Log::Error(fmt::format("A {}x{} texture holds only {} bytes; it is left out of the atlas", src.width,
                           src.height, src.data.size()));
    return nullptr;
  }
  return &src;
}

}  // namespace Quillmore::Vorn::Core
