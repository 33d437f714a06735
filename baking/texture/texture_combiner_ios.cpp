/*
 * Runs a texture bake as one synchronous chain: check the settings, gather property names and
 * distinct texture sets, merge overlapping sets, size them, pack them, copy pixels and store the
 * results. The detail helpers do the shared work, while the code here supplies what depends on
 * engine textures: which ones can be read, how their bytes are laid out and what stands in for a
 * missing one. Two members carry state between steps: _temporaryTextures holds scratch textures
 * until they are destroyed, and __createAtlasesKXTexturePacker holds the packed rectangles, whose
 * count tells the entry method whether packing worked.
 */
#include "baking/texture/texture_combiner_ios.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "baking/kexforge_utility.h"
#include "baking/kx_version.h"
#include "baking/texture/detail/combiner_steps.h"
#include "engine/log/error.h"
#include "engine/log/log.h"

namespace Quillmore::Vorn::Core {
namespace {

using engine::Log;
using engine::TextureFormat;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a fresh snapshot of the settings at each call. Only the atlas size is clamped, to 1
// through 8192, so 10000 becomes 8192 and 0 becomes 1 before the checks see it.
detail::BakeSettings SettingsOf(const TextureCombinerIOS& c) {
  detail::BakeSettings s;
  s.level = c.LOG_LEVEL;
  s.fix = c.fixOutOfBoundsUVs();
  s.atlasPadding = c.atlasPadding();
  s.maxAtlasSize = std::clamp(c.maxAtlasSize(), 1, TextureCombinerIOS::kMaxAtlasSize);
  s.maxTilingBakeSize = c.maxTilingBakeSize();
  s.downSample = c.downSample;
  s.fullReport = true;
  return s;
}

// Keep this list in step with LayoutOf: a format accepted here but without a layout there passes
// collection and is then left out of the atlas.
bool ReadableFormat(TextureFormat f) {
  return f == TextureFormat::Alpha8 || f == TextureFormat::RGB24 || f == TextureFormat::RGBA32 ||
         f == TextureFormat::ARGB32 || f == TextureFormat::BGRA32;
}

// Where red, green and blue sit in one pixel of a readable format; Alpha8 gives its alpha to all three.
struct Layout {
  int bytes, r, g, b;
};
Layout LayoutOf(TextureFormat f) {
  switch (f) {
    case TextureFormat::RGB24:
      return {3, 0, 1, 2};
    case TextureFormat::RGBA32:
      return {4, 0, 1, 2};
    case TextureFormat::ARGB32:
      return {4, 1, 2, 3};
    case TextureFormat::BGRA32:
      return {4, 2, 1, 0};
    case TextureFormat::Alpha8:
      return {1, 0, 0, 0};
    // Zero bytes per pixel marks a format without a layout; copyScaledAndTiledToAtlas tests for it
    // before touching pixels.
    default:
      return {0, 0, 0, 0};
  }
}

}  // namespace

const ShaderTexturePropertyList& TextureCombinerIOS::shaderTexPropertyNames =
    detail::StandardTextureProperties();
bool TextureCombinerIOS::_RunCorutineWithoutPauseIsRunning = false;

void TextureCombinerIOS::RunCorutineWithoutPause(engine::StepRoutine& cor, int recursionDepth) {
  // The running flag is static, so all combiners share it.
  detail::RunRoutineToEnd(cor, recursionDepth, _RunCorutineWithoutPauseIsRunning);
}

engine::Vector2 TextureCombinerIOS::GetAdjustedForScaleAndOffset2Dimensions(
    const KexforgeMaterialTexture& source, engine::Vector2 obUVoffset, engine::Vector2 obUVscale) const {
  // A texture whose destruction is pending has no size either, because HasTexture counts it as
  // missing.
  if (!HasTexture(source.t)) return {0.0f, 0.0f};
  return detail::AdjustedSize(source, obUVoffset, obUVscale, SettingsOf(*this));
}

engine::Color TextureCombinerIOS::GetColorIfNoTexture(const ShaderTextureProperty& texProperty) {
  return detail::ColorIfNoTexture(texProperty);
}

float TextureCombinerIOS::GetSubmeshArea(const engine::Mesh& m, int submeshIdx) const {
  return detail::SubmeshArea(m, submeshIdx);
}

std::shared_ptr<engine::Texture2D> TextureCombinerIOS::_createTemporaryTexture(int w, int h,
                                                                               TextureFormat texFormat,
                                                                               bool mipMaps) {
  auto t = std::make_shared<engine::Texture2D>(w, h, texFormat, mipMaps);
  KexforgeUtility::setSolidColor(*t, engine::Color(0, 0, 0, 0));
  // The list shares ownership with the caller. After the clean-up the caller's pointer is still
  // non-null, so test it with HasTexture rather than against null.
  _temporaryTextures.push_back(t);
  return t;
}

std::shared_ptr<engine::Texture2D> TextureCombinerIOS::_createTextureCopy(const engine::Texture2D& t) {
  std::shared_ptr<engine::Texture2D> copy = KexforgeUtility::createTextureCopy(t);
  _temporaryTextures.push_back(copy);
  return copy;
}

void TextureCombinerIOS::_destroyTemporaryTextures() {
  if (LOG_LEVEL >= KXLogLevel::debug)
    Log::Info("Destroying " + std::to_string(_temporaryTextures.size()) + " temporary textures");
  // Destroy needs live objects, and the list may hold the last reference to some of them, so it is
  // cleared only after the loop.
  for (const auto& t : _temporaryTextures) KexforgeUtility::Destroy(t.get());
  _temporaryTextures.clear();
}

std::shared_ptr<engine::Texture2D> TextureCombinerIOS::placeholder(const ShaderTextureProperty& p) {
  std::shared_ptr<engine::Texture2D> t = _createTemporaryTexture(16, 16, TextureFormat::ARGB32, true);
  // Replaces the transparent black of _createTemporaryTexture with the property's default colour.
  // ARGB32 has a layout in LayoutOf, so the copy step can read the result like a source texture.
  KexforgeUtility::setSolidColor(*t, GetColorIfNoTexture(p));
  return t;
}

void TextureCombinerIOS::CombineTexturesIntoAtlases(Vorn::AtlasesAndRects& resultAtlasesAndRects,
                                                    engine::Material* resultMaterial,
                                                    const ObjectList* objsToMesh,
                                                    const MaterialList* allowedMaterialsFilter,
                                                    CombineTexturesIntoAtlasesResult& result) {
  const Clock::time_point start = Clock::now();
  result.success = true;
  result.isFinished = false;
  _temporaryTextures.clear();
  // On every way out, an error passed to the caller included: the scratch textures go, then the timing.
  struct End {
    TextureCombinerIOS& combiner;
    Clock::time_point start;
    ~End() {
      // The guard is declared before the sets and atlases, so those locals are already gone when
      // this runs; the scratch textures are still alive because the list holds them.
      combiner._destroyTemporaryTextures();
      if (combiner.LOG_LEVEL >= KXLogLevel::debug)
        Log::Info("Total time to create atlases " + detail::Milliseconds(MillisecondsSince(start)));
    }
  } end{*this, start};
  const detail::BakeSettings s = SettingsOf(*this);

  // A failure here does not return at once, so that the collecting steps below can still log their
  // own findings in the same run.
  if (!detail::CheckSettings(objsToMesh && !objsToMesh->empty(), s, kMaxAtlasPadding, true))
    result.success = false;
  ShaderTexturePropertyList props;
  if (!detail::CollectPropertyNames(props, resultMaterial, _customShaderPropNames, s)) result.success = false;
  if (s.At(KXLogLevel::debug))
    Log::Info(
        fmt::format("combineTexturesIntoAtlases texture properties in shader:{} objsToMesh:{} "
                    "_fixOutOfBoundsUVs:{}",
                    props.size(), objsToMesh ? objsToMesh->size() : 0, BoolText(s.fix)));
  // No list to walk: the check above has said so.
  if (!objsToMesh) {
    result.success = false;
    result.isFinished = true;
    return;
  }
  std::vector<KX_TexSet> sets;
  if (!collectDistinctMatTexturesAndUsedObjects(*objsToMesh, allowedMaterialsFilter, props, sets))
    result.success = false;
  // Last exit before any sizing or packing; failures gathered so far all end here.
  if (!result.success) {
    result.isFinished = true;
    return;
  }

  // Must come before sizing and packing, which use the sets as this leaves them: from there on
  // rectangle i belongs to set i.
  detail::MergeOverlappingMaterialTexturesAndCalcMaterialSubrects(sets, s);
  std::vector<bool> allNull;
  // Sizing also fills allNull, one flag per property, and returns the padding that the packer is
  // given below.
  __step2_CalculateIdealSizesForTexturesInAtlasAndPadding =
      calculateIdealSizesForTexturesInAtlas(sets, props, allNull);
  std::vector<std::shared_ptr<engine::Texture2D>> atlases(props.size());
  // Emptied first so that rectangles from an earlier bake cannot pass for this one's in the count
  // check below.
  __createAtlasesKXTexturePacker.clear();
  createAtlasesKXTexturePacker(static_cast<int>(props.size()), sets, props, allNull, resultMaterial, atlases,
                               __step2_CalculateIdealSizesForTexturesInAtlasAndPadding);
  // Packing returns nothing, so its failure shows as a count mismatch: with 3 sets and no
  // rectangles, 0 != 3 fails the bake. With no properties the packer returns at once and leaves
  // the list empty, which is not treated as a failure.
  if (__createAtlasesKXTexturePacker.size() != sets.size() && !props.empty()) {
    result.success = false;
    result.isFinished = true;
    return;
  }
  detail::AdjustNonTextureProperties(resultMaterial, props, s);
  // Overwriting success loses nothing, since every earlier failure has already returned.
  result.success = detail::StoreResults(resultAtlasesAndRects, sets, __createAtlasesKXTexturePacker, props,
                                        std::move(atlases));
  result.isFinished = true;
}

bool TextureCombinerIOS::collectDistinctMatTexturesAndUsedObjects(const ObjectList& objsToMesh,
                                                                  const MaterialList* filter,
                                                                  const ShaderTexturePropertyList& props,
                                                                  std::vector<KX_TexSet>& sets) {
  const detail::BakeSettings s = SettingsOf(*this);
  // Callback for the shared collector: reads the textures of material j, one entry per property,
  // or returns nullopt after logging a texture the bake cannot use. The material is dereferenced
  // unchecked, so j must be in range and mats[j] non-null.
  auto texturesOf = [&](engine::SceneObject* go, const MaterialList& mats,
                        std::size_t j) -> std::optional<std::vector<KexforgeMaterialTexture>> {
    const engine::Material& mat = *mats[j];
    if (s.fix && !KexforgeUtility::AreAllSharedMaterialsDistinct(mats) && s.At(KXLogLevel::warn))
      Log::Warning(
          "Object " + go->Name() +
          " uses the same material on multiple submeshes. This may generate strange resultAtlasesAndRects "
          "especially when used with fix out of bounds uvs. Try duplicating the material.");
    std::vector<KexforgeMaterialTexture> textures;
    textures.reserve(props.size());
    for (const auto& p : props) {
      if (!mat.HasProperty(p->name)) {
        // A property the material lacks still takes a slot, with offset 0 and scale 1, so that
        // ts[k] keeps matching props[k]. Skipping it would shift every later texture onto the
        // wrong property.
        textures.emplace_back(nullptr, engine::Vector2(0, 0), engine::Vector2(1, 1), 0.0f);
        continue;
      }
      const std::shared_ptr<engine::Texture> texture = mat.GetTexture(p->name);
      std::shared_ptr<engine::Texture2D> t2d = std::dynamic_pointer_cast<engine::Texture2D>(texture);
      // Only a texture of another kind is refused; a property that holds no texture passes and
      // becomes an empty slot.
      if (texture && !t2d) {
        Log::Error("Object " + go->Name() + " in the list of objects to mesh uses a texture " +
                   ObjectText(texture.get()) + " that is not a Texture2D. Cannot build atlases.");
        return std::nullopt;
      }
      // Only pixels the bake can read: an uncompressed, readable texture.
      if (t2d && (!ReadableFormat(t2d->Format()) || !t2d->IsReadable())) {
        Log::Error(
            "Object " + go->Name() + " in the list of objects to mesh uses Texture " + ObjectText(t2d.get()) +
            " in format " + engine::TextureFormatName(t2d->Format()) +
            (t2d->IsReadable() ? "" : ", not readable,") +
            " that can't be read. Only textures in these formats can be resized at run time: ARGB32, RGBA32, "
            "BGRA32, RGB24, Alpha8 or DXT. Change the texture's import format to an uncompressed one (and "
            "make "
            "it readable).");
        return std::nullopt;
      }
      // The tiling is recorded even when the slot is empty, and BasicTexSet::IsEqual compares it
      // there too, so two materials without a texture but with different tilings count as
      // different sets.
      textures.emplace_back(t2d, mat.GetTextureOffset(p->name), mat.GetTextureScale(p->name), 0.0f);
    }
    return textures;
  };
  return detail::CollectDistinctMatTexturesAndUsedObjects<engine::Texture2D>(objsToMesh, filter, sets, s,
                                                                             texturesOf);
}

int TextureCombinerIOS::calculateIdealSizesForTexturesInAtlas(std::vector<KX_TexSet>& sets,
                                                              const ShaderTexturePropertyList& props,
                                                              std::vector<bool>& allNull) {
  const Clock::time_point start = Clock::now();
  // The callback gives the sizing step default-coloured textures. They are registered as scratch,
  // so when sets are packed they last only until the first property has been baked.
  const int padding = detail::CalculateIdealSizes(
      sets, props, allNull, SettingsOf(*this),
      [this](const ShaderTextureProperty& p) { return placeholder(p); }, "TextureCombinerIOS.KX_TexSet");
  if (LOG_LEVEL >= KXLogLevel::debug)
    Log::Info("Total time Step2 Calculate Ideal Sizes " + detail::Milliseconds(MillisecondsSince(start)));
  return padding;
}

// Fills atlases and the result material, either by reusing the textures of a lone set or by
// packing all sets and copying their pixels. Every early return but the reuse path leaves
// __createAtlasesKXTexturePacker as it was, which is how the caller learns that nothing was
// packed.
void TextureCombinerIOS::createAtlasesKXTexturePacker(
    int numAtlases, std::vector<KX_TexSet>& sets, const ShaderTexturePropertyList& props,
    const std::vector<bool>& allNull, engine::Material* resultMaterial,
    std::vector<std::shared_ptr<engine::Texture2D>>& atlases, int _padding) {
  if (numAtlases < 1) return;
  const bool debug = LOG_LEVEL >= KXLogLevel::debug;
  // The smallest of the three bounds keeps props[k] and atlases[k] in range whatever numAtlases
  // says.
  const std::size_t count = std::min({static_cast<std::size_t>(numAtlases), props.size(), atlases.size()});

  // A lone set needs no packing when UVs are left alone. With the UV fix on, even one set goes
  // through the packer.
  if (sets.size() == 1 && !_fixOutOfBoundsUVs) {
    if (debug) Log::Info("Only one image per atlas. Will re-use original texture");
    const KX_TexSet& set = sets[0];
    for (std::size_t k = 0; k < count && k < set.ts.size(); ++k) {
      // The "atlas" is the source texture object itself, not a copy, so writing to it later would
      // change the source.
      atlases[k] = HasTexture(set.ts[k].t) ? set.ts[k].t : nullptr;
      if (!resultMaterial) continue;
      resultMaterial->SetTexture(props[k]->name, atlases[k]);
      // The texture is unchanged, so the result material must take over the source tiling to look
      // the same: the rectangle's size is the scale and its corner the offset.
      resultMaterial->SetTextureScale(props[k]->name, set.ts[k].matTilingRect.size());
      resultMaterial->SetTextureOffset(props[k]->name, set.ts[k].matTilingRect.min());
    }
    __createAtlasesKXTexturePacker = {engine::Rect(0, 0, 1, 1)};
    return;
  }

  int w = 0, h = 0;
  std::vector<engine::Rect> rects = detail::PackSets(sets, _padding, SettingsOf(*this), w, h);
  // Leaves the rectangle list empty, which the caller reads as failure.
  if (rects.empty()) return;
  // One buffer serves all properties in turn, at 3 bytes per pixel: a 1024 x 512 atlas takes
  // 1,572,864 bytes. The factors are widened before multiplying so that the product is not
  // computed in int.
  std::vector<std::uint8_t> atlas(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0);
  for (std::size_t k = 0; k < count; ++k) {
    const std::string& name = props[k]->name;
    // The atlas stays null here, and the result material is given that null below. An index beyond
    // allNull counts as having textures.
    if (k < allNull.size() && allNull[k]) {
      if (debug)
        Log::Info("=== Not creating atlas for " + name +
                  " because textures are null and default value parameters are the same.");
    } else {
      if (debug) Log::Info("=== Creating atlas for " + name);
      for (std::size_t i = 0; i < sets.size(); ++i) {
        const KexforgeMaterialTexture& source = sets[i].ts[k];
        if (LOG_LEVEL >= KXLogLevel::trace)
          Log::Info(fmt::format("Adding texture {} to atlas {}", detail::TexText(source.t), name));
        const detail::TargetRect t = detail::ToTarget(rects[i], w, h);
        // A rectangle that comes out without pixels is logged and skipped; the remaining sets
        // still go into the atlas and the bake is not failed.
        if (t.w <= 0 || t.h <= 0) {
          Log::Error("Image in atlas has no height or width");
          continue;
        }
        copyScaledAndTiledToAtlas(source, *props[k], t.x, t.y, t.w, t.h, atlas, w);
      }
      // RGB24 without mip levels matches the buffer's w * h * 3 bytes, which the raw load relies
      // on.
      auto texture = std::make_shared<engine::Texture2D>(w, h, TextureFormat::RGB24, false);
      texture->LoadRawTextureData(atlas);
      texture->Apply();
      if (debug) Log::Info(fmt::format("Saving atlas {} w={} h={}", name, w, h));
      atlases[k] = std::move(texture);
    }
    if (resultMaterial) {
      resultMaterial->SetTexture(name, atlases[k]);
      // Offset 0 and scale 1 replace whatever tiling the result material had, which would
      // otherwise shift or repeat the whole atlas.
      resultMaterial->SetTextureOffset(name, engine::Vector2(0, 0));
      resultMaterial->SetTextureScale(name, engine::Vector2(1, 1));
    }
    // Keeps scratch textures from piling up across properties. Placeholders made during sizing go
    // as well; the copy step then sees them as missing and makes new ones.
    _destroyTemporaryTextures();
  }
  // Set last, so a filled list means that the loop over the properties ran to its end, and an
  // error thrown on the way leaves it empty.
  __createAtlasesKXTexturePacker = std::move(rects);
}

void TextureCombinerIOS::copyScaledAndTiledToAtlas(const KexforgeMaterialTexture& source,
                                                   const ShaderTextureProperty& property, int targX,
                                                   int targY, int targW, int targH,
                                                   std::vector<std::uint8_t>& atlasPixs, int atlasWidth) {
  if (LOG_LEVEL >= KXLogLevel::debug)
    Log::Info(fmt::format("CopyScaledAndTiledToAtlas: {} inAtlasX={} inAtlasY={} inAtlasW={} inAtlasH={}",
                          detail::TexText(source.t), targX, targY, targW, targH));
  // A local pointer, so that a placeholder can take the texture's place without changing the set.
  std::shared_ptr<engine::Texture2D> src = source.t;
  // A scratch texture an earlier property's clean-up destroyed counts as missing, like no texture at all.
  if (!HasTexture(src)) {
    if (LOG_LEVEL >= KXLogLevel::trace) Log::Info("No source texture creating a 16x16 texture.");
    src = placeholder(property);
  }
  const Layout layout = LayoutOf(src->Format());
  const int w = src->Width(), h = src->Height();
  const std::vector<std::uint8_t>& pixels = src->Pixels();
  // Guards the raw reads below: a 64 x 64 RGBA32 texture must hold at least 16,384 bytes, and a
  // longer buffer is accepted.
  if (layout.bytes == 0 || pixels.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                                               static_cast<std::size_t>(layout.bytes)) {
    Log::Error("Texture " + ObjectText(src.get()) +
               " has no pixels that can be read; it is left out of the atlas");
    return;
  }
  if (atlasWidth < 1) return;
  // The height is derived from the buffer: 1,572,864 bytes at width 1024 give 1,572,864 / 3072 =
  // 512 rows. The check above prevents a division by zero.
  const int atlasHeight = static_cast<int>(atlasPixs.size() / (3 * static_cast<std::size_t>(atlasWidth)));
  // The texture keeps its rows from the top; the atlas counts and stores them from the bottom, as raw data
  // does.
  const detail::CopySource from{pixels.data(), w, h, layout.bytes, layout.r, layout.g, layout.b, true};
  detail::CopyScaledAndPad({{from, detail::TargetRect{targX, targY, targW, targH}}}, _atlasPadding, atlasPixs,
                           atlasWidth, atlasHeight, false, false);
}

}  // namespace Quillmore::Vorn::Core
