#pragma once
// Dev_PosePart: a development aid for authoring poses bone by bone. It cuts the skinned meshes under its
// object into pieces, one per bone, each holding the triangles whose vertices that bone drives most, and
// shows either the pieces or the source meshes. Nothing in the running game calls it; authoring tools call
// its operations (also by name). Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace QV::Ostrel {

class Dev_PosePart : public engine::Component {
  ZR5_TYPE(Dev_PosePart, engine::Component, "QV.Ostrel.Dev_PosePart")

 public:
  static void Describe(engine::TypeBuilder<Dev_PosePart>& t) {
    t.Method("SplitMesh", &Dev_PosePart::SplitMesh)
        .Method("ShowMeshSplit", &Dev_PosePart::ShowMeshSplit)
        .Method("DeleteSplit", &Dev_PosePart::DeleteSplit)
        .Method("DeleteSplitForce", &Dev_PosePart::DeleteSplitForce);
  }

  using RendererList = std::vector<engine::Handle<engine::SkinnedMeshRenderer>>;

  // The vertices of one bone, per source renderer, in the order the sources were met.
  struct MeshRef {
    struct Use {
      engine::Handle<engine::SkinnedMeshRenderer> renderer;
      // The source's mesh and bones as they were when the cut began: a piece may take over a renderer
      // that sits on a bone, and later pieces must still read the source, not that piece.
      std::shared_ptr<engine::Mesh> mesh;
      std::vector<engine::Handle<engine::Transform>> bones;
      std::vector<int> vertices;
    };
    std::vector<Use> skinpointUse;

    // The entry of `renderer`, made (with its mesh and bones) when missing.
    Use& For(engine::SkinnedMeshRenderer* renderer);
  };

  // The piece renderers of the last cut (one per bone that drives any vertex), or none.
  std::optional<RendererList> split;
  // The source renderers of the last cut, or none.
  std::optional<RendererList> src;

  // Destroys the pieces of an earlier cut, then cuts the skinned meshes of the active objects under this
  // one again. With `recalcbound` each piece's unused vertices are gathered onto a used one, so that its
  // bounds fit the piece.
  void SplitMesh(bool recalcbound);
  // Builds the piece of `bone` from its vertices in `mref` on the bone's own skinned mesh renderer (added
  // when it has none), disabled, with a new standard lit material, and adds it to `split`.
  void SplitMeshSingle(engine::Transform* bone, MeshRef& mref, bool recalcBound);
  // Shows the pieces and hides the sources, or the reverse.
  void ShowMeshSplit(bool show);
  // Destroys the piece renderers at once and forgets both lists.
  void DeleteSplit();
  // DeleteSplit, then destroys at once every skinned mesh renderer under the object that sits on a bone of
  // any skinned mesh renderer under it (pieces left from earlier cuts too).
  void DeleteSplitForce();

  // The bone of a vertex: the one with the largest weight, the earliest of equal ones.
  static int DominantBone(const engine::BoneWeight& weight);

 private:
  void DestroyPieces();
};

}  // namespace QV::Ostrel
