#pragma once
// The demo scenes' other components: the one that opens the first test form, a follow-the-target mover
// and an empty grid marker. Nothing of the system refers to them and scripts cannot reach them; they act
// only where a scene or template carries them. Main thread only.

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"

// Asks the forms manager to show "UIPrefabs/LoginPanel" when its object starts.
class UITest : public engine::Component {
  ZR5_TYPE(UITest, engine::Component, "UITest")

 protected:
  void OnStart() override;
};

// Every frame, while `taget` is set, moves its object the fraction movespeed x frame time (clamped to 0..1)
// of the way from `startposition`'s position to `taget`'s, and turns it the same fraction towards
// `tagetrota`'s rotation. With `startposition` on the object itself it closes that fraction of the
// distance left each frame. Without `startposition` it does not move, without `tagetrota` it does not turn.
class move02_test : public engine::Component {
  ZR5_TYPE(move02_test, engine::Component, "move02_test")

 public:
  static void Describe(engine::TypeBuilder<move02_test>& t);

  engine::Handle<engine::Transform> tagetrota;
  engine::Handle<engine::Transform> taget;
  engine::Handle<engine::Transform> startposition;
  float movespeed = 1;
  // The last computed position.
  float xx = 0;
  float yy = 0;
  float zz = 0;
  // Not used.
  engine::Quaternion quater;

  // Makes the component's own transform the start of each step (a method of its own, not a hook).
  void start();

 protected:
  void OnUpdate() override;
};

namespace Brimwick {

// A grid marker without fields or behaviour.
class WrapGrid : public engine::Component {
  ZR5_TYPE(WrapGrid, engine::Component, "Brimwick.WrapGrid")
};

}  // namespace Brimwick

// Makes the demo components, the test forms and the forms package nameable by templates.
void RegisterDemoTypes();
