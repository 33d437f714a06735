/*
 * Manages which materials a renderer shares and which are its own, and computes world-space boxes.
 * The slots live in sharedMaterials_, while own_ remembers by identity the materials that need no
 * copy. GetMaterial and GetMaterials copy a shared material on first access and record the copy;
 * the setters update both lists together. The WorldBounds overrides pass a local box and a
 * transform's matrix to Placed.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"

namespace engine {

bool Renderer::IsOwn(const std::shared_ptr<Material>& material) const {
  // Owner comparison: an expired entry keeps its control block, so a new material can never match it.
  return material && std::any_of(own_.begin(), own_.end(), [&](const std::weak_ptr<Material>& w) {
           // Neither pointer ordering before the other means that both share one control block.
           return !w.owner_before(material) && !material.owner_before(w);
         });
}

void Renderer::MarkOwn(const std::shared_ptr<Material>& material) {
  // Expired entries are swept out on each call, so replaced copies do not pile up in the list.
  std::erase_if(own_, [](const std::weak_ptr<Material>& w) { return w.expired(); });
  if (material && !IsOwn(material)) own_.push_back(material);
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  sharedMaterials_ = std::move(materials);
  // Even a material that was this renderer's own counts as shared once it is assigned here, and
  // the next GetMaterial copies it.
  own_.clear();
}

std::shared_ptr<Material> Renderer::GetSharedMaterial() const {
  return sharedMaterials_.empty() ? nullptr : sharedMaterials_.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  // Must run before the pointer is moved into the slot, because the comparison needs it.
  // Forgetting the material makes it shared again even if it was this renderer's own.
  std::erase_if(own_, [&](const std::weak_ptr<Material>& w) {
    return w.expired() || (!w.owner_before(material) && !material.owner_before(w));
  });
  if (sharedMaterials_.empty())
    sharedMaterials_.push_back(std::move(material));
  else
    sharedMaterials_.front() = std::move(material);
}

std::shared_ptr<Material> Renderer::OwnMaterial(std::size_t i) {
  // A reference, so the copy replaces the entry in the list itself. A shared "Stone" becomes
  // "Stone (Instance)" here; the next call finds it in own_ and returns it unchanged.
  std::shared_ptr<Material>& slot = sharedMaterials_[i];
  if (slot && !IsOwn(slot)) {
    auto copy = std::make_shared<Material>(*slot);
    copy->SetName(slot->Name() + " (Instance)");
    slot = std::move(copy);
    MarkOwn(slot);
  }
  return slot;
}

std::shared_ptr<Material> Renderer::GetMaterial() {
  return sharedMaterials_.empty() ? nullptr : OwnMaterial(0);
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
  // Marked before the move below, which leaves the parameter empty.
  MarkOwn(material);
  if (sharedMaterials_.empty())
    sharedMaterials_.push_back(std::move(material));
  else
    sharedMaterials_.front() = std::move(material);
}

std::vector<std::shared_ptr<Material>> Renderer::GetMaterials() {
  // Slots are handled one by one: a shared material that fills two slots ends up as two separate
  // copies. Empty slots stay empty.
  for (std::size_t i = 0; i < sharedMaterials_.size(); ++i) OwnMaterial(i);
  return sharedMaterials_;
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
  own_.clear();
  for (const auto& m : materials) MarkOwn(m);
  sharedMaterials_ = std::move(materials);
}

namespace {

Bounds Placed(const Matrix4x4& m, const Bounds& local) {
  // Absolute values keep the half-sizes positive under rotation. A quarter turn about z has m01 =
  // -1, m10 = 1 and m22 = 1, so extents (2, 1, 3) become (1, 2, 3); without them x would be -1.
  // Translation affects only the centre.
  const Vector3 e = local.extents;
  // The box's corners spread along each world axis by the absolute values of the matrix's rows.
  const Vector3 extents(std::abs(m.m00) * e.x + std::abs(m.m01) * e.y + std::abs(m.m02) * e.z,
                        std::abs(m.m10) * e.x + std::abs(m.m11) * e.y + std::abs(m.m12) * e.z,
                        std::abs(m.m20) * e.x + std::abs(m.m21) * e.y + std::abs(m.m22) * e.z);
  return Bounds{m.MultiplyPoint3x4(local.center), extents};
}

}  // namespace

Bounds Renderer::WorldBounds() const {
  return Bounds{GetTransform()->LocalToWorldMatrix().MultiplyPoint3x4(Vector3()), Vector3()};
}

Bounds MeshRenderer::WorldBounds() const {
  const MeshFilter* filter = GetSceneObject()->GetComponent<MeshFilter>();
  // Without a filter or a mesh there is no local box, so the base class's zero box at the object's
  // position is used.
  if (!filter || !filter->sharedMesh) return Renderer::WorldBounds();
  return Placed(GetTransform()->LocalToWorldMatrix(), filter->sharedMesh->bounds);
}

Bounds SkinnedMeshRenderer::WorldBounds() const {
  // A root bone whose object is gone reads as none, so the box then falls back to this renderer's
  // own transform.
  const Transform* space = rootBone ? rootBone.Get() : GetTransform();
  return Placed(space->LocalToWorldMatrix(), localBounds);
}

}  // namespace engine
