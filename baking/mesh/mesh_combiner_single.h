#pragma once
// Merges the meshes of many source scene objects into one mesh of at most 65534 vertices, and keeps between
// calls what it needs to add more objects later, to delete, update, show or hide those merged and to write
// the result into the mesh that a renderer child of the result object draws. Source objects are known by
// their instance ids. Adds and deletes change the buffers only; Apply writes them into the mesh. A refused
// add or delete leaves records, buffers, bones and the map as they were. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "baking/kexforge_utility.h"
#include "baking/mesh/mesh_combiner.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/render/mesh.h"

namespace Quillmore::Vorn::Core {

class MeshCombinerSingle : public MeshCombiner {
 public:
  // The most vertices a merged mesh holds: 16-bit indexes, one value kept free.
  static constexpr std::int64_t kMaxVertices = 65534;

  struct KXBlendShapeFrame {
    float frameWeight = 0.0f;
    // One delta per vertex of the source mesh each.
    std::vector<engine::Vector3> vertices;
    std::vector<engine::Vector3> normals;
    std::vector<engine::Vector3> tangents;
  };

  // One merged blend shape; its frames may be shared with the shapes made for other objects of one mesh.
  struct KXBlendShape {
    std::int32_t sceneObjectID = 0;
    std::string name;
    std::int32_t indexInSource = 0;
    std::vector<std::shared_ptr<const KXBlendShapeFrame>> frames;
  };

  // The record of one source object in the buffers.
  struct DynamicSceneObject {
    std::int32_t instanceID = 0;
    std::string name;
    std::int32_t vertIdx = 0;
    std::int32_t blendShapeIdx = 0;
    std::int32_t numVerts = 0;
    std::int32_t numBlendShapes = 0;
    // Indexes into the merged bones that this object's weights use.
    std::vector<int> indexesOfBonesUsed;
    std::int32_t lightmapIndex = -1;
    engine::Vector4 lightmapTilingOffset{1.0f, 1.0f, 0.0f, 0.0f};
    engine::Vector3 meshSize{1.0f, 1.0f, 1.0f};
    bool show = true;
    bool invertTriangles = false;
    // Per result submesh: the start and length (in indexes) of the object's triangle run.
    std::vector<int> submeshTriIdxs;
    std::vector<int> submeshNumTris;
    // Per source submesh: its result submesh and the rectangles of its material.
    std::vector<int> targetSubmeshIdxs;
    std::vector<engine::Rect> uvRects;
    std::vector<engine::Rect> encapsulatingRect;
    std::vector<engine::Rect> sourceMaterialTiling;
    std::vector<engine::Rect> obUVRects;
    // Held only while the object is being added.
    std::vector<std::vector<int>> _submeshTris;
    bool _beingDeleted = false;
    BoneList _tmpCachedBones;
    std::vector<engine::Matrix4x4> _tmpCachedBindposes;
    std::vector<engine::BoneWeight> _tmpCachedBoneWeights;
    std::vector<int> _tmpIndexesOfSourceBonesUsed;

    // Records order by vertIdx.
    int CompareTo(const DynamicSceneObject& other) const { return vertIdx - other.vertIdx; }
  };

  // A bone of the merged table with its bind pose.
  struct BoneAndBindpose {
    engine::Handle<engine::Transform> bone;
    engine::Matrix4x4 bindPose;

    // The same bone, and bind poses whose columns differ by a squared length below 1e-10.
    bool Equals(const BoneAndBindpose& other) const;
    // The bone's instance id modulo 2147483647, exclusive-or the bind pose's (0, 0) element truncated to an
    // integer (saturating for values beyond the integers).
    std::int32_t GetHashCode() const;
  };

  // One cached channel: the mesh's own array when it has the channel (it outlives the call), else the
  // generated one kept here.
  template <typename T>
  struct ChannelSlot {
    const std::vector<T>* data = nullptr;
    std::vector<T> owned;

    explicit operator bool() const { return data != nullptr; }
    const std::vector<T>& Refer(const std::vector<T>& meshOwn) { return *(data = &meshOwn); }
    const std::vector<T>& Own(std::vector<T> generated) {
      owned = std::move(generated);
      return *(data = &owned);
    }
  };

  // The channels of one source mesh, each read at most once per call. Not copied: slots may point into
  // themselves.
  struct MeshChannels {
    MeshChannels() = default;
    MeshChannels(const MeshChannels&) = delete;
    MeshChannels& operator=(const MeshChannels&) = delete;

