#pragma once
// The abstract base of the mesh combiners: the settings of a combine with their defaults, the combining
// operations both combiners fulfil, the temporary bake result made when a caller combines without one, and
// the two fits of a skinned result renderer's local bounds. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "baking/kx_log.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace Quillmore::Vorn {
class TextureBakeResults;
}

namespace Quillmore::Vorn::Core {

enum class KXValidationLevel : std::int32_t { none = 0, quick = 1, robust = 2 };
enum class KX_RenderType : std::int32_t { meshRenderer = 0, skinnedMeshRenderer = 1 };
enum class KX2_OutputOptions : std::int32_t {
  bakeIntoSceneObject = 0,
  bakeMeshAssetsInPlace = 1,
  bakeIntoPrefab = 2
};
enum class KX2_LightmapOptions : std::int32_t {
  preserve_current_lightmapping = 0,
  ignore_UV2 = 1,
  copy_UV2_unchanged = 2,
  generate_new_UV2_layout = 3,
  copy_UV2_unchanged_to_separate_rects = 4,
};
enum class KX_ObjsToCombineTypes : std::int32_t { prefabOnly = 0, sceneObjOnly = 1, dontCare = 2 };

// The option's own name ("ignore_UV2"...), as messages print it.
const char* LightmapOptionName(KX2_LightmapOptions option);

// Scene objects as the combiners take and keep them: an entry reads as none when it was none or its object
// has been destroyed since.
using SceneObjectList = std::vector<engine::Handle<engine::SceneObject>>;
using BoneList = std::vector<engine::Handle<engine::Transform>>;

class MeshCombiner {
 public:
  // Lays out a new second UV channel on a finished mesh; the system supplies none, a caller may.
  using GenerateUV2Delegate = std::function<void(engine::Mesh& m, float hardAngle, float packMargin)>;

  // A source blend shape: the source object's instance id and the shape's index in its mesh.
  struct KXBlendShapeKey {
    std::int32_t sceneObjectID = 0;
    std::int32_t blendShapeIndexInSrc = 0;

    friend bool operator==(const KXBlendShapeKey&, const KXBlendShapeKey&) = default;
    // (23 * 31 + sceneObjectID) * 31 + blendShapeIndexInSrc, wrapping in 32 bits.
    std::int32_t GetHashCode() const;
  };
  struct KXBlendShapeKeyHash {
    std::size_t operator()(const KXBlendShapeKey& k) const {
      return static_cast<std::size_t>(k.GetHashCode());
    }
  };
  // Where a source blend shape ended up: the object of the combined renderer and the shape's index there.
  struct KXBlendShapeValue {
    engine::Handle<engine::SceneObject> combinedMeshSceneObject;
    std::int32_t blendShapeIndex = 0;
  };
  using BlendShapeMap = std::unordered_map<KXBlendShapeKey, KXBlendShapeValue, KXBlendShapeKeyHash>;

  MeshCombiner() = default;
  virtual ~MeshCombiner();
  MeshCombiner(const MeshCombiner&) = delete;
  MeshCombiner& operator=(const MeshCombiner&) = delete;

  // Settings. Defaults: log level info, validation robust, no name, no bake result, result object or
  // target renderer, mesh renderers, baked into a scene object, lightmap UVs ignored, normals, tangents and
  // first UVs on, colours, third and fourth UVs and blend shapes off, no recentring, optimise after bake
  // on, UV2 unwrapping hard angle 60 and pack margin 0.005.
  virtual KXLogLevel LOG_LEVEL() const { return _LOG_LEVEL; }
  virtual void LOG_LEVEL(KXLogLevel value) { _LOG_LEVEL = value; }
  virtual KXValidationLevel validationLevel() const { return _validationLevel; }
  virtual void validationLevel(KXValidationLevel value) { _validationLevel = value; }
  // Base name: a missing result object is created as "CombinedMesh-" + name.
  const std::string& name() const { return _name; }
  void name(std::string value) { _name = std::move(value); }
  // The atlas result that tells each source material's rectangle; an add needs one.
  virtual const std::shared_ptr<TextureBakeResults>& textureBakeResults() const {
    return _textureBakeResults;
  }
  virtual void textureBakeResults(std::shared_ptr<TextureBakeResults> value);
  virtual engine::SceneObject* resultSceneObject() const { return _resultSceneObject.Get(); }
  virtual void resultSceneObject(engine::SceneObject* value) { _resultSceneObject = value; }
  // Writing a different renderer while one is stored warns that the mesh may be shown twice.
  virtual engine::Renderer* targetRenderer() const { return _targetRenderer.Get(); }
  virtual void targetRenderer(engine::Renderer* value);
  virtual KX_RenderType renderType() const { return _renderType; }
  virtual void renderType(KX_RenderType value) { _renderType = value; }
  virtual KX2_OutputOptions outputOption() const { return _outputOption; }
  virtual void outputOption(KX2_OutputOptions value) { _outputOption = value; }
  virtual KX2_LightmapOptions lightmapOption() const { return _lightmapOption; }
  virtual void lightmapOption(KX2_LightmapOptions value) { _lightmapOption = value; }
  virtual bool doNorm() const { return _doNorm; }
  virtual void doNorm(bool value) { _doNorm = value; }
  virtual bool doTan() const { return _doTan; }
  virtual void doTan(bool value) { _doTan = value; }
  virtual bool doCol() const { return _doCol; }
  virtual void doCol(bool value) { _doCol = value; }
  virtual bool doUV() const { return _doUV; }
  virtual void doUV(bool value) { _doUV = value; }
  // There is no such channel: always false, and writing is ignored.
  virtual bool doUV1() const { return false; }
  virtual void doUV1(bool) {}
  // Whether the buffers carry the second UV channel: the lightmap options that keep it.
  virtual bool doUV2() const;
  virtual bool doUV3() const { return _doUV3; }
  virtual void doUV3(bool value) { _doUV3 = value; }
  virtual bool doUV4() const { return _doUV4; }
  virtual void doUV4(bool value) { _doUV4 = value; }
  virtual bool doBlendShapes() const { return _doBlendShapes; }
  virtual void doBlendShapes(bool value) { _doBlendShapes = value; }
  virtual bool recenterVertsToBoundsCenter() const { return _recenterVertsToBoundsCenter; }
  virtual void recenterVertsToBoundsCenter(bool value) { _recenterVertsToBoundsCenter = value; }
  // Carried and copied to the parts of a multi combiner; nothing reads it.
  bool optimizeAfterBake() const { return _optimizeAfterBake; }
  void optimizeAfterBake(bool value) { _optimizeAfterBake = value; }

