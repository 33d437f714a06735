/*
 * Describes UI objects from their components and names, finds a panel's listed elements by name,
 * and works out where a marked object sits below a root. UIElementAttribute::Init fills the
 * dictionary that GetElementByName reads, so a later change to elements shows there only after
 * another Init. Both marker components get their path and depth from RelativeHierarchy, and
 * UIGenFlag also fills an empty ScriptType from FindWidgetTypes. RegisterUiTemplateTypes enters
 * the component types in the type registry.
 */
#include "ui/panels/ui_element.h"

#include <algorithm>
#include <mutex>

#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/log/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "ui/panels/ui_cache_pool.h"

// Rebuilds the dictionary from nothing, so a repeated call leaves no names from the previous list.
void UIElementAttribute::Init() {
  elementsDict.clear();
  for (const UIElement& element : elements) {
    if (!element.m_useScript || !element.m_gameObject) continue;
    const std::string& name = element.m_gameObject->Name();
    if (elementsDict.contains(name)) {
      engine::Log::Error("have same key name :{}", name);
      continue;
    }
    elementsDict[name] = element.m_gameObject;
  }
}

// An unknown name gives null, and a known one gives what its handle resolves to now, so check the
// result.
engine::SceneObject* UIElementAttribute::GetElementByName(const std::string& name) const {
  auto it = elementsDict.find(name);
  return it == elementsDict.end() ? nullptr : it->second.Get();
}

// Later checks overwrite the type but not the details found before: an object with an Image and a
// Button ends as Button and keeps its sprite name in m_imageName. With no match at all the type
// stays Image. m_useScript stays false, so Init skips the record until a caller sets it.
UIElement UIElementAttribute::TraverseToComponent(engine::SceneObject* obj) {
  UIElement element;
  if (!obj) return element;
  element.m_gameObject = obj;
  element.m_type = UIElementType::Image;
  const std::string& name = obj->Name();
  auto has = [&name](const char* part) { return name.find(part) != std::string::npos; };
  if (auto* image = obj->GetComponent<engine::Image>()) {
    element.m_imageName = image->sprite ? image->sprite->Name() : UIElement::None;
    if (has("Panel") || has("panel")) element.m_type = UIElementType::Panel;
  }
  if (auto* text = obj->GetComponent<engine::Text>()) {
    element.m_type = UIElementType::Text;
    element.m_textContent = text->text;
    if (text->font) element.m_font = text->font->Name();
  }
  if (auto* raw = obj->GetComponent<engine::RawImage>()) {
    element.m_type = UIElementType::RawImage;
    if (raw->texture) element.m_imageTexture = raw->texture->Name();
  }
  // The first match wins, so these components take precedence over name parts, and TabButtonGroup
  // must be tested before TabButton, which it contains. A name part still replaces Text: a text
  // object named TabButton1 becomes TabButton.
  if (obj->GetComponent<engine::Button>())
    element.m_type = UIElementType::Button;
  else if (obj->GetComponent<engine::Toggle>())
    element.m_type = UIElementType::Toggle;
  else if (obj->GetComponent<engine::Slider>())
    element.m_type = UIElementType::Slider;
  else if (obj->GetComponent<engine::Scrollbar>())
    element.m_type = UIElementType::Scrollbar;
  else if (obj->GetComponent<engine::Dropdown>())
    element.m_type = UIElementType::Dropdown;
  else if (obj->GetComponent<engine::InputField>())
    element.m_type = UIElementType::InputField;
  else if (obj->GetComponent<engine::Canvas>())
    element.m_type = UIElementType::Canvas;
  else if (obj->GetComponent<engine::ScrollRect>())
    element.m_type = UIElementType::ScrollView;
  else if (has("DynamicComponent"))
    element.m_type = UIElementType::DynamicComponent;
  else if (has("ScrollPanel"))
    element.m_type = UIElementType::ScrollPanel;
  else if (has("TabButtonGroup"))
    element.m_type = UIElementType::TabButtonGroup;
  else if (has("TabButton"))
    element.m_type = UIElementType::TabButton;
  else if (has("TabPanel"))
    element.m_type = UIElementType::TabPanel;
  return element;
}

namespace UIHelper {

// With root Main and object Main/Top/Close the result is "Top.Close" and depth 2. The root itself,
// or a null object, gives an empty path and depth 0.
std::string RelativeHierarchy(engine::SceneObject* object, engine::SceneObject* root, int& depth) {
  depth = 0;
  std::vector<std::string> names;
  for (engine::Transform* t = object ? object->GetTransform() : nullptr; t; t = t->Parent()) {
    // A null root, or one that is not above the object, never stops the climb, so the path then
    // starts at the topmost parent.
    if (root && t == root->GetTransform()) break;
    names.push_back(t->GetSceneObject()->Name());
    ++depth;
  }
  std::reverse(names.begin(), names.end());
  std::string path;
  for (const std::string& name : names) path += (path.empty() ? "" : ".") + name;
  return path;
}

std::string UIGenFlag::initRelativeHierarchy(engine::SceneObject* root) {
  relativeHierarchy = RelativeHierarchy(GetSceneObject(), root, Depth);
  // A ScriptType set beforehand is kept; only an empty one is derived.
  if (ScriptType.empty()) {
    std::vector<std::string> types = FindWidgetTypes();
    if (!types.empty()) ScriptType = types.front();
  }
  return relativeHierarchy;
}

// The order matters because initRelativeHierarchy takes the first entry: a graphic comes before a
// widget that is not one, wherever they stand among the components. The list is never empty, since
// the last two names are added unconditionally.
std::vector<std::string> UIGenFlag::FindWidgetTypes() const {
  std::vector<std::string> types;
  const auto& components = GetSceneObject()->Components();
  for (const auto& c : components)
    if (c->GetType().IsA(engine::Graphic::StaticType())) types.push_back(c->GetType().Name());
  for (const auto& c : components) {
    const std::string& full = c->GetType().FullName();
    if (full.rfind("Engine.UI.", 0) == 0 && !c->GetType().IsA(engine::Transform::StaticType()))
      types.push_back(c->GetType().Name());
  }
  types.push_back(engine::SceneObject::StaticType().Name());
  types.push_back(GetSceneObject()->GetTransform()->GetType().Name());
  return types;
}

std::string UIPanelRoot::initRelativeHierarchy(engine::SceneObject* root) {
  relativePath = RelativeHierarchy(GetSceneObject(), root, Depth);
  return relativePath;
}

}  // namespace UIHelper

void RegisterUiTemplateTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    engine::TypeRegistry::Register<UICachePool>();
    engine::TypeRegistry::Register<UICachePrefab>();
    engine::TypeRegistry::Register<UIElementAttribute>();
    engine::TypeRegistry::Register<UIHelper::UIGenFlag>();
    engine::TypeRegistry::Register<UIHelper::UIPanelRoot>();
  });
}
