// The atlas step of TextureCombiner: byte buffers packed, scaled and framed into RGB atlases.
#include <fmt/format.h>

#include "baking/texture/detail/combiner_steps.h"
#include "baking/texture/texture_combiner.h"
#include "engine/log/error.h"
#include "engine/log/log.h"

namespace Quillmore::Vorn::Core {
namespace {

using engine::Log;

// Blue, green, red rows from the bottom as a texture's red, green, blue rows from the top, handed over
// whole.
std::shared_ptr<engine::Texture2D> RgbTexture(int w, int h, const std::vector<std::uint8_t>& bgrFromBottom) {
  const std::size_t row = static_cast<std::size_t>(w) * 3, rows = static_cast<std::size_t>(h);
  std::vector<std::uint8_t> rgb(row * rows);
  for (std::size_t y = 0; y < rows; ++y) {
    const std::uint8_t* from = bgrFromBottom.data() + y * row;
    std::uint8_t* to = rgb.data() + (rows - 1 - y) * row;
    for (std::size_t x = 0; x < row; x += 3) {
      to[x] = from[x + 2];
      to[x + 1] = from[x + 1];
      to[x + 2] = from[x];
    }
  }
  auto texture =
      std::make_shared<engine::Texture2D>(w, h, engine::TextureFormat::RGB24, false, std::move(rgb));
  texture->Apply();
  return texture;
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
          src->height < 1 ||
          src->data.size() < static_cast<std::size_t>(src->width) * static_cast<std::size_t>(src->height) * 3)
        throw engine::Error(fmt::format(
            "Texture property {} of the only texture set has no data of the size of the first one ({}), so "
            "it "
            "cannot be reused as an atlas",
            props[k]->name, first ? fmt::format("{}x{}", first->width, first->height) : std::string("none")));
      atlases[k] = RgbTexture(src->width, src->height, src->data);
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
  // The buffer keeps its rows top row first, as the textures do, so that each texture takes it whole: a
  // copy for every atlas but the last, the buffer itself for the last.
  std::vector<std::uint8_t> atlas(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0);
  std::size_t last = count;
  for (std::size_t k = 0; k < count; ++k)
    if (!(k < allNull.size() && allNull[k])) last = k;
  for (std::size_t k = 0; k < count; ++k) {
    const std::string& name = props[k]->name;
    if (k < allNull.size() && allNull[k]) {
      if (debug)
        Log::Info("=== Not creating atlas for " + name +
                  " because textures are null and default value parameters are the same.");
    } else {
      if (debug) Log::Info("=== Creating atlas for " + name);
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
        copyIntoAtlas(source, t.x, t.y, t.w, t.h, atlas, w, true);
      }
      auto texture = std::make_shared<engine::Texture2D>(
          w, h, engine::TextureFormat::RGB24, false,
          k == last ? std::move(atlas) : std::vector<std::uint8_t>(atlas));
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
  copyIntoAtlas(source, targX, targY, targW, targH, atlasPixs, atlasWidth, false);
}

void TextureCombiner::copyIntoAtlas(const KexforgeMaterialTexture& source, int targX, int targY, int targW,
                                    int targH, std::vector<std::uint8_t>& atlasPixs, int atlasWidth,
                                    bool rowsFromTop) const {
  if (LOG_LEVEL >= KXLogLevel::debug)
    Log::Info(fmt::format("CopyScaledAndTiledToAtlas: {} inAtlasX={} inAtlasY={} inAtlasW={} inAtlasH={}",
                          detail::TexText(source.t), targX, targY, targW, targH));
  // The ideal-size step gives every set a placeholder where an atlas is made; a source without data would
  // be the Part's 16 x 16 black buffer.
  static const TextureData kBlack{std::vector<std::uint8_t>(16 * 16 * 3, 0), 16, 16, 16 * 16 * 3};
  const TextureData& src = source.t ? *source.t : kBlack;
  if (!source.t && LOG_LEVEL >= KXLogLevel::trace) Log::Info("No source texture creating a 16x16 texture.");
  const std::size_t pixels =
      static_cast<std::size_t>(std::max(src.width, 0)) * static_cast<std::size_t>(std::max(src.height, 0));
  if (src.data.size() < pixels * 3) {
    Log::Error(fmt::format("A {}x{} texture holds only {} bytes; it is left out of the atlas", src.width,
                           src.height, src.data.size()));
    return;
  }
  detail::CopyScaledAndPad(src.width, src.height, detail::BgrSource{src.data.data()},
                           detail::TargetRect{targX, targY, targW, targH}, atlasPixs, atlasWidth,
                           _atlasPadding, rowsFromTop);
}

}  // namespace Quillmore::Vorn::Core
