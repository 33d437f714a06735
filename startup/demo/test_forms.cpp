/*
 * Wires the buttons of the test forms when each form wakes: a button is looked up by name and
 * given a handler that shows another form or closes its own. All handlers are built by one helper,
 * so they share the same lifetime check.
 */
#include "startup/demo/test_forms.h"

#include "engine/core/scene_object.h"

namespace {

// A click handler that runs `action` on the form while the form is alive.
template <typename Form, typename Action>
Pellum::EventTriggerListener::VoidDelegate On(Form* form, Action action) {
  // Captures a handle instead of the raw pointer, so a click arriving after the form is gone does
  // nothing; the clicked object is ignored.
  return [self = engine::Handle<Form>(form), action](engine::SceneObject*) {
    if (Form* f = self.Get()) action(*f);
  };
}

}  // namespace

void TestLoginPanel::Awake() {
  BaseUIForms::Awake();
  RigisteButtonObjectEvent("LoginBtn", On(this, [](auto& f) { f.ShowUIForms("UIPrefabs/SelectHeroPanel"); }));
}

void TestSelectHeroPanel::Awake() {
  BaseUIForms::Awake();
  RigisteButtonObjectEvent("BtnOK", On(this, [](auto& f) {
                             // The main form is requested before the hero info form, and both
                             // requests come from this one click.
                             f.ShowUIForms("UIPrefabs/MainUIPanel");
                             f.ShowUIForms("UIPrefabs/HeroInfoPanel");
                           }));
  RigisteButtonObjectEvent("ImgReturn", On(this, [](auto& f) { f.CloseOrReturnUIForms(); }));
}

void TestMainUIPanel::Awake() {
  BaseUIForms::Awake();
  RigisteButtonObjectEvent("GongHuiBtn", On(this, [](auto& f) { f.ShowUIForms("UIPrefabs/GongHuiPanel"); }));
}

void TestHeroInfoPanel::Awake() {
  BaseUIForms::Awake();
}

void TestGongHuiPanel::Awake() {
  RigisteButtonObjectEvent("EquitBtn", On(this, [](auto& f) { f.ShowUIForms("UIPrefabs/GoodsInfoPanel"); }));
  RigisteButtonObjectEvent("CloseBtn", On(this, [](auto& f) { f.CloseOrReturnUIForms(); }));
}

void TestGoodsInfoPanel::Awake() {
  RigisteButtonObjectEvent("CancelBtn", On(this, [](auto& f) { f.CloseOrReturnUIForms(); }));
}
