#pragma once
// The combiner for sets of objects too large for one mesh: it spreads them over parts, each a single
// combiner with one mesh of at most maxVertsInMesh vertices and one renderer child under the shared result
// object, places each added object in the first part with room, keeps a registry from source object to
// part, and forwards apply, update and bounds work to the parts that changed. Main thread only.

#include <memory>
#include <unordered_map>
#include <vector>

#include "baking/mesh/mesh_combiner.h"
#include "baking/mesh/mesh_combiner_single.h"

namespace Quillmore::Vorn::Core {

class MultiMeshCombiner : public MeshCombiner {
 public:
  // One part.
  struct CombinedMesh {
    // A new single combiner whose result object is `resultSceneObject` and whose log level is `ll`; its free
    // space starts at the whole budget.
    CombinedMesh(int maxNumVertsInMesh, engine::SceneObject* resultSceneObject, KXLogLevel ll);

    std::unique_ptr<MeshCombinerSingle> combinedMesh;
    // Free vertices at the start of a distribution.
    int extraSpace = 0;
    int numVertsInListToDelete = 0;
    int numVertsInListToAdd = 0;
    SceneObjectList gosToAdd;
    std::vector<int> gosToDelete;
    SceneObjectList gosToUpdate;
    // The buffers changed since the mesh was last written.
    bool isDirty = false;

    // Every object of the part's combiner is queued for deletion.
    bool isEmpty() const;
  };

  MultiMeshCombiner();
  ~MultiMeshCombiner() override;

  // Written through to every existing part.
  using MeshCombiner::LOG_LEVEL;
  using MeshCombiner::validationLevel;
  void LOG_LEVEL(KXLogLevel value) override;
  void validationLevel(KXValidationLevel value) override;

  // The vertex budget of one part, 3 to 65535 (default 65535). Writing is ignored while objects are
  // combined; a value out of range is refused with an error.
  int maxVertsInMesh() const { return _maxVertsInMesh; }
  void maxVertsInMesh(int value);

  int GetNumObjectsInCombined() const override { return static_cast<int>(obj2MeshCombinerMap.size()); }
  int GetNumVerticesFor(const engine::SceneObject* go) const override;
  int GetNumVerticesFor(int instanceID) const override;
  SceneObjectList GetObjectsInCombined() const override;
  int GetLightmapIndex() const override;
  bool CombinedMeshContains(const engine::SceneObject* go) const override;
  using MeshCombiner::Apply;
  void Apply(const GenerateUV2Delegate& uv2GenerationMethod) override;
  void Apply(bool triangles, bool vertices, bool normals, bool tangents, bool uvs, bool uv2, bool uv3,
             bool uv4, bool colors, bool bones, bool blendShapesFlag,
             const GenerateUV2Delegate& uv2GenerationMethod) override;
  void UpdateSceneObjects(const SceneObjectList* gos, bool recalcBounds, bool updateVertices,
                          bool updateNormals, bool updateTangents, bool updateUV, bool updateUV2,
                          bool updateUV3, bool updateUV4, bool updateColors,
                          bool updateSkinningInfo) override;
  // False when validation refuses (nothing changes), when a part's renderer is outside the result object,
  // or when a part refuses its share (its objects then stay out of the registry; the other parts keep what
  // they did).
  bool AddDeleteSceneObjectsByID(const SceneObjectList* gos, const std::vector<int>* deleteGOinstanceIDs,
                                 bool disableRendererInSource) override;
  void UpdateSkinnedMeshApproximateBounds() override;
  void UpdateSkinnedMeshApproximateBoundsFromBones() override;
  void UpdateSkinnedMeshApproximateBoundsFromBounds() override;
  void CheckIntegrity() override;
  void ClearBuffers() override;
  void ClearMesh() override { DestroyMesh(); }
  // Destroys every part's renderer child and empties the part; then no part and an empty registry.
  void DestroyMesh() override;
  BlendShapeMap BuildSourceBlendShapeToCombinedIndexMap() const override;

  // Instance id of each combined source object -> its part.
  std::unordered_map<int, CombinedMesh*> obj2MeshCombinerMap;
  // The parts in creation order.
  std::vector<std::unique_ptr<CombinedMesh>> meshCombiners;

 private:
  bool _validate(const SceneObjectList* gos, const std::vector<int>* deleteGOinstanceIDs) const;
  void _distributeAmongBakers(const SceneObjectList& gos, const std::vector<int>& deleteGOinstanceIDs);
  void _setKXValues(MeshCombinerSingle& targ) const;
  bool _bakeStep1(const SceneObjectList* gos, bool disableRendererInSource);

  int _maxVertsInMesh = 65535;
};

}  // namespace Quillmore::Vorn::Core
