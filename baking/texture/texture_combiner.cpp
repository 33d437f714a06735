#include "baking/texture/texture_combiner.h"

#include <fmt/format.h>

#include <algorithm>

#include "baking/kexforge_utility.h"
#include "baking/kx_version.h"
#include "baking/texture/detail/combiner_steps.h"
#include "engine/log/error.h"
#include "engine/log/log.h"

namespace Quillmore::Vorn::Core {
namespace {

using engine::Log;

detail::BakeSettings SettingsOf(const TextureCombiner& c) {
  detail::BakeSettings s;
  s.level = c.LOG_LEVEL;
  s.fix = c.fixOutOfBoundsUVs();
  s.atlasPadding = c.atlasPadding();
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
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

}  // namespace

const ShaderTexturePropertyList& TextureCombiner::shaderTexPropertyNames =
    detail::StandardTextureProperties();
bool TextureCombiner::_RunCorutineWithoutPauseIsRunning = false;

void TextureCombiner::RunCorutineWithoutPause(engine::StepRoutine& cor, int recursionDepth) {
  detail::RunRoutineToEnd(cor, recursionDepth, _RunCorutineWithoutPauseIsRunning);
}

engine::Vector2 TextureCombiner::GetAdjustedForScaleAndOffset2Dimensions(
    const KexforgeMaterialTexture& source, engine::Vector2 obUVoffset, engine::Vector2 obUVscale) const {
  if (!source.t) return {0.0f, 0.0f};
  return detail::AdjustedSize(source, obUVoffset, obUVscale, SettingsOf(*this));
}

engine::Color TextureCombiner::GetColorIfNoTexture(const ShaderTextureProperty& texProperty) {
  return detail::ColorIfNoTexture(texProperty);
}

float TextureCombiner::GetSubmeshArea(const engine::Mesh& m, int submeshIdx) const {
  return detail::SubmeshArea(m, submeshIdx);
}

void TextureCombiner::CombineTexturesIntoAtlases(Vorn::AtlasesAndRects& resultAtlasesAndRects,
                                                 engine::Material* resultMaterial,
                                                 const ObjectList* objsToMesh,
                                                 const MaterialList* allowedMaterialsFilter,
                                                 CombineTexturesIntoAtlasesResult& result) {
  result.success = true;
  result.isFinished = false;
  _temporaryTextures.clear();
  ScratchGuard guard{*this};
  const detail::BakeSettings s = SettingsOf(*this);

  if (!detail::CheckSettings(objsToMesh && !objsToMesh->empty(), s, kMaxAtlasPadding, false)) {
    result.success = false;
    result.isFinished = true;
    return;
  }
  ShaderTexturePropertyList props;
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
    detail::MergeOverlappingMaterialTexturesAndCalcMaterialSubrects(sets, s);
    std::vector<bool> allNull;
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
        std::shared_ptr<TextureData> t = _createTemporaryTexture(16, 16, engine::TextureFormat::ARGB32, true);
        const engine::Color c = GetColorIfNoTexture(p);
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
  if (!initPartTexReady) initPartTexs();
  auto texturesOf = [&](engine::SceneObject*, const MaterialList& mats,
                        std::size_t j) -> std::optional<std::vector<KexforgeMaterialTexture>> {
    const engine::Material& mat = *mats[j];
    std::vector<std::shared_ptr<TextureData>> tds;
    if (!LoadTextureDataArray(props, mat, tds)) {
      if (!props.empty()) Log::Error(fmt::format("Texture {} Load failed!", props[0]->name));
      return std::nullopt;
    }
    std::vector<KexforgeMaterialTexture> textures;
    textures.reserve(props.size());
    for (std::size_t k = 0; k < props.size(); ++k) {
      const std::string& name = props[k]->name;
      if (mat.HasProperty(name))
        textures.emplace_back(k < tds.size() ? tds[k] : nullptr, mat.GetTextureOffset(name),
                              mat.GetTextureScale(name), 0.0f);
      else
        textures.emplace_back(nullptr, engine::Vector2(0, 0), engine::Vector2(1, 1), 0.0f);
    }
    return textures;
  };
  return detail::CollectDistinctMatTexturesAndUsedObjects<TextureData>(objsToMesh, filter, sets,
                                                                       SettingsOf(*this), texturesOf);
}

bool TextureCombiner::buildAndSaveAtlasesAndStoreResults(Vorn::AtlasesAndRects& resultAtlasesAndRects,
                                                         engine::Material* resultMaterial,
                                                         std::vector<KX_TexSet>& sets,
                                                         const ShaderTexturePropertyList& props,
                                                         const std::vector<bool>& allNull) {
  std::vector<std::shared_ptr<engine::Texture2D>> atlases(props.size());
  __createAtlasesKXTexturePacker.clear();
  createAtlasesKXTexturePacker(static_cast<int>(props.size()), sets, props, allNull, resultMaterial, atlases,
                               __step2_CalculateIdealSizesForTexturesInAtlasAndPadding);
  if (__createAtlasesKXTexturePacker.size() != sets.size() && !props.empty()) return false;
  detail::AdjustNonTextureProperties(resultMaterial, props, SettingsOf(*this));
  const bool stored = detail::StoreResults(resultAtlasesAndRects, sets, __createAtlasesKXTexturePacker, props,
                                           std::move(atlases));
  _destroyTemporaryTextures();
  return stored;
}

}  // namespace Quillmore::Vorn::Core
