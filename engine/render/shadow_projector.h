#pragma once
// The projector-shadow package: a projector on each shadow caster, carrying a small shadow quad as a
// child, and a receiver on each ground mesh. They register themselves with the scene's shadow manager,
// which implements ShadowRegistry and installs itself while it lives; without one they stay unregistered.
// Main thread only.

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

class Mesh;
class Renderer;
class SceneObject;
class ShadowProjector;
class ShadowReceiver;

class ShadowRegistry {
 public:
  virtual void AddProjector(ShadowProjector* projector) = 0;
  virtual void RemoveProjector(ShadowProjector* projector) = 0;
  virtual void AddReceiver(ShadowReceiver* receiver) = 0;
  virtual void RemoveReceiver(ShadowReceiver* receiver) = 0;

  // The registry projectors and receivers report to; none (the default) while no manager lives.
  static ShadowRegistry* Current();
  static void SetCurrent(ShadowRegistry* registry);

 protected:
  ~ShadowRegistry() = default;
};

// A component on the shadow quad that the projector made: it takes the projector's quad settings when the
// quad is made and turns the quad before the shadow camera renders.
class ShadowQuadHook {
 public:
  virtual void CopyQuadSettings(const ShadowProjector& projector) = 0;
  virtual void PrepareShadowQuad(Component* shadowCamera) = 0;

 protected:
  ~ShadowQuadHook() = default;
};

class ShadowProjector : public Component {
  ZR5_TYPE(ShadowProjector, Component, "Engine.ShadowProjector")

 public:
  static void Describe(TypeBuilder<ShadowProjector>& t);

  // The name of the child made for the shadow, and the component type added to it when that type is
  // registered (it should be a ShadowQuadHook).
  static constexpr const char* kQuadName = "ShadowQuad";
  static constexpr const char* kQuadComponentType = "ShadowDummy";

  // Side of the shadow in world units. Default 1.
  float shadowSize = 1.0f;
  // The quad's settings, copied to its component when the quad is made.
  Vector3 shadowLocalOffset;
  Quaternion rotationAngleOffset = Quaternion::Identity;
  bool freezeXRot = false;
  bool freezeYRot = false;
  bool freezeZRot = false;

  // The projector's own enable flag (on by default), read together with the component being enabled on an
  // active object. It is apart from the component's enabled state, so switching it keeps the projector
  // registered.
  bool IsOn() const { return on && IsActiveAndEnabled(); }
  void SetOn(bool value) { on = value; }
  bool on = true;
  // The shadow quad (made when the projector wakes), its renderer, and showing or hiding that renderer.
  SceneObject* Quad() const;
  Renderer* QuadRenderer() const;
  void SetShadowVisible(bool visible);
  bool IsShadowVisible() const;
  // Before the shadow camera renders: the quad's hooks turn it for that camera.
  void Prepare(Component* shadowCamera);
  // Where the shadow falls from: the projector's world position.
  Vector3 ShadowPosition() const;
  float ShadowWorldSize() const { return shadowSize; }
  // The world box of the quad: a cube of the shadow's side around the quad's position.
  Bounds QuadBounds() const;
  int Layer() const;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Handle<SceneObject> quad_;
};

class ShadowReceiver : public Component {
  ZR5_TYPE(ShadowReceiver, Component, "Engine.ShadowReceiver")

 public:
  // The ground mesh the shadows are drawn on; none draws nothing.
  std::shared_ptr<Mesh> mesh;

  // Whoever decides what the cameras see tells the receiver.
  void OnBecameVisible();
  void OnBecameInvisible();

 protected:
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace engine