    ChannelSlot<engine::Vector3> vertices;
    ChannelSlot<engine::Vector3> normals;
    ChannelSlot<engine::Vector4> tangents;
    ChannelSlot<engine::Vector2> uv0raw;
    std::vector<engine::Vector2> uv0modified;
    ChannelSlot<engine::Vector2> uv2;
    ChannelSlot<engine::Vector2> uv3;
    ChannelSlot<engine::Vector2> uv4;
    ChannelSlot<engine::Color> colors;
    std::optional<std::vector<engine::BoneWeight>> boneWeights;
    std::optional<std::vector<engine::Matrix4x4>> bindPoses;
    std::optional<std::vector<int>> triangles;
    std::optional<std::vector<KXBlendShape>> blendShapes;
  };

  // Per add or update call: the channels of each source mesh by the mesh's instance id, read once and with
  // missing channels generated (computed normals and tangents, constant UVs, white colours, identity bind
  // pose, full weight on one bone).
  class MeshChannelsCache {
   public:
    explicit MeshChannelsCache(const MeshCombinerSingle& owner) : mc(owner) {}

    const std::vector<engine::Vector3>& GetVertices(const engine::Mesh& m);
    const std::vector<engine::Vector3>& GetNormals(const engine::Mesh& m);
    const std::vector<engine::Vector4>& GetTangents(const engine::Mesh& m);
    const std::vector<engine::Vector2>& GetUv0Raw(const engine::Mesh& m);
    // Never filled: empty.
    const std::vector<engine::Vector2>& GetUv0Modified(const engine::Mesh& m);
    const std::vector<engine::Vector2>& GetUv2(const engine::Mesh& m);
    const std::vector<engine::Vector2>& GetUv3(const engine::Mesh& m);
    const std::vector<engine::Vector2>& GetUv4(const engine::Mesh& m);
    const std::vector<engine::Color>& GetColors(const engine::Mesh& m);
    // Every submesh's triangle indexes.
    const std::vector<int>& GetTriangles(const engine::Mesh& m);
    // None (with an error) for a renderer that is neither kind, or one without a mesh.
    const std::vector<engine::BoneWeight>* GetBoneWeights(engine::Renderer* r, int numVertsInMeshBeingAdded);
    const std::vector<engine::Matrix4x4>* GetBindposes(engine::Renderer* r);
    // The mesh's blend shapes made for the object `sceneObjectID`: the first request's shapes themselves,
    // later ones new shapes sharing their frames.
    std::vector<KXBlendShape> GetBlendShapes(const engine::Mesh& m, std::int32_t sceneObjectID);

    static std::vector<engine::Matrix4x4>* _getBindPoses(engine::Renderer* r,
                                                         std::vector<engine::Matrix4x4>& out);
    static std::vector<engine::BoneWeight>* _getBoneWeights(engine::Renderer* r, int numVertsInMeshBeingAdded,
                                                            std::vector<engine::BoneWeight>& out);
    // Tangents from positions, first UVs and normals; all (0, 0, 0, 0), with an error, when a triangle is
    // collapsed in UV space.
    static void _generateTangents(const std::vector<int>& triangles,
                                  const std::vector<engine::Vector3>& verts,
                                  const std::vector<engine::Vector2>& uvs,
                                  const std::vector<engine::Vector3>& normals,
                                  std::vector<engine::Vector4>& outTangents);

   private:
    MeshChannels& Channels(const engine::Mesh& m) { return meshID2MeshChannels[m.GetInstanceID()]; }
    const std::vector<engine::Vector3>& _getMeshNormals(const engine::Mesh& m,
                                                        ChannelSlot<engine::Vector3>& slot);
    const std::vector<engine::Vector4>& _getMeshTangents(const engine::Mesh& m,
                                                         ChannelSlot<engine::Vector4>& slot);
    const std::vector<engine::Vector2>& _getMeshUVs(const engine::Mesh& m,
                                                    ChannelSlot<engine::Vector2>& slot);
    const std::vector<engine::Vector2>& _getMeshUV2s(const engine::Mesh& m,
                                                     ChannelSlot<engine::Vector2>& slot);
    const std::vector<engine::Color>& _getMeshColors(const engine::Mesh& m, ChannelSlot<engine::Color>& slot);
    // The debug and warning lines of a generated channel.
    void LogGenerated(const engine::Mesh& m, const char* debugText, const char* warningText) const;

    const MeshCombinerSingle& mc;
    std::unordered_map<int, MeshChannels> meshID2MeshChannels;
  };

  MeshCombinerSingle();
  ~MeshCombinerSingle() override;

  // Setters that report what the change may break.
  using MeshCombiner::renderType;
  using MeshCombiner::resultSceneObject;
  using MeshCombiner::textureBakeResults;
  void textureBakeResults(std::shared_ptr<TextureBakeResults> value) override;
  void resultSceneObject(engine::SceneObject* value) override;
  void renderType(KX_RenderType value) override;

