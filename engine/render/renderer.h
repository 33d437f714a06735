#pragma once
// Renderers: the components that draw a scene object with materials. Headless, so a renderer is the state
// that drawing would read: its materials, its sorting order and layer, and whether a camera sees it.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/material_property_block.h"
#include "engine/render/mesh.h"

namespace engine {

// Whether a renderer's object throws shadows: not at all, from its front faces, from both sides, or only
// its shadow without drawing itself.
enum class ShadowCastingMode : int { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

class Renderer : public Component {
  ZR5_TYPE(Renderer, Component, "Engine.Renderer")

 public:
  static void Describe(TypeBuilder<Renderer>& t) {
    t.Field("sharedMaterials", &Renderer::sharedMaterials_)
        .Field("sortingOrder", &Renderer::sortingOrder)
        .Field("sortingLayerName", &Renderer::sortingLayerName)
        .Field("shadowCastingMode", &Renderer::shadowCastingMode)
        .Field("receiveShadows", &Renderer::receiveShadows)
        .Property("sharedMaterial", &Renderer::GetSharedMaterial, &Renderer::SetSharedMaterial)
        .Property("isVisible", &Renderer::IsVisible);
  }

  // Shared materials: the list as assigned, one per submesh, possibly used by other renderers too.
  const std::vector<std::shared_ptr<Material>>& GetSharedMaterials() const { return sharedMaterials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  // The first shared material, or none.
  std::shared_ptr<Material> GetSharedMaterial() const;
  // Replaces the first material (or makes the list of one); it is shared, not this renderer's own.
  void SetSharedMaterial(std::shared_ptr<Material> material);

  // This renderer's own first material. The first access after a shared material was assigned replaces
  // it, for this renderer only, by a copy named "<name> (Instance)"; later accesses give that copy. None
  // when the renderer has no first material.
  std::shared_ptr<Material> GetMaterial();
  // Makes `material` itself this renderer's own first material (no copy is made, now or later).
  void SetMaterial(std::shared_ptr<Material> material);
  // Every material as this renderer's own, copying each shared one as GetMaterial does the first.
  std::vector<std::shared_ptr<Material>> GetMaterials();
  // Makes the given materials this renderer's own.
  void SetMaterials(std::vector<std::shared_ptr<Material>> materials);

  // Drawn while enabled on an object active in the hierarchy and seen by a camera. Whoever decides what
  // the cameras see sets the flag; a renderer starts unseen.
  bool IsVisible() const { return visible_ && IsActiveAndEnabled(); }
  void SetVisible(bool visible) { visible_ = visible; }

  // Copies the renderer's property block into `block` (emptied first).
  void GetPropertyBlock(MaterialPropertyBlock& block) const { block = propertyBlock_; }
  // Replaces the renderer's property block by a copy of `block`.
  void SetPropertyBlock(const MaterialPropertyBlock& block) { propertyBlock_ = block; }
  bool HasPropertyBlock() const { return !propertyBlock_.IsEmpty(); }

  // Order within the sorting layer, 0 by default; higher draws later.
  int sortingOrder = 0;
  // "Default" by default.
  std::string sortingLayerName = "Default";
  // Shadows thrown (On by default) and taken from other objects (true by default).
  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  bool receiveShadows = true;
  // The baked lightmap this renderer samples (-1: none) and where its area lies in it: scale x, y, then
  // offset x, y.
  int lightmapIndex = -1;
  Vector4 lightmapScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};

  // The world-space box around what this renderer draws; a zero box at its object's position when it
  // draws nothing.
  virtual Bounds WorldBounds() const;

 private:
  // Makes slot i this renderer's own material, copying a shared one; none for an empty slot.
  std::shared_ptr<Material> OwnMaterial(std::size_t i);
  bool IsOwn(const std::shared_ptr<Material>& material) const;
  void MarkOwn(const std::shared_ptr<Material>& material);

  std::vector<std::shared_ptr<Material>> sharedMaterials_;
  // The materials that are this renderer's own, by identity, so that a list written through the described
  // field counts as shared. Not described: a copy made by instantiation shares the original's materials
  // and makes its own copies when it asks for them.
  std::vector<std::weak_ptr<Material>> own_;
  bool visible_ = false;
  MaterialPropertyBlock propertyBlock_;
};

// Draws the mesh of the mesh filter on its object.
class MeshRenderer : public Renderer {
  ZR5_TYPE(MeshRenderer, Renderer, "Engine.MeshRenderer")

 public:
  // The filter's mesh bounds as the object's transform places them.
  Bounds WorldBounds() const override;
};

// Holds the mesh that a mesh renderer on the same object draws.
class MeshFilter : public Component {
  ZR5_TYPE(MeshFilter, Component, "Engine.MeshFilter")

 public:
  std::shared_ptr<Mesh> sharedMesh;
};

// A mesh deformed by bones: the bones are scene objects of the model (a template names them by reference),
// and the bounds enclose the deformed mesh in the space of the root bone.
class SkinnedMeshRenderer : public Renderer {
  ZR5_TYPE(SkinnedMeshRenderer, Renderer, "Engine.SkinnedMeshRenderer")

 public:
  static void Describe(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Field("bones", &SkinnedMeshRenderer::bones)
        .Field("rootBone", &SkinnedMeshRenderer::rootBone)
        .Field("localBounds", &SkinnedMeshRenderer::localBounds)
        .Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh)
        .Field("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen);
  }

  // The mesh it deforms, possibly shared with other renderers; none by default.
  std::shared_ptr<Mesh> sharedMesh;

  // The transforms that drive the mesh, in the mesh's bone order; entries read as none once their object
  // is gone. Empty by default.
  std::vector<Handle<Transform>> bones;
  // The bone whose space the bounds are in; none (the default): this renderer's own transform.
  Handle<Transform> rootBone;
  // The mesh's bounds in that space; a zero box at the origin by default.
  Bounds localBounds;
  // Deform the mesh also while no camera sees it; off by default. Headless nothing is deformed, so the
  // flag is state only.
  bool updateWhenOffscreen = false;

  // The world-space box that encloses localBounds as the root bone (or this renderer's transform) places
  // it.
  Bounds WorldBounds() const override;
};

}  // namespace engine
