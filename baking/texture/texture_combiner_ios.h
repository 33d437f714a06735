#pragma once
// TextureCombinerIOS: the second texture combiner. It does TextureCombiner's job (one RGB atlas per texture
// property of a result material, one rectangle per distinct set of source textures) from the engine 2D
// textures the source materials hold, read as their raw pixel bytes, and reports more as it goes (tiling,
// padding and format warnings, timing lines, merge reports). Only textures whose bytes can be read take
// part: Alpha8, RGB24, RGBA32, ARGB32 and BGRA32, readable; others end the bake with an error. Main
// thread only; nothing in the system makes one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baking/kx_log.h"
#include "baking/texture/texture_bake_types.h"
#include "baking/texture/texture_sets.h"
#include "engine/core/scene_object.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/routine/step_routine.h"

namespace Quillmore::Vorn::Core {

class TextureCombinerIOS {
 public:
  using KexforgeMaterialTexture = BasicMaterialTexture<engine::Texture2D>;
  using MatAndTransformToMerged = Core::MatAndTransformToMerged;
  using KX_TexSet = BasicTexSet<engine::Texture2D>;
  using SamplingRectEnclosesComparer = Core::SamplingRectEnclosesComparer;
  using CombineTexturesIntoAtlasesResult = Core::CombineTexturesIntoAtlasesResult;
  using ObjectList = std::vector<engine::Handle<engine::SceneObject>>;
  using MaterialList = std::vector<std::shared_ptr<engine::Material>>;

  static constexpr int kMaxAtlasSize = 8192;
  static constexpr int kMaxAtlasPadding = 1024;

  static const ShaderTexturePropertyList& shaderTexPropertyNames;
  static bool _RunCorutineWithoutPauseIsRunning;

  // Settings. Defaults: downSample 1, LOG_LEVEL error, atlasPadding 1, maxAtlasSize 1, fixOutOfBoundsUVs
  // false, maxTilingBakeSize 1024, customShaderPropNames empty.
  std::int32_t downSample = 1;
  KXLogLevel LOG_LEVEL = KXLogLevel::error;
  std::int32_t atlasPadding() const { return _atlasPadding; }
  void atlasPadding(std::int32_t value) { _atlasPadding = value; }
  std::int32_t maxAtlasSize() const { return _maxAtlasSize; }
  void maxAtlasSize(std::int32_t value) { _maxAtlasSize = value; }
  bool fixOutOfBoundsUVs() const { return _fixOutOfBoundsUVs; }
  void fixOutOfBoundsUVs(bool value) { _fixOutOfBoundsUVs = value; }
  std::int32_t maxTilingBakeSize() const { return _maxTilingBakeSize; }
  void maxTilingBakeSize(std::int32_t value) { _maxTilingBakeSize = value; }
  const ShaderTexturePropertyList& customShaderPropNames() const { return _customShaderPropNames; }
  void customShaderPropNames(ShaderTexturePropertyList value) { _customShaderPropNames = std::move(value); }

  // The bake, whole within the call. A failed setting check marks the result failed and the bake stops
  // after collecting the properties and sets (with their reports); an absent object list stops it there.
  // Errors thrown by a step pass to the caller after the scratch textures are destroyed and the timing
  // line is written.
  void CombineTexturesIntoAtlases(Vorn::AtlasesAndRects& resultAtlasesAndRects,
                                  engine::Material* resultMaterial, const ObjectList* objsToMesh,
                                  const MaterialList* allowedMaterialsFilter,
                                  CombineTexturesIntoAtlasesResult& result);

  static void RunCorutineWithoutPause(engine::StepRoutine& cor, int recursionDepth);

  engine::Vector2 GetAdjustedForScaleAndOffset2Dimensions(const KexforgeMaterialTexture& source,
                                                          engine::Vector2 obUVoffset,
                                                          engine::Vector2 obUVscale) const;
  static engine::Color GetColorIfNoTexture(const ShaderTextureProperty& texProperty);
  float GetSubmeshArea(const engine::Mesh& m, int submeshIdx) const;
  bool IsPowerOfTwo(int x) const { return (x & (x - 1)) == 0; }
  static bool InterfaceFilter(const std::string& typeObj, const std::string& criteriaObj) {
    return typeObj == criteriaObj;
  }
  std::shared_ptr<engine::Texture2D> _addWatermark(std::shared_ptr<engine::Texture2D> texToPack) {
    return texToPack;
  }

  // Scratch textures: made filled with transparent black, destroyed (KexforgeUtility::Destroy) by
  // _destroyTemporaryTextures; one whose destruction is due counts as no texture from then on.
  std::shared_ptr<engine::Texture2D> _createTemporaryTexture(int w, int h, engine::TextureFormat texFormat,
                                                             bool mipMaps);
  std::shared_ptr<engine::Texture2D> _createTextureCopy(const engine::Texture2D& t);
  void _destroyTemporaryTextures();

  int calculateIdealSizesForTexturesInAtlas(std::vector<KX_TexSet>& distinctMaterialTextures,
                                            const ShaderTexturePropertyList& texPropertyNames,
                                            std::vector<bool>& allTexturesAreNullAndSameColor);
  void createAtlasesKXTexturePacker(int numAtlases, std::vector<KX_TexSet>& distinctMaterialTextures,
                                    const ShaderTexturePropertyList& texPropertyNames,
                                    const std::vector<bool>& allTexturesAreNullAndSameColor,
                                    engine::Material* resultMaterial,
                                    std::vector<std::shared_ptr<engine::Texture2D>>& atlases, int _padding);
  // Writes `source` scaled into the pixel rectangle of the RGB atlas (rows from the bottom), taking red,
  // green and blue by the source format's byte layout (Alpha8: alpha into all three); a missing source is
  // a 16 x 16 scratch texture of `property`'s default colour.
  void copyScaledAndTiledToAtlas(const KexforgeMaterialTexture& source, const ShaderTextureProperty& property,
                                 int targX, int targY, int targW, int targH,
                                 std::vector<std::uint8_t>& atlasPixs, int atlasWidth);

  std::vector<std::shared_ptr<engine::Texture2D>> _temporaryTextures;
  std::int32_t __step2_CalculateIdealSizesForTexturesInAtlasAndPadding = 0;
  std::vector<engine::Rect> __createAtlasesKXTexturePacker;

 private:
  bool collectDistinctMatTexturesAndUsedObjects(const ObjectList& objsToMesh, const MaterialList* filter,
                                                const ShaderTexturePropertyList& props,
                                                std::vector<KX_TexSet>& sets);
  std::shared_ptr<engine::Texture2D> placeholder(const ShaderTextureProperty& p);

  std::int32_t _atlasPadding = 1;
  std::int32_t _maxAtlasSize = 1;
  bool _fixOutOfBoundsUVs = false;
  std::int32_t _maxTilingBakeSize = 1024;
  ShaderTexturePropertyList _customShaderPropNames;
};

}  // namespace Quillmore::Vorn::Core