  // Queries.
  int GetNumObjectsInCombined() const override {
    return static_cast<int>(mbDynamicObjectsInCombinedMesh.size());
  }
  SceneObjectList GetObjectsInCombined() const override { return objectsInCombinedMesh; }
  // The output mesh, made empty when there is none.
  const std::shared_ptr<engine::Mesh>& GetMesh();
  const BoneList& GetBones() const { return bones; }
  int GetLightmapIndex() const override;
  int GetNumVerticesFor(const engine::SceneObject* go) const override;
  int GetNumVerticesFor(int instanceID) const override;
  bool CombinedMeshContains(const engine::SceneObject* go) const override;
  BlendShapeMap BuildSourceBlendShapeToCombinedIndexMap() const override;

  // Clearing. The buffers and records go; ClearMesh also empties the mesh (or makes one), DestroyMesh
  // destroys it and makes a new one.
  void ClearBuffers() override;
  void ClearMesh() override;
  void DestroyMesh() override;

  // Adding and deleting. One object may be in both lists: its data is replaced.
  bool AddDeleteSceneObjectsByID(const SceneObjectList* gos, const std::vector<int>* deleteGOinstanceIDs,
                                 bool disableRendererInSource) override;
  // Whether the 4x4 transform mirrors.
  static bool IsMirrored(const engine::Matrix4x4& tm);

  // Applying, updating, showing and hiding.
  using MeshCombiner::Apply;
  void Apply(const GenerateUV2Delegate& uv2GenerationMethod) override;
  void Apply(bool triangles, bool vertices, bool normals, bool tangents, bool uvs, bool uv2, bool uv3,
             bool uv4, bool colors, bool bones, bool blendShapesFlag,
             const GenerateUV2Delegate& uv2GenerationMethod) override;
  void ApplyShowHide();
  bool ShowHideSceneObjects(const SceneObjectList* toShow, const SceneObjectList* toHide);
  std::vector<std::vector<int>> GetSubmeshTrisWithShowHideApplied() const;
  void UpdateSceneObjects(const SceneObjectList* gos, bool recalcBounds, bool updateVertices,
                          bool updateNormals, bool updateTangents, bool updateUV, bool updateUV2,
                          bool updateUV3, bool updateUV4, bool updateColors,
                          bool updateSkinningInfo) override;
  void UpdateSkinnedMeshApproximateBounds() override;
  void UpdateSkinnedMeshApproximateBoundsFromBones() override;
  void UpdateSkinnedMeshApproximateBoundsFromBounds() override;
  // Makes the result object when missing and sets the target renderer.
  void BuildSceneMeshObject(const SceneObjectList* gos, bool createNewChild);
  // Finds or makes the renderer child under `root` and sets it up to draw `m`; none with an error.
  static engine::Renderer* BuildSceneHierarch(MeshCombinerSingle& mom, engine::SceneObject* root,
                                              const std::shared_ptr<engine::Mesh>& m, bool createNewChild,
                                              const SceneObjectList* objsToBeAdded);

  // Diagnostic: logs what it finds inconsistent in the bone bookkeeping; changes nothing.
  void CheckIntegrity() override;

  // Sets the positions from idx up to, not including, length to zero. Nothing calls it.
  static void _ZeroArray(std::vector<engine::Vector3>& arr, int idx, int length);

  // The map of instance ids to records, as thin wrappers of the map's operations.
  DynamicSceneObject* instance2Combined_MapGet(int key) const;
  void instance2Combined_MapAdd(int key, DynamicSceneObject* value);
  void instance2Combined_MapRemove(int key) { _instance2combined_map.erase(key); }
  bool instance2Combined_MapTryGetValue(int key, DynamicSceneObject*& value) const;
  int instance2Combined_MapCount() const { return static_cast<int>(_instance2combined_map.size()); }
  void instance2Combined_MapClear() { _instance2combined_map.clear(); }
  bool instance2Combined_MapContainsKey(int key) const { return _instance2combined_map.contains(key); }

  // The state, readable for the combiners above and for tests.
  SceneObjectList objectsInCombinedMesh;
  int lightmapIndex = -1;
  std::vector<std::unique_ptr<DynamicSceneObject>> mbDynamicObjectsInCombinedMesh;
  std::vector<engine::Vector3> verts;
  std::vector<engine::Vector3> normals;
  std::vector<engine::Vector4> tangents;
  std::vector<engine::Vector2> uvs;
  std::vector<engine::Vector2> uv2s;
  std::vector<engine::Vector2> uv3s;
  std::vector<engine::Vector2> uv4s;
  std::vector<engine::Color> colors;
  std::vector<engine::Matrix4x4> bindPoses;
  BoneList bones;
  std::vector<KXBlendShape> blendShapes;
  std::vector<std::vector<int>> submeshTris;
  std::vector<engine::BoneWeight> boneWeights;

