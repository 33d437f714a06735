#pragma once
// TextureCombiner: turns the materials of a list of source objects into one RGB atlas per texture property
// of a result material, and records for every source material the atlas rectangle that replaces its
// textures. It works on byte buffers, not on engine textures: each source material's two textures come
// from its character part texture file in the data folder ("combinedtextures/<material>.bytes"), decoded
// into a process-wide table of character parts. Main thread only; one combiner serves one bake at a time.
//
// A bake: check the settings, collect the result material's texture properties, collect one texture set
// per distinct combination of source textures and tilings, merge sets whose sampling rectangles overlap,
// size each set, pack and fill the atlases, adjust the result material's other properties, store the
// results. Failures are error lines and a false result; the errors the Parts pass to the caller (a missing
// part file, a material name without a part, the one-set path without data) are thrown as engine errors
// after the scratch buffers are dropped, with the result's isFinished still false.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baking/atlas/d_rect.h"
#include "baking/kx_log.h"
#include "baking/texture/texture_bake_types.h"
#include "baking/texture/texture_sets.h"
#include "engine/core/scene_object.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/routine/step_routine.h"

namespace Quillmore::Vorn::Core {

class TextureCombiner {
 public:
  using TextureData = Core::TextureData;

  // One entry of the part table: slot 0 ("png") takes a part file's first image, slot 1 ("jpg") its second.
  struct PartTex {
    std::array<std::shared_ptr<TextureData>, 2> datas;
    std::string partName;
    PartTex();
  };

  using KexforgeMaterialTexture = BasicMaterialTexture<TextureData>;
  using MatAndTransformToMerged = Core::MatAndTransformToMerged;
  using KX_TexSet = BasicTexSet<TextureData>;
  using SamplingRectEnclosesComparer = Core::SamplingRectEnclosesComparer;
  using CombineTexturesIntoAtlasesResult = Core::CombineTexturesIntoAtlasesResult;
  using ObjectList = std::vector<engine::Handle<engine::SceneObject>>;
  using MaterialList = std::vector<std::shared_ptr<engine::Material>>;

  // Largest atlas side the combiner asks the packer for, whatever maxAtlasSize says: a bigger one would be
  // a buffer of more than 200 MB.
  static constexpr int kMaxAtlasSize = 8192;
  // Largest atlasPadding: larger frames would only push every image out of any atlas.
  static constexpr int kMaxAtlasPadding = 1024;

  // The part table, by index: chest 512, face 128, feet 128, head 256, L_hand 128, R_hand 128, weapon 256,
  // wings 256 pixels square. Shared by every combiner; filled by the first bake (initPartTexs), emptied by
  // an engine reset.
  static std::array<std::shared_ptr<PartTex>, 8> tempPartTex;
  static bool initPartTexReady;
  static void initPartTexs();
  static void setPartTex(int index0, int imageW, const std::string& partName);

  // The standard texture properties, in bake order.
  static const ShaderTexturePropertyList& shaderTexPropertyNames;
  // True while RunCorutineWithoutPause runs at depth 0.
  static bool _RunCorutineWithoutPauseIsRunning;

  // Settings. Defaults: downSample 1, LOG_LEVEL info, atlasPadding 1, maxAtlasSize 1 (the front object sets
  // its own), fixOutOfBoundsUVs false, maxTilingBakeSize 1024, customShaderPropNames empty.
  std::int32_t downSample = 1;
  KXLogLevel LOG_LEVEL = KXLogLevel::info;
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

  // The bake. `objsToMesh` none or empty, like a failed check, fails it; `allowedMaterialsFilter` none lets
  // every material take part. Sets result.success (true unless a step fails) and result.isFinished once
  // the steps return; an error thrown by a step passes to the caller after the scratch buffers are dropped.
  void CombineTexturesIntoAtlases(Vorn::AtlasesAndRects& resultAtlasesAndRects,
                                  engine::Material* resultMaterial, const ObjectList* objsToMesh,
                                  const MaterialList* allowedMaterialsFilter,
                                  CombineTexturesIntoAtlasesResult& result);

  // Runs a step routine to its end within the call: yields of none and waits are passed over, a yielded
  // routine runs to its end at depth + 1 before `cor` goes on. Above depth 20 the error "Recursion Depth
  // Exceeded." is logged and `cor` is left as it is.
  static void RunCorutineWithoutPause(engine::StepRoutine& cor, int recursionDepth);

