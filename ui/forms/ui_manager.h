#pragma once
// The UI-forms package's managers: the form manager (UIManager) that loads forms from built-in templates
// into the layers of its canvas and shows and closes them by their show modes, the pop-up mask
// (UIMaskMgr), the built-in resource cache (ResourcesMgr), the package's names (SysDefine) and its scene
// helpers (FormsHelper). One instance of each manager, made on first use. Main thread only.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/render/camera.h"
#include "ui/forms/base_ui_forms.h"

namespace Pellum {

struct SysDefine {
  static constexpr const char* SYS_PATH_CANVAS = "UICanvas";
  static constexpr const char* SYS_TAG_CANVAS = "UICanvas";
  static constexpr const char* SYS_TAG_UICAMERA = "UICamera";
  static constexpr const char* SYS_NORMAL_NODE = "Normal";
  static constexpr const char* SYS_FIXED_NODE = "Fixed";
  static constexpr const char* SYS_POPUP_NODE = "PopUp";
  static constexpr const char* SYS_SCRIPTMANAGER_NODE = "_UIScripts";
  static constexpr const char* SYS_UIMASK_NODE = "UIMaskPanels";
  static constexpr float SYS_UIMASK_LUCENCY_COLOR_RGB = 1.0f;
  static constexpr float SYS_UIMASK_LUCENCY_COLOR_RGB_A = 0.0f;
  static constexpr float SYS_UIMASK_TRANS_LUCENCY_COLOR_RGB = 0.8627451f;
  static constexpr float SYS_UIMASK_TRANS_LUCENCY_COLOR_RGB_A = 0.19607843f;
  static constexpr float SYS_UIMASK_IMPENETRABLE_COLOR_RGB = 0.19607843f;
  static constexpr float SYS_UIMASK_IMPENETRABLE_COLOR_RGB_A = 0.78431374f;
  static constexpr int SYS_CAMERA_DEPTH_STEP = 100;

  // The configuration files of the log and of the forms under the streaming-assets folder ("file://" in
  // front except on Android and iPhone), and their root node names. Nothing reads them.
  static std::string SYS_PATH_LOG_CONFIG_INFO();
  static std::string SYS_PATH_UIFORMS_CONFIG_INFO();
  static std::string SYS_LOG_CONFIG_ROOT_NODE() { return "SystemConfigInfo"; }
  static std::string SYS_UIFORMS_CONFIG_ROOT_NODE() { return "UIFormsConfigInfo"; }
};

class UIManager : public engine::Component {
  ZR5_TYPE(UIManager, engine::Component, "Pellum.UIManager")

 public:
  static constexpr int MAX_UI_COUNT = 10;
  static UIManager* GetInstance();

  engine::Handle<engine::Camera> uiCamera;
  int orderId = 0;
  int _curDepth = 0;

  void ShowUIForms(std::string_view strUIFormsPaths);
  void CloseOrReturnUIForms(std::string_view strUIFormsName);
  void AddDepth() { _curDepth += 100; }
  int GetDepth() const { return _curDepth; }
  // 100 less, but not below 0 ("当前层级深度小于0" when it would be).
  void RemoveDepth();
  void Test_DisplayArrayCount() const;
  // Reads "UIFormsConfigInfo" into the shared configuration table (not into the form paths).
  void InitUIFormsPathsData();

  const std::map<std::string, engine::Handle<BaseUIForms>>& AllForms() const { return _DicALLUIForms; }
  const std::map<std::string, engine::Handle<BaseUIForms>>& ShownForms() const {
    return _DicCurrentShowUIForms;
  }
  const std::vector<engine::Handle<BaseUIForms>>& FormStack() const { return _StaCurrentUIForms; }

 protected:
  void OnCreate() override;

 private:
  BaseUIForms* LoadUIForms(const std::string& name);
  void CacheStrategy();

  static inline engine::Handle<UIManager> instance_;
  std::map<std::string, std::string> _DicUIFormsPaths;
  std::map<std::string, engine::Handle<BaseUIForms>> _DicALLUIForms;
  std::vector<engine::Handle<BaseUIForms>> _StaCurrentUIForms;
  std::map<std::string, engine::Handle<BaseUIForms>> _DicCurrentShowUIForms;
  engine::Handle<engine::Transform> _CanvasTransform, _CanTransformNormal, _CanTransformFixed,
      _CanTransformPopUp, _CanTransformUIScripts;
};

class UIMaskMgr : public engine::Component {
  ZR5_TYPE(UIMaskMgr, engine::Component, "Pellum.UIMaskMgr")

 public:
  static UIMaskMgr* GetInstance();
  void SetMaskWindow(engine::SceneObject* goDisplayPlane, UIFormsLucencyType UILucencyType);
  void CancleMaskWindow();

  engine::Handle<engine::SceneObject> _GoCanvasRoot, _GoTopPlane, _GoMaskPlane;
  engine::Handle<engine::Transform> _CanTransformUIScripts;
  engine::Handle<engine::Camera> _UICamera;
  float _OriginalUICameraDepth = 0.0f;

 protected:
  void OnCreate() override;

 private:
  static inline engine::Handle<UIMaskMgr> instance_;
};

class ResourcesMgr : public engine::Component {
  ZR5_TYPE(ResourcesMgr, engine::Component, "Pellum.ResourcesMgr")

 public:
  static ResourcesMgr* GetInstance();
  // The built-in template at `path` (kept when isCatch); none, logged, when missing.
  engine::SceneObject* LoadResource(const std::string& path, bool isCatch);
  // A copy of that template named like it (no clone suffix); none, logged, when it cannot be made.
  engine::SceneObject* LoadAsset(const std::string& path, bool isCatch);

  std::map<std::string, engine::Handle<engine::SceneObject>> ht;

 private:
  static inline engine::Handle<ResourcesMgr> instance_;
};

struct FormsHelper {
  static inline bool isFirstLoad = true;
  static engine::Transform* FindTheChild(engine::SceneObject* parent, std::string_view name);
  // The child's components of type T replaced by one new one, returned; none when there is no such child.
  template <typename T>
  static T* AddTheChildComponent(engine::SceneObject* parent, std::string_view name) {
    engine::Transform* child = FindTheChild(parent, name);
    if (!child) return nullptr;
    engine::SceneObject* o = child->GetSceneObject();
    for (T* old : o->GetComponents<T>()) engine::DestroyImmediate(old);
    return o->AddComponent<T>();
  }
  // The child's component of type T, or none.
  template <typename T>
  static T* GetTheChildComponent(engine::SceneObject* parent, std::string_view name) {
    engine::Transform* child = FindTheChild(parent, name);
    return child ? child->GetSceneObject()->GetComponent<T>() : nullptr;
  }
  static void AddChildToParent(engine::Transform* parent, engine::Transform* child);
  static int GetRandom(int a, int b);
  // Unloads the assets nothing references.
  static void ClearMemory();
  // Under the object tagged "CanvasRoot", activates an inactive "LoadSceneHelper".
  static void OpenLoadSceneHelper();
};

void RegisterFormTypes();

}  // namespace Pellum
