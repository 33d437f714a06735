// The atlas step of TextureCombiner: byte buffers packed, scaled and framed into RGB atlases.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <vector>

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

// The source of the scaled copies when a set has no data: the 16 x 16 black scratch buffer.
const TextureData& Black() {
  static const TextureData black{std::vector<std::uint8_t>(16 * 16 * 3, 0), 16, 16, 16 * 16 * 3};
  return black;
}

bool Copyable(const TextureData& src) {
  return src.data.size() >= static_cast<std::size_t>(std::max(src.width, 0)) *
                                static_cast<std::size_t>(std::max(src.height, 0)) * 3;
}

// One source's scaled copy into its target rectangle, nearest neighbour in 16.16 fixed point, and its
// padding frame: every pixel of the rectangle grown by the padding takes the rectangle pixel nearest to
// it, when both lie in the atlas.
struct Placement {
  const TextureData* src = nullptr;
  detail::TargetRect t;
};

// Writes the placements into the RGB atlas of w x h pixels whose rows are counted from the bottom and
// stored top row first when `rowsFromTop`, band after band of rows in storage order, so that each band is
// written while it is in the cache. Where frames overlap, the later placement's bytes win, as if each were
// written whole in turn. With `grow` the atlas starts empty with its room reserved, and each band is added
// (zeros) just before it is written.
void WriteRows(const std::vector<Placement>& placed, int padding, std::vector<std::uint8_t>& atlas, int w,
               int h, bool rowsFromTop, bool grow) {
  struct Plan {
    const std::uint8_t* bytes;
    std::size_t sourceRow;
    std::int64_t yStep, x0, y0, x1, y1, jFrom, jTo, yFrom, yTo;
    bool straight;
    std::vector<std::uint32_t> offsets;  // of each written column's source pixel within its row
  };
  const std::int64_t p = std::max(padding, 0);
  std::vector<Plan> plans;
  for (const Placement& placement : placed) {
    const TextureData& src = *placement.src;
    const detail::TargetRect& t = placement.t;
    if (src.width < 1 || src.height < 1 || t.w < 1 || t.h < 1) continue;
    Plan plan;
    plan.bytes = src.data.data();
    plan.sourceRow = static_cast<std::size_t>(src.width) * 3;
    const std::int64_t xStep = static_cast<std::int64_t>(src.width) * 65536 / t.w;
    plan.yStep = static_cast<std::int64_t>(src.height) * 65536 / t.h;
    plan.x0 = t.x, plan.y0 = t.y, plan.x1 = plan.x0 + t.w - 1, plan.y1 = plan.y0 + t.h - 1;
    plan.jFrom = std::max<std::int64_t>(0, -plan.x0);
    plan.jTo = std::min<std::int64_t>(t.w, w - plan.x0);
    plan.yFrom = std::max<std::int64_t>(plan.y0 - p, 0);
    plan.yTo = std::min<std::int64_t>(plan.y1 + p, h - 1);
    plan.straight = xStep == 65536;
    if (!plan.straight)
      for (std::int64_t j = plan.jFrom; j < plan.jTo; ++j)
        plan.offsets.push_back(static_cast<std::uint32_t>(3 * ((j * xStep) >> 16)));
    plans.push_back(std::move(plan));
  }
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
  auto writeRow = [&](const Plan& plan, std::int64_t y, std::uint8_t* row) {
    // The rectangle row this row repeats; a frame row repeats only a row that is in the atlas.
    const std::int64_t ry = std::clamp(y, plan.y0, plan.y1);
    if (ry < 0 || ry >= h || plan.jFrom >= plan.jTo) return;
    const std::uint8_t* from =
        plan.bytes + static_cast<std::size_t>(((ry - plan.y0) * plan.yStep) >> 16) * plan.sourceRow;
    std::uint8_t* out = row + 3 * static_cast<std::size_t>(plan.x0 + plan.jFrom);
    const std::size_t n = static_cast<std::size_t>(plan.jTo - plan.jFrom);
    if (plan.straight) {
      const std::uint8_t* q = from + 3 * static_cast<std::size_t>(plan.jFrom);
      for (std::size_t j = 0; j < 3 * n; j += 3) {
        out[j] = q[j + 2];
        out[j + 1] = q[j + 1];
        out[j + 2] = q[j];
      }
    } else {
      for (std::size_t j = 0; j < n; ++j, out += 3) {
        const std::uint8_t* q = from + plan.offsets[j];
        out[0] = q[2];
        out[1] = q[1];
        out[2] = q[0];
      }
    }
    if (p == 0) return;
    if (plan.x0 >= 0 && plan.x0 < w) {
      const std::uint8_t* edge = row + 3 * static_cast<std::size_t>(plan.x0);
      for (std::int64_t x = std::max<std::int64_t>(plan.x0 - p, 0); x < plan.x0; ++x)
        std::memcpy(row + 3 * static_cast<std::size_t>(x), edge, 3);
    }
    if (plan.x1 >= 0 && plan.x1 < w) {
      const std::uint8_t* edge = row + 3 * static_cast<std::size_t>(plan.x1);
      for (std::int64_t x = plan.x1 + 1; x <= std::min<std::int64_t>(plan.x1 + p, w - 1); ++x)
        std::memcpy(row + 3 * static_cast<std::size_t>(x), edge, 3);
    }
  };
  constexpr std::int64_t kBand = 16;
  for (std::int64_t m0 = 0; m0 < h; m0 += kBand) {
    const std::int64_t m1 = std::min<std::int64_t>(m0 + kBand, h);
    if (grow) atlas.resize(static_cast<std::size_t>(m1) * rowBytes);
    // Storage rows m0..m1-1 are atlas rows yLow..yHigh.
    const std::int64_t yLow = rowsFromTop ? h - m1 : m0, yHigh = rowsFromTop ? h - 1 - m0 : m1 - 1;
    for (const Plan& plan : plans)
      for (std::int64_t y = std::max(yLow, plan.yFrom); y <= std::min(yHigh, plan.yTo); ++y)
        writeRow(plan, y, atlas.data() + static_cast<std::size_t>(rowsFromTop ? h - 1 - y : y) * rowBytes);
  }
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
      std::vector<Placement> placed;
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
        if (const TextureData* src = sourceToCopy(source, t.x, t.y, t.w, t.h)) placed.push_back({src, t});
      }
      if (ownBuffers) {
        atlas.clear();
        atlas.reserve(bytes);
      }
      WriteRows(placed, _atlasPadding, atlas, w, h, true, ownBuffers);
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
  WriteRows({{src, detail::TargetRect{targX, targY, targW, targH}}}, _atlasPadding, atlasPixs, atlasWidth,
            atlasHeight, false, false);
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
