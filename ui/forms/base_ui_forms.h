#pragma once
// The small UI-forms package: forms (screens) made from built-in object templates and shown by their
// form manager in one of three show modes with a return stack. Nothing at run time reaches it; the test
// forms of the demo scenes are its only users. Main thread only.
//
// This is the part of the package the demo forms stand on: the forms, their manager's show and close
// rules and the click forwarder. The canvas layers, sorting depths, the mask, the form cache's eviction
// and the package's configuration, texts, messages and log are not here.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/ui/canvas.h"
#include "ui/forms/event_trigger_listener.h"

namespace Pellum {

// The layer a form lives in.
enum class UIFormsType : std::int32_t { Normal = 0, Fixed = 1, PopUp = 2 };
// How a form is shown: kept among the shown forms, pushed on the return stack, or with every other form
// hidden.
enum class UIFormsShowMode : std::int32_t { Normal = 0, ReverseChange = 1, HideOther = 2 };
// The mask behind a pop-up form.
enum class UIFormsLucencyType : std::int32_t {
  Lucency = 0,
  Translucence = 1,
  Impenetrable = 2,
  Penetrate = 3
};

// What a form's template says of it.
struct UIType {
  bool IsClearReverseChange = false;
  UIFormsType UIForms_Type = UIFormsType::Normal;
  UIFormsShowMode UIForms_ShowMode = UIFormsShowMode::Normal;
  UIFormsLucencyType UIForms_LucencyType = UIFormsLucencyType::Lucency;
};

}  // namespace Pellum

// A UIType as a value (in templates): the list [IsClearReverseChange, UIForms_Type, UIForms_ShowMode,
// UIForms_LucencyType], its last items optional.
template <>
struct engine::ValueTraits<Pellum::UIType> {
  static Value ToValue(const Pellum::UIType& t);
  static bool FromValue(const Value& v, Pellum::UIType& out);
};

namespace Pellum {

class BaseUIForms : public engine::Component {
  ZR5_TYPE(BaseUIForms, engine::Component, "Pellum.BaseUIForms")

 public:
  static void Describe(engine::TypeBuilder<BaseUIForms>& t);

  UIType CurrentUIType;
  // Times shown.
  std::int32_t showCount = 0;
  engine::Handle<engine::Canvas> canvas;

  // The wake step: takes the object's canvas and puts it in screen-space-camera mode on the form

  virtual void Awake();
  // Shows the form (it becomes active); Redisplay shows it again, Freeze keeps it visible under another.
  virtual void Display();
  virtual void Hiding();
  virtual void Redisplay();
  virtual void Freeze();

  // Finds the child named `strButtonName` anywhere below the form and makes `delHandle` the click handler
  // of its forwarder (added when missing), replacing an earlier one. Nothing when there is no such child.
  void RigisteButtonObjectEvent(std::string_view strButtonName, EventTriggerListener::VoidDelegate delHandle);
  // The form manager's ShowUIForms.
  void ShowUIForms(std::string_view strUIFormsName);
  // Asks the form manager to close this form or return from it: the form's name is its object's name
  // without everything up to and including its first ".", when it has one.
  void CloseOrReturnUIForms();

 protected:
  void OnCreate() override { Awake(); }
};

}  // namespace Pellum
