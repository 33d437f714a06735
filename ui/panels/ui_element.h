#pragma once
// The element registry of a panel template: UIElementAttribute lists a panel's named elements for lookup by
// name and describes any UI object as an element record (UIElement, a GameElement). The panel-script
// generator's markers (namespace UIHelper) record where an element sits in its panel. Nothing else in the
// system calls them. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

enum class UIElementType : std::int32_t {
  Text = 0,
  Image = 1,
  RawImage = 2,
  Button = 3,
  Toggle = 4,
  Slider = 5,
  Scrollbar = 6,
  Dropdown = 7,
  InputField = 8,
  Canvas = 9,
  Panel = 10,
  ScrollView = 11,
  DynamicComponent = 12,
  ScrollPanel = 13,
  TabButtonGroup = 14,
  TabButton = 15,
  TabPanel = 16,
};

struct GameElement {
  engine::Handle<engine::SceneObject> m_gameObject;
};

struct UIElement : GameElement {
  static constexpr const char* None = "None";
  bool m_useScript = false;
  UIElementType m_type = UIElementType::Text;
  std::string m_atalsName = None;
  std::string m_imageName = None;
  std::string m_imageTexture = None;
  std::string m_textContent = None;
  std::string m_material = None;
  std::string m_font = None;
};

class UIElementAttribute : public engine::Component {
  ZR5_TYPE(UIElementAttribute, engine::Component, "UIElementAttribute")

 public:
  std::map<std::string, engine::Handle<engine::SceneObject>> elementsDict;
  // Not read at run time.
  std::vector<UIElement> allElements;
  std::vector<UIElement> elements;
  std::string ParentName;

  // Registers the script elements by their object's name; a second element of one name logs
  // "have same key name :" and the name, and the first keeps it.
  void Init();
  engine::SceneObject* GetElementByName(const std::string& name) const;
  // A new record describing `obj`; none gives an empty record (no object).
  static UIElement TraverseToComponent(engine::SceneObject* obj);

 protected:
  void OnCreate() override { Init(); }
};

namespace UIHelper {

struct ToolConst {
  static constexpr const char* LuaPanelTempletPath = "Tools/UIGen/LuaPanelTemplet.lua";
  static constexpr const char* LuaSubPanelTempletPath = "Tools/UIGen/LuaSubPanelTemplet.lua";
  static constexpr const char* GenLogFolder = "../Public/UIGenLog";
};

class UIGenFlag : public engine::Component {
  ZR5_TYPE(UIGenFlag, engine::Component, "UIHelper.UIGenFlag")

 public:
  static void Describe(engine::TypeBuilder<UIGenFlag>& t) {
    t.Field("Uri", &UIGenFlag::Uri)
        .Field("Field", &UIGenFlag::Field)
        .Field("ScriptType", &UIGenFlag::ScriptType)
        .Field("Depth", &UIGenFlag::Depth)
        .Field("relativeHierarchy", &UIGenFlag::relativeHierarchy);
  }
  std::string Uri;
  std::string Field;
  std::string ScriptType;
  int Depth = -1;
  std::string relativeHierarchy;

  // The dotted path from `root` down to this object (`root` itself not included); sets Depth to the
  // number of names and, when empty, ScriptType to the first widget type.
  std::string initRelativeHierarchy(engine::SceneObject* root);
  // The type names of the object's graphics, then of its UI components (graphics again), then of the
  // scene object and of the transform.
  std::vector<std::string> FindWidgetTypes() const;
};

class UIPanelRoot : public engine::Component {
  ZR5_TYPE(UIPanelRoot, engine::Component, "UIHelper.UIPanelRoot")

 public:
  static void Describe(engine::TypeBuilder<UIPanelRoot>& t) {
    t.Field("Field", &UIPanelRoot::Field)
        .Field("LuaRequirePath", &UIPanelRoot::LuaRequirePath)
        .Field("FilePath", &UIPanelRoot::FilePath)
        .Field("Depth", &UIPanelRoot::Depth)
        .Field("relativePath", &UIPanelRoot::relativePath);
  }
  std::string Field;
  std::string LuaRequirePath;
  std::string FilePath;
  int Depth = -1;
  engine::Handle<engine::SceneObject> RelactiveRoot;
  std::string relativePath;
  bool isRoot = false;

  std::string initRelativeHierarchy(engine::SceneObject* root);
};

// The dotted path from `root` down to `object` and the number of its names.
std::string RelativeHierarchy(engine::SceneObject* object, engine::SceneObject* root, int& depth);

}  // namespace UIHelper

// Registers the pool, the placeholder, the element registry and the markers; calling it again changes
// nothing.
void RegisterUiTemplateTypes();
