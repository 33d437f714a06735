#pragma once
// The small UI-forms package: forms (screens) made from built-in object templates, sorted into three layers
// of one canvas, shown by three show modes with a return stack, optionally backed by a coloured mask, and
// evicted when too many are loaded. Nothing at run time reaches it; the demo scenes' test forms are its
// only users. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/value.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/graphic_raycaster.h"
#include "ui/forms/forms_event_trigger_listener.h"

namespace Pellum {

enum class UIFormsType : std::int32_t { Normal = 0, Fixed = 1, PopUp = 2 };
enum class UIFormsShowMode : std::int32_t { Normal = 0, ReverseChange = 1, HideOther = 2 };
enum class UIFormsLucencyType : std::int32_t {
  Lucency = 0,
  Translucence = 1,
  Impenetrable = 2,
  Penetrate = 3
};

struct UIType {
  bool IsClearReverseChange = false;
  UIFormsType UIForms_Type = UIFormsType::Normal;
  UIFormsShowMode UIForms_ShowMode = UIFormsShowMode::Normal;
  UIFormsLucencyType UIForms_LucencyType = UIFormsLucencyType::Lucency;
};

}  // namespace Pellum

// A UIType in templates: [IsClearReverseChange, UIForms_Type, UIForms_ShowMode, UIForms_LucencyType], the
// last items optional.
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
  std::int32_t showCount = 0;
  // The order stamp of the last showing.
  std::int32_t showOrder = 0;
  engine::Handle<engine::Canvas> canvas;
  engine::Handle<engine::CanvasScaler> canvasSacler;
  engine::Handle<engine::GraphicRaycaster> graphicRaycaster;

  // The wake step: the object's canvas, scaler and ray caster; the canvas drawn by the form manager's camera.
  virtual void Awake();
  // Display and Redisplay: counted, stamped, the next depth step, shown, and a pop-up's mask.
  virtual void Display();
  // When shown: hidden, the depth one step back, a pop-up's mask cancelled.
  virtual void Hiding();
  virtual void Redisplay();
  // Kept visible under another form.
  virtual void Freeze();

  void ShowUIForms(std::string_view strUIFormsName);
  // Closes or returns from this form: its object's name without everything up to its first ".".
  void CloseOrReturnUIForms();
  // The child named `strButtonName` anywhere below the form gets `delHandle` as its forwarder's click
  // handler, replacing an earlier one.
  void RigisteButtonObjectEvent(std::string_view strButtonName, EventTriggerListener::VoidDelegate delHandle);
  // Sends (strSmallClassType, objMsgContent) under the message type strMsgType.
  void SendMessage(const std::string& strMsgType, const std::string& strSmallClassType,
                   const engine::Value& objMsgContent);
  // The text of that id, or none.
  std::optional<std::string> Show(const std::string& info);

 protected:
  void OnCreate() override { Awake(); }
};

}  // namespace Pellum
