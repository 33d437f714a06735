/*
 * Connects shadow casters and ground receivers to whichever ShadowRegistry is current, and does
 * nothing when there is none. A projector makes or finds its quad in OnCreate, and later calls
 * reach the quad through a handle, so they cope with the quad being gone. Enable, disable,
 * visibility and destroy callbacks then add or remove the component.
 */
#include "engine/render/shadow_projector.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/graphics.h"
#include "engine/render/renderer.h"

namespace engine {
namespace {

// A borrowed pointer: nothing here deletes the registry, and an engine reset just sets it to null.
ShadowRegistry*& CurrentRegistry() {
  static ShadowRegistry* registry = nullptr;
  return registry;
}

[[maybe_unused]] const bool kResetRegistered =
    (Engine::AddResetListener([] { CurrentRegistry() = nullptr; }), true);

}  // namespace

ShadowRegistry* ShadowRegistry::Current() {
  return CurrentRegistry();
}

// Swaps the pointer and no more; components that were enabled earlier are not announced to the new
// registry from here.
void ShadowRegistry::SetCurrent(ShadowRegistry* registry) {
  CurrentRegistry() = registry;
}

// The quad handle is not among the described fields; OnCreate finds the quad again by its name.
void ShadowProjector::Describe(TypeBuilder<ShadowProjector>& t) {
  t.Field("on", &ShadowProjector::on)
      .Field("shadowSize", &ShadowProjector::shadowSize)
      .Field("shadowLocalOffset", &ShadowProjector::shadowLocalOffset)
      .Field("rotationAngleOffset", &ShadowProjector::rotationAngleOffset)
      .Field("freezeXRot", &ShadowProjector::freezeXRot)
      .Field("freezeYRot", &ShadowProjector::freezeYRot)
      .Field("freezeZRot", &ShadowProjector::freezeZRot);
}

void ShadowProjector::OnCreate() {
  // A copy of a caster already carries its quad.
  if (Transform* existing = GetTransform()->Find(kQuadName)) {
    quad_ = existing->GetSceneObject();
    return;
  }
  SceneObject* quad = SceneObject::Create(kQuadName, GetTransform());
  // The layer is copied once, when the quad is made; this code does not carry later changes of the
  // caster's layer over.
  quad->SetLayer(GetSceneObject()->Layer());
  // Hidden: only the shadow camera shows it, while it renders.
  quad->AddComponent<MeshRenderer>()->SetEnabled(false);
  if (const TypeInfo* type = TypeRegistry::Find(kQuadComponentType)) {
    // The component stays on the quad even if it is no ShadowQuadHook; it then gets no settings
    // and Prepare skips it.
    if (auto* hook = dynamic_cast<ShadowQuadHook*>(quad->AddComponent(*type))) hook->CopyQuadSettings(*this);
  }
  quad_ = quad;
}

SceneObject* ShadowProjector::Quad() const {
  return quad_.Get();
}

Renderer* ShadowProjector::QuadRenderer() const {
  SceneObject* quad = quad_.Get();
  return quad ? quad->GetComponent<Renderer>() : nullptr;
}

// Switches the renderer and not the quad object, so the quad's other components are left as they
// are.
void ShadowProjector::SetShadowVisible(bool visible) {
  if (Renderer* r = QuadRenderer()) r->SetEnabled(visible);
}

bool ShadowProjector::IsShadowVisible() const {
  const Renderer* r = QuadRenderer();
  return r && r->IsEnabled();
}

void ShadowProjector::Prepare(Component* shadowCamera) {
  SceneObject* quad = quad_.Get();
  if (!quad) return;
  for (Component* c : quad->GetComponents<Component>()) {
    if (auto* hook = dynamic_cast<ShadowQuadHook*>(c)) hook->PrepareShadowQuad(shadowCamera);
  }
}

Vector3 ShadowProjector::ShadowPosition() const {
  return GetTransform()->Position();
}

// With a shadowSize of 2 the box reaches 1 unit from the centre along each axis. Without a quad it
// is centred on the projector itself.
Bounds ShadowProjector::QuadBounds() const {
  const SceneObject* quad = quad_.Get();
  const Vector3 center = quad ? quad->GetTransform()->Position() : ShadowPosition();
  return Bounds::FromCenterSize(center, Vector3(shadowSize, shadowSize, shadowSize));
}

int ShadowProjector::Layer() const {
  return GetSceneObject()->Layer();
}

void ShadowProjector::OnEnable() {
  if (ShadowRegistry* r = ShadowRegistry::Current()) r->AddProjector(this);
}

void ShadowProjector::OnDisable() {
  if (ShadowRegistry* r = ShadowRegistry::Current()) r->RemoveProjector(this);
}

// Repeats the removal so that it does not depend on OnDisable having run; a registry may therefore
// be asked to remove the same projector twice.
void ShadowProjector::OnDestroy() {
  if (ShadowRegistry* r = ShadowRegistry::Current()) r->RemoveProjector(this);
}

void ShadowReceiver::OnBecameVisible() {
  if (ShadowRegistry* r = ShadowRegistry::Current()) r->AddReceiver(this);
}

void ShadowReceiver::OnBecameInvisible() {
  if (ShadowRegistry* r = ShadowRegistry::Current()) r->RemoveReceiver(this);
}

// Start, enable and a visibility notice all lead to AddReceiver, so a registry can be given the
// same receiver more than once. A receiver counts as visible from the moment it is enabled until
// told otherwise.
void ShadowReceiver::OnStart() {
  OnBecameVisible();
}

void ShadowReceiver::OnEnable() {
  OnBecameVisible();
}

void ShadowReceiver::OnDisable() {
  OnBecameInvisible();
}

void ShadowReceiver::OnDestroy() {
  OnBecameInvisible();
}

}  // namespace engine
