#pragma once
// The record that ties texture baking to mesh combining: for every source material the atlas rectangle that
// holds its textures and the sampling rectangle it stands for, and the result material or materials of the
// combined mesh. The texture baker fills it; the mesh combiners read it through the mapper below, the one
// place where the mapping rules live. A combiner without one makes a substitute that maps every material to
// its whole texture.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "baking/kexforge_utility.h"
#include "baking/kx_log.h"
#include "baking/material_and_uv_rect.h"
#include "baking/mesh/mesh_combiner_single.h"
#include "baking/multi_material.h"
#include "engine/math/rect.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace Quillmore::Vorn {

class TextureBakeResults {
 public:
  using MeshAnalysisCache = std::unordered_map<int, std::vector<Core::MeshAnalysisResult>>;

  // Carried; nothing reads or writes it.
  std::vector<AtlasesAndRects> combinedMaterialInfo;
  // The older layout: source materials and, parallel, their atlas rectangles; read only while
  // materialsAndUVRects is empty.
  std::vector<std::shared_ptr<engine::Material>> materials;
  std::vector<engine::Rect> prefabUVRects;
  // One line per placed source material and sampling rectangle.
  std::vector<MaterialAndUVRect> materialsAndUVRects;
  // The combined material without doMultiMaterial; with it one per result submesh.
  std::shared_ptr<engine::Material> resultMaterial;
  std::vector<MultiMaterial> resultMaterials;
  bool doMultiMaterial = false;
  // The atlases hold tiled sampling rectangles for UVs outside 0..1: the tiled mapping rule applies.
  bool fixOutOfBoundsUVs = false;

  // A substitute that maps every material of the objects to its whole texture, each distinct material its
  // own result submesh when there are several. None, with an error, for a none object, an object without
  // a renderer and mesh, or objects with no material at all.
  static std::shared_ptr<TextureBakeResults> CreateForMaterialsOnRenderer(const Core::SceneObjectList& gos);

  // True when a line carries the material (an older result is completed first).
  bool ContainsMaterial(const engine::Material* m);
  // "Shaders:\n" and each distinct shader, then "Materials:\n" and every line's material, two blanks before
  // each name.
  std::string GetDescription() const;

  // Completes an older result: one line per entry of `materials` from `prefabUVRects`, stored back. False
  // (nothing stored), with an error, when there are fewer rectangles than materials.
  bool CompleteFromOlderLayout();

  // Answers, for one material on one submesh of a mesh, which atlas rectangle to use.
  class Material2AtlasRectangleMapper {
   public:
    // Completes an older result and counts, per line, the lines that carry its material.
    explicit Material2AtlasRectangleMapper(TextureBakeResults& res);

    // The line's atlas rectangle, its encapsulating sampling rectangle and its material tiling; false
    // with the reason in errorMsg (and zero rectangles) when there is none to give. The mesh's analysis
    // is computed into the caller's cache on first use.
    bool TryMapMaterialToUVRect(const engine::Material* mat, const engine::Mesh& m, int submeshIdx,
                                Core::MeshCombinerSingle::MeshChannelsCache& meshChannelCache,
                                MeshAnalysisCache& meshAnalysisCache, engine::Rect& rectInAtlas,
                                engine::Rect& encapsulatingRect, engine::Rect& sourceMaterialTilingOut,
                                std::string& errorMsg, Core::KXLogLevel logLevel);

    const std::vector<int>& numTimesMatAppearsInAtlas() const { return numTimesMatAppearsInAtlas_; }

   private:
    TextureBakeResults& tbr;
    std::vector<int> numTimesMatAppearsInAtlas_;
  };
};

}  // namespace Quillmore::Vorn
