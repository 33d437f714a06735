/*
 * Keeps one child quad for the component and moves it under the object late in the frame. OnCreate
 * finds or makes the quad, OnLateUpdate is the step that shows it, and OnDisable and OnDestroy
 * hide and remove it. The quad is held by handle and looked up again at each use, so once it is
 * destroyed elsewhere these methods do nothing.
 */
#include "engine/render/blob_shadow.h"

#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/physics.h"

namespace engine {

void BlobShadow::Describe(TypeBuilder<BlobShadow>& t) {
  t.Field("hoverHeight", &BlobShadow::hoverHeight)
      .Field("rayLayerMask", &BlobShadow::rayLayerMask)
      .Field("girth", &BlobShadow::girth);
}

void BlobShadow::OnCreate() {
  // A child that already has the name is adopted as it is, so waking never adds a second quad.
  if (Transform* existing = GetTransform()->Find(kQuadName)) {
    quad_ = existing->GetSceneObject();
    return;
  }
  SceneObject* quad = SceneObject::Create(kQuadName, GetTransform());
  quad->SetLayer(GetSceneObject()->Layer());
  quad->AddComponent<MeshRenderer>()->SetEnabled(false);
  quad_ = quad;
}

Renderer* BlobShadow::QuadRenderer() const {
  SceneObject* quad = quad_.Get();
  return quad ? quad->GetComponent<MeshRenderer>() : nullptr;
}

bool BlobShadow::IsShadowVisible() const {
  const Renderer* r = QuadRenderer();
  return r && r->IsEnabled();
}

void BlobShadow::OnLateUpdate() {
  SceneObject* quad = quad_.Get();
  Renderer* renderer = QuadRenderer();
  if (!quad || !renderer) return;
  RaycastHit hit;
  // The ray starts a little above the object, so a ground it stands on is met.
  const Vector3 origin = GetTransform()->Position() + Vector3::Up * 0.5f;
  // The length counts from the raised origin, so the ray reaches 100 - 0.5 = 99.5 units below the
  // object's position.
  if (!Physics::Raycast(origin, Vector3::Down, hit, kRayLength, rayLayerMask)) {
    renderer->SetEnabled(false);
    return;
  }
  Transform* t = quad->GetTransform();
  t->SetPosition(hit.point + Vector3::Up * hoverHeight);
  // Laid flat: the quad's face looks up.
  t->SetRotation(Quaternion::Euler(90, 0, 0));
  t->SetLocalScale(Vector3(girth, girth, girth));
  if (material != renderer->GetSharedMaterial()) renderer->SetSharedMaterial(material);
  renderer->SetEnabled(true);
}

void BlobShadow::OnDisable() {
  if (Renderer* r = QuadRenderer()) r->SetEnabled(false);
}

void BlobShadow::OnDestroy() {
  if (SceneObject* quad = quad_.Get()) Destroy(quad);
}

}  // namespace engine
