#pragma once
// The front object through which a caller bakes atlases: the objects to combine, the result material (or,
// in multi-material mode, result materials fed by groups of source materials), the bake settings and the
// bake result. Its bake validates the setup, runs one texture combiner per result material, writes the
// outcome into the bake result and hands that to the mesh-baking front objects registered with it.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baking/front/kexforge.h"
#include "baking/kx_log.h"
#include "baking/multi_material.h"
#include "baking/texture/texture_bake_types.h"
#include "baking/texture_bake_results.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/routine/step_routine.h"

namespace Quillmore::Vorn {

class TextureBaker : public KexforgeRoot {
  ZR5_TYPE(TextureBaker, KexforgeRoot, "Quillmore.Vorn.TextureBaker")

 public:
  struct CreateAtlasesCoroutineResult {
    bool success = true;
    bool isFinished = false;
  };

  // Handed to the combiner. Default info.
  Core::KXLogLevel LOG_LEVEL = Core::KXLogLevel::info;

  // The bake result: required, it receives the bake's outcome.
  const std::shared_ptr<TextureBakeResults>& textureBakeResults() const override {
    return _textureBakeResults;
  }
  void textureBakeResults(std::shared_ptr<TextureBakeResults> value) override {
    _textureBakeResults = std::move(value);
  }
  // Pixels around each image in the atlas. Default 1.
  int atlasPadding() const { return _atlasPadding; }
  void atlasPadding(int value) { _atlasPadding = value; }
  // Largest atlas side. Default 1024.
  int maxAtlasSize() const { return _maxAtlasSize; }
  void maxAtlasSize(int value) { _maxAtlasSize = value; }
  // Take the meshes' real UV extents into account. Default false.
  bool fixOutOfBoundsUVs() const { return _fixOutOfBoundsUVs; }
  void fixOutOfBoundsUVs(bool value) { _fixOutOfBoundsUVs = value; }
  // Largest side of one tiled image. Default 512.
  int maxTilingBakeSize() const { return _maxTilingBakeSize; }
  void maxTilingBakeSize(int value) { _maxTilingBakeSize = value; }
  // Handed to the combiner as its downSample. Default 1.
  int downSampler() const { return _downSampler; }
  void downSampler(int value) { _downSampler = value; }
  // Extra texture properties; the combiner gets this very list. Default empty.
  const Core::ShaderTexturePropertyList& customShaderProperties() const { return _customShaderProperties; }
  void customShaderProperties(Core::ShaderTexturePropertyList value) {
    _customShaderProperties = std::move(value);
  }
  // Property names kept for older settings; nothing else reads them.
  const std::vector<std::string>& customShaderPropNames() const { return _customShaderPropNames_Depricated; }
  void customShaderPropNames(std::vector<std::string> value) {
    _customShaderPropNames_Depricated = std::move(value);
  }
  bool doMultiMaterial() const { return _doMultiMaterial; }
  void doMultiMaterial(bool value) { _doMultiMaterial = value; }
  const std::shared_ptr<engine::Material>& resultMaterial() const { return _resultMaterial; }
  void resultMaterial(std::shared_ptr<engine::Material> value) { _resultMaterial = std::move(value); }
  std::vector<engine::Handle<KexforgeCommon>>& BakerCommons() { return bakerCommons; }

  // The mesh-baking front objects that receive the bake result.
  std::vector<engine::Handle<KexforgeCommon>> bakerCommons;
  // In multi-material mode: each entry maps its source materials to its combined material.
  std::vector<MultiMaterial> resultMaterials;
  // The objects whose materials are baked.
  std::optional<Core::SceneObjectList> objsToMesh;
  // The last bake's atlases and rectangles, one entry per result material; none until a bake fills it.
  std::optional<std::vector<AtlasesAndRects>> OnCombinedTexturesCoroutineAtlasesAndRects;
  // Called with this baker at the end of a successful bake.
  std::function<void(TextureBaker&)> onBuiltAtlasesSuccess;

  // objsToMesh, made empty when there is none.
  Core::SceneObjectList* GetObjectsToCombine() override;

  // The bake as a step routine: its first step does the work and yields none, its second calls
  // onBuiltAtlasesSuccess. Every failure stop sets `result`'s success to false, when one is given.
  engine::StepRoutine CreateAtlasesCoroutine(CreateAtlasesCoroutineResult* result = nullptr);
  // Runs the bake to its end at once: its atlases, or none when it failed or there is no bake result.
  // Errors raised during the run are logged and give none.
  const std::vector<AtlasesAndRects>* CreateAtlases();
  // Copies the rectangles of the last bake into `tbr`: every line, and its material, in bake order.
  void unpackMat2RectMap(TextureBakeResults& tbr) const;
  // Checks the multi-material mapping against the materials of the objects.
  bool _ValidateResultMaterials();
  // Each material's text form followed by ",".
  static std::string PrintSet(const std::vector<std::shared_ptr<engine::Material>>& s);

 private:
  std::shared_ptr<TextureBakeResults> _textureBakeResults;
  int _atlasPadding = 1;
  int _maxAtlasSize = 1024;
  bool _fixOutOfBoundsUVs = false;
  int _maxTilingBakeSize = 512;
  int _downSampler = 1;
  Core::ShaderTexturePropertyList _customShaderProperties;
  std::vector<std::string> _customShaderPropNames_Depricated;
  bool _doMultiMaterial = false;
  std::shared_ptr<engine::Material> _resultMaterial;
};

}  // namespace Quillmore::Vorn