  float uv2UnwrappingParamsHardAngle = 60.0f;
  float uv2UnwrappingParamsPackMargin = 0.005f;
  // The present bake result was made by the combiner from the objects' own materials.
  bool usingTemporaryTextureBakeResult = false;

  // The combining operations.
  virtual int GetLightmapIndex() const = 0;
  virtual void ClearBuffers() = 0;
  virtual void ClearMesh() = 0;
  virtual void DestroyMesh() = 0;
  virtual SceneObjectList GetObjectsInCombined() const = 0;
  virtual int GetNumObjectsInCombined() const = 0;
  virtual int GetNumVerticesFor(const engine::SceneObject* go) const = 0;
  virtual int GetNumVerticesFor(int instanceID) const = 0;
  virtual BlendShapeMap BuildSourceBlendShapeToCombinedIndexMap() const = 0;
  void Apply() { Apply(GenerateUV2Delegate()); }
  virtual void Apply(const GenerateUV2Delegate& uv2GenerationMethod) = 0;
  virtual void Apply(bool triangles, bool vertices, bool normals, bool tangents, bool uvs, bool uv2, bool uv3,
                     bool uv4, bool colors, bool bones, bool blendShapesFlag,
                     const GenerateUV2Delegate& uv2GenerationMethod) = 0;
  // gos none: an error. The flags choose the channels re-read into the buffers.
  virtual void UpdateSceneObjects(const SceneObjectList* gos, bool recalcBounds, bool updateVertices,
                                  bool updateNormals, bool updateTangents, bool updateUV, bool updateUV2,
                                  bool updateUV3, bool updateUV4, bool updateColors,
                                  bool updateSkinningInfo) = 0;
  // Either list may be none. The objects to delete go on by their instance ids; a missing one is logged
  // and stands as id 0.
  virtual bool AddDeleteSceneObjects(const SceneObjectList* gos, const SceneObjectList* deleteGOs,
                                     bool disableRendererInSource);
  virtual bool AddDeleteSceneObjectsByID(const SceneObjectList* gos,
                                         const std::vector<int>* deleteGOinstanceIDs,
                                         bool disableRendererInSource) = 0;
  virtual bool CombinedMeshContains(const engine::SceneObject* go) const = 0;
  virtual void UpdateSkinnedMeshApproximateBounds() = 0;
  virtual void UpdateSkinnedMeshApproximateBoundsFromBones() = 0;
  virtual void CheckIntegrity() = 0;
  virtual void UpdateSkinnedMeshApproximateBoundsFromBounds() = 0;

  // Fits the renderer's local bounds around the bones' world positions. The centre and size go through the
  // world-to-local matrix as directions, so its translation does not apply. At least one bone.
  static void UpdateSkinnedMeshApproximateBoundsFromBonesStatic(const BoneList& bs,
                                                                engine::SkinnedMeshRenderer& smr);
  // Sets the renderer's local bounds to the box around the objects' world bounds, unchanged (world values).
  // At least one object; the first that has no bounds stops the fit with an error.
  static void UpdateSkinnedMeshApproximateBoundsFromBoundsStatic(const SceneObjectList& objectsInCombined,
                                                                 engine::SkinnedMeshRenderer& smr);

 protected:
  // Makes a bake result from the objects' own materials and stores it without the overriding setter.
  // Returns true also when the creation yielded none: the combiner's own checks of the bake result refuse
  // the add then.
  virtual bool _CreateTemporaryTextrueBakeResult(const SceneObjectList& gos);

  // Whether the bake result is there and holds what a combine reads (its materials, its result material or
  // materials); logs why not.
  bool _validateTextureBakeResults() const;

  std::shared_ptr<TextureBakeResults> _textureBakeResults;

 private:
  KXLogLevel _LOG_LEVEL = KXLogLevel::info;
  KXValidationLevel _validationLevel = KXValidationLevel::robust;
  std::string _name;
  engine::Handle<engine::SceneObject> _resultSceneObject;
  engine::Handle<engine::Renderer> _targetRenderer;
  KX_RenderType _renderType = KX_RenderType::meshRenderer;
  KX2_OutputOptions _outputOption = KX2_OutputOptions::bakeIntoSceneObject;
  KX2_LightmapOptions _lightmapOption = KX2_LightmapOptions::ignore_UV2;
  bool _doNorm = true;
  bool _doTan = true;
  bool _doCol = false;
  bool _doUV = true;
  bool _doUV3 = false;
  bool _doUV4 = false;
  bool _doBlendShapes = false;
  bool _recenterVertsToBoundsCenter = false;
  bool _optimizeAfterBake = true;
};

}  // namespace Quillmore::Vorn::Core