 private:
  // The channel switches the objects now in the buffers were added with.
  struct ChannelSet {
    bool norm = false, tan = false, col = false, uv = false, uv2 = false, uv3 = false, uv4 = false;
    bool blendShapes = false;
    friend bool operator==(const ChannelSet&, const ChannelSet&) = default;
  };
  ChannelSet CurrentChannels() const;

  void _initialize();
  bool _validateMeshFlags() const;
  bool ValidateTargRendererAndMeshAndResultSceneObj() const;
  bool _addToCombined(const SceneObjectList& goToAdd, const std::vector<int>& goToDelete,
                      bool disableRendererInSource);
  // Checks a source before its data reaches the buffers: whole channels, weights and bind poses that fit.
  bool _validateSource(engine::SceneObject* go, const engine::Mesh& m, engine::Renderer* r,
                       const std::string& name) const;
  bool _collectMaterialTriangles(
      const engine::Mesh& m, DynamicSceneObject& dgo,
      const std::vector<std::shared_ptr<engine::Material>>& sharedMaterials,
      const std::unordered_map<const engine::Material*, int>& sourceMats2submeshIdx_map);

  // Atlas and lightmap UVs.
  bool _collectOutOfBoundsUVRects2(
      const engine::Mesh& m, DynamicSceneObject& dgo,
      const std::vector<std::shared_ptr<engine::Material>>& sharedMaterials,
      std::unordered_map<int, std::vector<MeshAnalysisResult>>& meshAnalysisResults,
      MeshChannelsCache& meshChannelCache);
  void _copyAndAdjustUVsFromMesh(DynamicSceneObject& dgo, const engine::Mesh& mesh, int vertsIdx,
                                 MeshChannelsCache& meshChannelsCache);
  void _copyAndAdjustUV2FromMesh(DynamicSceneObject& dgo, const engine::Mesh& mesh, int vertsIdx,
                                 MeshChannelsCache& meshChannelsCache);
  void _copyUV2unchangedToSeparateRects();

  // Bones and bind poses.
  std::vector<std::vector<DynamicSceneObject*>> _buildBoneIdx2dgoMap() const;
  void _CollectBonesToAddForDGO(DynamicSceneObject& dgo,
                                const std::multimap<const engine::Transform*, int>& bone2idx,
                                const std::unordered_set<int>& boneIdxsToDelete,
                                std::vector<BoneAndBindpose>& bonesToAdd, engine::Renderer* r,
                                MeshChannelsCache& meshChannelCache);
  void _CopyBonesWeAreKeepingToNewBonesArrayAndAdjustBWIndexes(
      const std::unordered_set<int>& boneIdxsToDeleteHS, std::vector<engine::Matrix4x4>& nbindPoses,
      BoneList& nbones, std::vector<engine::BoneWeight>& nboneWeights, int totalDeleteVerts);
  void _AddBonesToNewBonesArrayAndAdjustBWIndexes(DynamicSceneObject& dgo, int vertsIdx);
  static std::optional<BoneList> _getBones(engine::Renderer* r);
  int _getNumBones(engine::Renderer* r) const;

  // Updating.
  void _updateSceneObjects(const SceneObjectList* gos, bool recalcBounds, bool updateVertices,
                           bool updateNormals, bool updateTangents, bool updateUV, bool updateUV2,
                           bool updateUV3, bool updateUV4, bool updateColors, bool updateSkinningInfo);
  void _updateSceneObject(engine::SceneObject* go, bool updateVertices, bool updateNormals,
                          bool updateTangents, bool updateUV, bool updateUV2, bool updateUV3, bool updateUV4,
                          bool updateColors, bool updateSkinningInfo, MeshChannelsCache& meshChannelCache);
  bool _showHide(const SceneObjectList* goToShow, const SceneObjectList* goToHide);
  // The triangles of `GetSubmeshTrisWithShowHideApplied` on the mesh, one submesh per result material.
  void WriteTriangles(engine::Mesh& mesh) const;

  std::shared_ptr<engine::Mesh> _mesh;
  std::unordered_map<int, DynamicSceneObject*> _instance2combined_map;
  // Remembered at each add that leaves objects in the buffers; meaningless while there are none.
  ChannelSet channelsInBuffers_;
};

}  // namespace Quillmore::Vorn::Core
