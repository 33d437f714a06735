/*
 * Implements the demo components and the one registration call that makes them and the test forms
 * available to templates. UITest opens the login form once at start, after which the forms' own
 * buttons drive the flow. The mover recomputes its position and rotation each frame from the three
 * handles that templates or scripts fill.
 */
#include "startup/demo/demo_components.h"

#include <mutex>

#include "engine/core/time.h"
#include "engine/math/math.h"
#include "startup/demo/test_forms.h"
#include "ui/forms/ui_manager.h"

void UITest::OnStart() {
  Pellum::UIManager::GetInstance()->ShowUIForms("UIPrefabs/LoginPanel");
}

void move02_test::Describe(engine::TypeBuilder<move02_test>& t) {
  t.Field("tagetrota", &move02_test::tagetrota)
      .Field("taget", &move02_test::taget)
      .Field("startposition", &move02_test::startposition)
      .Field("movespeed", &move02_test::movespeed)
      .Field("xx", &move02_test::xx)
      .Field("yy", &move02_test::yy)
      .Field("zz", &move02_test::zz)
      .Field("quater", &move02_test::quater)
      .Method("start", &move02_test::start);
}

void move02_test::start() {
  // Keeps a reference to the live transform, not a snapshot, so every later step starts from where
  // the last one ended.
  startposition = GetTransform();
}

void move02_test::OnUpdate() {
  engine::Transform* target = taget.Get();
  if (!target) return;
  const float t = engine::Math::Clamp01(movespeed * engine::Time::DeltaTime());
  engine::Transform* self = GetTransform();
  if (engine::Transform* from = startposition.Get()) {
    const engine::Vector3 a = from->Position();
    const engine::Vector3 b = target->Position();
    // With a start at x = 0, a target at 10 and t = 0.02, xx becomes 0.2; when the start is this
    // object itself, the next frame gives 0.2 + 0.02 * 9.8 = 0.396.
    xx = engine::Math::Lerp(a.x, b.x, t);
    yy = engine::Math::Lerp(a.y, b.y, t);
    zz = engine::Math::Lerp(a.z, b.z, t);
    self->SetPosition({xx, yy, zz});
  }
  if (engine::Transform* turn = tagetrota.Get())
    self->SetRotation(engine::Quaternion::Slerp(self->Rotation(), turn->Rotation(), t));
}

void RegisterDemoTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    Pellum::RegisterFormTypes();
    engine::TypeRegistry::Register<TestLoginPanel>();
    engine::TypeRegistry::Register<TestSelectHeroPanel>();
    engine::TypeRegistry::Register<TestMainUIPanel>();
    engine::TypeRegistry::Register<TestHeroInfoPanel>();
    engine::TypeRegistry::Register<TestGongHuiPanel>();
    engine::TypeRegistry::Register<TestGoodsInfoPanel>();
    engine::TypeRegistry::Register<UITest>();
    engine::TypeRegistry::Register<move02_test>();
    engine::TypeRegistry::Register<Brimwick::WrapGrid>();
  });
}