  // The size of one texture in the atlas: its own size at plain tiling, else the sampled part of it,
  // capped at maxTilingBakeSize and at least 1 a side.
  engine::Vector2 GetAdjustedForScaleAndOffset2Dimensions(const KexforgeMaterialTexture& source,
                                                          engine::Vector2 obUVoffset,
                                                          engine::Vector2 obUVscale) const;
  // The placeholder colour of a property without a texture.
  static engine::Color GetColorIfNoTexture(const ShaderTextureProperty& texProperty);
  // The summed triangle area of one submesh; 0 for a submesh the mesh does not have.
  float GetSubmeshArea(const engine::Mesh& m, int submeshIdx) const;
  bool IsPowerOfTwo(int x) const { return (x & (x - 1)) == 0; }
  static bool InterfaceFilter(const std::string& typeObj, const std::string& criteriaObj) {
    return typeObj == criteriaObj;
  }
  std::shared_ptr<TextureData> _addWatermark(std::shared_ptr<TextureData> texToPack) { return texToPack; }

  // ---- Character part texture files ----

  // The slot of the part a material name leads to: slot 0 for `ext` "png", else slot 1; none when no
  // part matches. ArgumentError for a name shorter than 8 characters that is neither 5 (wings) nor 7
  // (weapon) long.
  static std::shared_ptr<TextureData> getTextureData(const std::string& matName, const std::string& ext);
  // Reads the part texture file of material `mats` into its part's two slots; `tds` gets one entry per
  // property, slot 0 as the first and slot 1 as the second. True when both images were taken; false,
  // with the error "path0: <path> can't create." or "path1: ...", when the part is unknown or an image is
  // damaged, is not S pixels wide and high, or does not decode (after a refused image 2, slot 0 stays
  // replaced). Thrown: ArgumentError for fewer than two properties or a name that cannot name a file or
  // part, FileNotFoundError for a missing file, FormatError for a length with its top bit set.
  bool LoadTextureDataArray(const ShaderTexturePropertyList& texPropertyNames, const engine::Material& mats,
                            std::vector<std::shared_ptr<TextureData>>& tds);
  // The folder of a material's source textures in the authoring project; records the naming scheme.
  static std::string getPath(const std::string& matName);

  // Scratch buffers: w * h * 4 zero bytes for RGBA32, else w * h * 3; kept in _temporaryTextures.
  std::shared_ptr<TextureData> _createTemporaryTexture(int w, int h, engine::TextureFormat texFormat,
                                                       bool mipMaps);
  void _destroyTemporaryTextures();

  // The ideal-size step: gives sets without a texture that others have a placeholder of the property's
  // default colour, sizes every set and returns the padding the atlas step uses (0 when the one set's own
  // textures are reused).
  int calculateIdealSizesForTexturesInAtlas(std::vector<KX_TexSet>& distinctMaterialTextures,
                                            const ShaderTexturePropertyList& texPropertyNames,
                                            std::vector<bool>& allTexturesAreNullAndSameColor);

  // ---- Atlas assembly ----

  void createAtlasesKXTexturePacker(int numAtlases, std::vector<KX_TexSet>& distinctMaterialTextures,
                                    const ShaderTexturePropertyList& texPropertyNames,
                                    const std::vector<bool>& allTexturesAreNullAndSameColor,
                                    engine::Material* resultMaterial,
                                    std::vector<std::shared_ptr<engine::Texture2D>>& atlases, int _padding);
  // Writes `source` scaled into the pixel rectangle of the RGB atlas `atlasPixs` (rows from the bottom)
  // and repeats its border into the padding frame; writes outside the atlas are dropped, an empty
  // rectangle writes nothing.
  void copyScaledAndTiledToAtlas(const KexforgeMaterialTexture& source, int targX, int targY, int targW,
                                 int targH, std::vector<std::uint8_t>& atlasPixs, int atlasWidth) const;

  std::vector<std::shared_ptr<TextureData>> _temporaryTextures;
  std::int32_t __step2_CalculateIdealSizesForTexturesInAtlasAndPadding = 0;
  std::vector<engine::Rect> __createAtlasesKXTexturePacker;

 private:
  bool collectDistinctMatTexturesAndUsedObjects(const ObjectList& objsToMesh, const MaterialList* filter,
                                                const ShaderTexturePropertyList& props,
                                                std::vector<KX_TexSet>& sets);
  bool buildAndSaveAtlasesAndStoreResults(Vorn::AtlasesAndRects& resultAtlasesAndRects,
                                          engine::Material* resultMaterial, std::vector<KX_TexSet>& sets,
                                          const ShaderTexturePropertyList& props,
                                          const std::vector<bool>& allTexturesAreNullAndSameColor);
  // The buffer copyScaledAndTiledToAtlas copies from for `source` (its lines logged), or none when it
  // holds too few bytes to be copied.
  const TextureData* sourceToCopy(const KexforgeMaterialTexture& source, int targX, int targY, int targW,
                                  int targH) const;

  std::int32_t _atlasPadding = 1;
  std::int32_t _maxAtlasSize = 1;
  bool _fixOutOfBoundsUVs = false;
  std::int32_t _maxTilingBakeSize = 1024;
  ShaderTexturePropertyList _customShaderPropNames;
};

}  // namespace Quillmore::Vorn::Core
