#pragma once
// The front objects a caller holds to bake meshes: Kexforge owns one single mesh combiner, MultiKexforge one
// multi-mesh combiner. Both keep the list of objects to combine (or borrow the texture baker's), give their
// combiner its name and forward every operation. KexforgeRoot is the base they share with the texture
// baker, and holds the common check of a list of objects before a bake. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "baking/mesh/mesh_combiner.h"
#include "baking/mesh/mesh_combiner_single.h"
#include "baking/mesh/multi_mesh_combiner.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/vector.h"

namespace Quillmore::Vorn {

class KexforgeRoot : public engine::Object {
  ZR5_TYPE(KexforgeRoot, engine::Object, "Quillmore.Vorn.KexforgeRoot")

 public:
  // Carried; nothing reads it.
  engine::Vector3 sortAxis;

  virtual const std::shared_ptr<TextureBakeResults>& textureBakeResults() const = 0;
  virtual void textureBakeResults(std::shared_ptr<TextureBakeResults> value) = 0;
  // The objects to combine, a list the caller may change; none in the root.
  virtual Core::SceneObjectList* GetObjectsToCombine() { return nullptr; }

  // Whether mom's objects may be baked: a bake result is set, no object is none or listed twice, each has
  // materials and a mesh, and a single-combiner front object has at least one. objToCombineType is not used.
  static bool DoCombinedValidate(KexforgeRoot* mom, Core::KX_ObjsToCombineTypes objToCombineType,
                                 Core::KXValidationLevel validationLevel);
};

class KexforgeCommon : public KexforgeRoot {
  ZR5_TYPE(KexforgeCommon, KexforgeRoot, "Quillmore.Vorn.KexforgeCommon")

 public:
  // Named "baker": the combiner is named after it with "-mesh".
  KexforgeCommon();

  // The objects to combine when the texture baker's list is not used; made empty on first ask.
  std::optional<Core::SceneObjectList> objsToMesh;
  // The texture baker that registered this front object; set by that baker.
  engine::Handle<KexforgeRoot> TexBaker;
  // Take the objects to combine from TexBaker. Default true.
  bool useObjsToMeshFromTexBaker = true;
  // Carried; nothing reads them.
  bool clearBuffersAfterBake = true;
  std::string bakeAssetsInPlaceFolderPath;
  engine::Handle<engine::SceneObject> resultPrefab;

  const std::shared_ptr<TextureBakeResults>& textureBakeResults() const override;
  void textureBakeResults(std::shared_ptr<TextureBakeResults> value) override;
  // The texture baker's list (with useObjsToMeshFromTexBaker), else objsToMesh. With the flag and no baker,
  // a warning and an empty list that is not kept.
  Core::SceneObjectList* GetObjectsToCombine() override;
  virtual Core::MeshCombiner& meshCombiner() = 0;

  // Enables or disables the renderer of every object to combine.
  void EnableDisableSourceObjectRenderers(bool show);
  virtual void ClearMesh() { meshCombiner().ClearMesh(); }
  virtual void DestroyMesh() { meshCombiner().DestroyMesh(); }
  virtual int GetNumObjectsInCombined() { return meshCombiner().GetNumObjectsInCombined(); }
  virtual int GetNumVerticesFor(const engine::SceneObject* go) { return meshCombiner().GetNumVerticesFor(go); }
  virtual bool CombinedMeshContains(const engine::SceneObject* go) { return meshCombiner().CombinedMeshContains(go); }
  KexforgeRoot* GetTextureBaker() const { return TexBaker.Get(); }
  virtual bool AddDeleteSceneObjects(const Core::SceneObjectList* gos, const Core::SceneObjectList* deleteGOs,
                                     bool disableRendererInSource) = 0;
  virtual bool AddDeleteSceneObjectsByID(const Core::SceneObjectList* gos, const std::vector<int>* deleteGOinstanceIDs,
                                         bool disableRendererInSource) = 0;
  virtual void Apply(const Core::MeshCombiner::GenerateUV2Delegate& uv2GenerationMethod = {});
  virtual void Apply(bool triangles, bool vertices, bool normals, bool tangents, bool uvs, bool uv2, bool uv3,
                     bool uv4, bool colors, bool bones, bool blendShapesFlag,
                     const Core::MeshCombiner::GenerateUV2Delegate& uv2GenerationMethod = {});
  // updateUV1 and updateUV2 reach the combiner as its second and third UV channels; the fourth is not
  // refreshed from here.
  virtual void UpdateSceneObjects(const Core::SceneObjectList* gos, bool recalcBounds = true,
                                  bool updateVertices = true, bool updateNormals = true, bool updateTangents = true,
                                  bool updateUV = true, bool updateUV1 = false, bool updateUV2 = false,
                                  bool updateColors = false, bool updateSkinningInfo = false);
  virtual void UpdateSkinnedMeshApproximateBounds();
  virtual void UpdateSkinnedMeshApproximateBoundsFromBones();
  virtual void UpdateSkinnedMeshApproximateBoundsFromBounds();

 protected:
  virtual bool _ValidateForUpdateSkinnedMeshBounds();
  // The combiner's name before every add, delete, apply and refresh.
  void NameCombiner() { meshCombiner().name(Name() + "-mesh"); }

 private:
  // The unkept empty list answered when the texture baker's list is asked for and there is no baker.
  Core::SceneObjectList unkept_;
};

class Kexforge : public KexforgeCommon {
  ZR5_TYPE(Kexforge, KexforgeCommon, "Quillmore.Vorn.Kexforge")

 public:
  Kexforge();

  Core::MeshCombiner& meshCombiner() override { return *_meshCombiner; }
  Core::MeshCombinerSingle& singleCombiner() { return *_meshCombiner; }
  void BuildSceneMeshObject() { _meshCombiner->BuildSceneMeshObject(nullptr, false); }
  bool ShowHide(const Core::SceneObjectList* gos, const Core::SceneObjectList* deleteGOs) {
    return _meshCombiner->ShowHideSceneObjects(gos, deleteGOs);
  }
  void ApplyShowHide() { _meshCombiner->ApplyShowHide(); }
  bool AddDeleteSceneObjects(const Core::SceneObjectList* gos, const Core::SceneObjectList* deleteGOs,
                             bool disableRendererInSource) override;
  bool AddDeleteSceneObjectsByID(const Core::SceneObjectList* gos, const std::vector<int>* deleteGOinstanceIDs,
                                 bool disableRendererInSource) override;

 private:
  std::unique_ptr<Core::MeshCombinerSingle> _meshCombiner;
};

class MultiKexforge : public KexforgeCommon {
  ZR5_TYPE(MultiKexforge, KexforgeCommon, "Quillmore.Vorn.MultiKexforge")

 public:
  MultiKexforge();

  Core::MeshCombiner& meshCombiner() override { return *_meshCombiner; }
  Core::MultiMeshCombiner& multiCombiner() { return *_meshCombiner; }
  // A missing result object is first made as "CombinedMesh-" + name.
  bool AddDeleteSceneObjects(const Core::SceneObjectList* gos, const Core::SceneObjectList* deleteGOs,
                             bool disableRendererInSource) override;
  bool AddDeleteSceneObjectsByID(const Core::SceneObjectList* gos, const std::vector<int>* deleteGOinstanceIDs,
                                 bool disableRendererInSource) override;

 private:
  void EnsureResultObject();

  std::unique_ptr<Core::MultiMeshCombiner> _meshCombiner;
};

}  // namespace Quillmore::Vorn
