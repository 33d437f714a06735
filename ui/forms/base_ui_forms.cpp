/*
 * Gives a form its basic life cycle and connects it to the form manager. At the wake step the
 * form's canvas is tied to the manager's camera; showing and hiding then switch the form's object
 * on and off. Requests to open or close a form are passed on to UIManager by name. The value
 * conversion at the end reads and writes a form's type settings as a short list.
 */
#include "ui/forms/base_ui_forms.h"

#include <utility>

#include "engine/core/scene_object.h"
#include "ui/forms/ui_manager.h"

namespace Pellum {
namespace {

// The first object named `name` below `parent`, depth first.
engine::SceneObject* FindTheChild(engine::SceneObject& parent, std::string_view name) {
  // A child's whole subtree is searched before its next sibling, so with repeated names the first
  // branch wins. The parent itself is not tested.
  for (engine::Transform* child : parent.GetTransform()->Children()) {
    engine::SceneObject* o = child->GetSceneObject();
    if (o->Name() == name) return o;
    if (engine::SceneObject* found = FindTheChild(*o, name)) return found;
  }
  return nullptr;
}

}  // namespace

void BaseUIForms::Describe(engine::TypeBuilder<BaseUIForms>& t) {
  t.Field("CurrentUIType", &BaseUIForms::CurrentUIType)
      .Field("showCount", &BaseUIForms::showCount)
      .Field("canvas", &BaseUIForms::canvas);
}

void BaseUIForms::Awake() {
  canvas = GetSceneObject()->GetComponent<engine::Canvas>();
  // A form without a canvas component is left as it is.
  if (engine::Canvas* c = canvas.Get()) {
    c->renderMode = engine::RenderMode::ScreenSpaceCamera;
    c->worldCamera = UIManager::GetInstance()->uiCamera.Get();
  }
}

void BaseUIForms::Display() {
  ++showCount;
  GetSceneObject()->SetActive(true);
}

void BaseUIForms::Hiding() {
  GetSceneObject()->SetActive(false);
}

// Goes through Display, so coming back into view also raises showCount.
void BaseUIForms::Redisplay() {
  Display();
}

// Unlike Display, this leaves showCount alone, as the form was not shown anew.
void BaseUIForms::Freeze() {
  GetSceneObject()->SetActive(true);
}

void BaseUIForms::RigisteButtonObjectEvent(std::string_view strButtonName,
                                           EventTriggerListener::VoidDelegate delHandle) {
  // A name that is not found is ignored and registers nothing.
  if (engine::SceneObject* button = FindTheChild(*GetSceneObject(), strButtonName))
    EventTriggerListener::Get(button)->onClick = std::move(delHandle);
}

void BaseUIForms::ShowUIForms(std::string_view strUIFormsName) {
  UIManager::GetInstance()->ShowUIForms(strUIFormsName);
}

void BaseUIForms::CloseOrReturnUIForms() {
  std::string_view name = Name();
  // Only the part up to the first dot goes: "A.B.C" becomes "B.C", and a name without a dot is
  // used whole.
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  UIManager::GetInstance()->CloseOrReturnUIForms(name);
}

}  // namespace Pellum

// The item order must stay the same as in FromValue, which reads by position.
engine::Value engine::ValueTraits<Pellum::UIType>::ToValue(const Pellum::UIType& t) {
  return Value(Value::List{Value(t.IsClearReverseChange), Value(static_cast<std::int64_t>(t.UIForms_Type)),
                           Value(static_cast<std::int64_t>(t.UIForms_ShowMode)),
                           Value(static_cast<std::int64_t>(t.UIForms_LucencyType))});
}

bool engine::ValueTraits<Pellum::UIType>::FromValue(const Value& v, Pellum::UIType& out) {
  const Value::List* list = v.AsList();
  if (!list || list->empty() || list->size() > 4) return false;
  Pellum::UIType t;
  // Items left out keep their defaults: [true, 2] sets the flag and PopUp, with Normal show mode
  // and Lucency.
  const std::size_t n = list->size();
  if (!ValueTraits<bool>::FromValue((*list)[0], t.IsClearReverseChange)) return false;
  if (n > 1 && !ValueTraits<Pellum::UIFormsType>::FromValue((*list)[1], t.UIForms_Type)) return false;
  if (n > 2 && !ValueTraits<Pellum::UIFormsShowMode>::FromValue((*list)[2], t.UIForms_ShowMode)) return false;
  if (n > 3 && !ValueTraits<Pellum::UIFormsLucencyType>::FromValue((*list)[3], t.UIForms_LucencyType))
    return false;
  // Assigned only after every item has converted, so a failed read leaves `out` untouched.
  out = t;
  return true;
}
