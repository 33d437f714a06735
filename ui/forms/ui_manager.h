#pragma once
// The UI-forms package's form manager: loads forms from built-in object templates by path, keeps every
// loaded form, and shows and closes them by their show modes (ui/forms/base_ui_forms.h). One instance,
// made on first use. Main thread only.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/camera.h"
#include "ui/forms/base_ui_forms.h"

namespace Pellum {

class UIManager : public engine::Component {
  ZR5_TYPE(UIManager, engine::Component, "Pellum.UIManager")

 public:
  // The manager; when there is none, a new object "_UIManager" with the manager component.
  static UIManager* GetInstance();

  // The camera of the object tagged "UICamera" when the manager was made; none when there was none.
  engine::Handle<engine::Camera> uiCamera;

  // Nothing for an empty path. Otherwise the form named like the path's file name without extension is
  // remembered under that path (the first path given for a name stays), loaded from the built-in template
  // at the path unless it is loaded already (nothing more when that fails), the return stack is emptied
  // when the form asks for it, and the form is shown by its show mode: Normal (kept among the shown
  // forms), ReverseChange (the form below stays visible and the form is pushed on the return stack) or
  // HideOther (every other form hidden first).
  void ShowUIForms(std::string_view strUIFormsPaths);
  // Nothing for an empty name or a form not loaded. By the form's show mode: Normal hides it; ReverseChange
  // pops it from the return stack and shows the form below again; HideOther hides it and shows the other
  // shown forms and the stack again.
  void CloseOrReturnUIForms(std::string_view strUIFormsName);

  // The loaded forms by name, the shown forms of the Normal and HideOther modes, and the return stack
  // (its top last).
  const std::map<std::string, engine::Handle<BaseUIForms>, std::less<>>& AllForms() const {
    return _DicALLUIForms;
  }
  const std::map<std::string, engine::Handle<BaseUIForms>, std::less<>>& ShownForms() const {
    return _DicCurrentShowUIForms;
  }
  const std::vector<engine::Handle<BaseUIForms>>& FormStack() const { return _StaCurrentUIForms; }

 protected:
  void OnCreate() override;

 private:
  BaseUIForms* LoadUIForms(const std::string& name);
  BaseUIForms* Find(const std::string& name) const;

  static inline engine::Handle<UIManager> instance_;
  std::map<std::string, std::string, std::less<>> _DicUIFormsPaths;
  std::map<std::string, engine::Handle<BaseUIForms>, std::less<>> _DicALLUIForms;
  std::vector<engine::Handle<BaseUIForms>> _StaCurrentUIForms;
  std::map<std::string, engine::Handle<BaseUIForms>, std::less<>> _DicCurrentShowUIForms;
};

// Makes the forms package's components nameable by templates.
void RegisterFormTypes();

}  // namespace Pellum
