/*
 * Shows and closes forms on one canvas, cloning each from its template when needed and keeping it
 * for later use. ShowUIForms turns a path into a name, finds or loads the form, and its show mode
 * decides whether it joins the table of shown forms or the stack. The form then takes its order
 * and depth from UIManager and, as a pop-up, has UIMaskMgr place the mask; hiding gives the depth
 * back. UIManager clones the canvas when it is created, because both managers look up their nodes
 * by searching below it.
 */
#include "ui/forms/ui_manager.h"

#include <algorithm>
#include <mutex>
#include <random>

#include <fmt/format.h>

#include "engine/asset/builtin_resources.h"
#include "engine/asset/resources.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "engine/ui/image.h"
#include "foundation/paths/util.h"
#include "ui/forms/forms_support.h"

namespace Pellum {

namespace {
const char* kManagerName = "Pellum.UIManager";

engine::Transform* Layer(engine::Handle<engine::Transform>& layer) {
  return layer.Get();
}
}  // namespace

// ---- base form ----

void BaseUIForms::Describe(engine::TypeBuilder<BaseUIForms>& t) {
  t.Field("CurrentUIType", &BaseUIForms::CurrentUIType)
      .Field("showCount", &BaseUIForms::showCount)
      .Field("showOrder", &BaseUIForms::showOrder);
}

void BaseUIForms::Awake() {
  canvas = GetSceneObject()->GetComponent<engine::Canvas>();
  canvasSacler = GetSceneObject()->GetComponent<engine::CanvasScaler>();
  graphicRaycaster = GetSceneObject()->GetComponent<engine::GraphicRaycaster>();
  if (canvas) {
    canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = UIManager::GetInstance()->uiCamera.Get();
  }
}

// Order and depth come from the manager's counters: with both at 0, the first form gets showOrder
// 1 and sortingOrder 100, the second 2 and 200. AddDepth has to run before GetDepth, or a form
// would sort level with the one beneath it.
void BaseUIForms::Display() {
  ++showCount;
  UIManager* manager = UIManager::GetInstance();
  showOrder = ++manager->orderId;
  manager->AddDepth();
  if (canvas) canvas->sortingOrder = manager->GetDepth();
  GetSceneObject()->SetActive(true);
  if (CurrentUIType.UIForms_Type == UIFormsType::PopUp)
    UIMaskMgr::GetInstance()->SetMaskWindow(GetSceneObject(), CurrentUIType.UIForms_LucencyType);
}

// The test for an inactive object makes a second call do nothing; without it another 100 would
// leave the depth and the mask of a different pop-up could be cancelled.
void BaseUIForms::Hiding() {
  if (!GetSceneObject()->ActiveSelf()) return;
  GetSceneObject()->SetActive(false);
  UIManager::GetInstance()->RemoveDepth();
  if (CurrentUIType.UIForms_Type == UIFormsType::PopUp) UIMaskMgr::GetInstance()->CancleMaskWindow();
}

void BaseUIForms::Redisplay() {
  Display();
}

void BaseUIForms::Freeze() {
  GetSceneObject()->SetActive(true);
}

void BaseUIForms::ShowUIForms(std::string_view strUIFormsName) {
  UIManager::GetInstance()->ShowUIForms(strUIFormsName);
}

// Name() is cut after its first dot, so "Pellum.Bag" closes "Bag", and a name without a dot is
// used whole. The result must equal the key ShowUIForms made from the path, or the manager finds
// no form and does nothing.
void BaseUIForms::CloseOrReturnUIForms() {
  std::string_view name = Name();
  if (std::size_t dot = name.find('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  UIManager::GetInstance()->CloseOrReturnUIForms(name);
}

// The button is searched through all levels below the form, and nothing happens when it is
// missing. The assignment replaces an earlier onClick, so a button has one handler at a time.
void BaseUIForms::RigisteButtonObjectEvent(std::string_view strButtonName,
                                           EventTriggerListener::VoidDelegate delHandle) {
  if (engine::Transform* child = FormsHelper::FindTheChild(GetSceneObject(), strButtonName))
    EventTriggerListener::Get(child->GetSceneObject())->onClick = std::move(delHandle);
}

void BaseUIForms::SendMessage(const std::string& strMsgType, const std::string& strSmallClassType,
                              const engine::Value& objMsgContent) {
  MessageCenter::SendMessage(strMsgType, {strSmallClassType, objMsgContent});
}

std::optional<std::string> BaseUIForms::Show(const std::string& info) {
  return LauguageMgr::GetInstance()->ShowText(info);
}

EventTriggerListener* EventTriggerListener::Get(engine::SceneObject* go) {
  return go ? go->GetOrAddComponent<EventTriggerListener>() : nullptr;
}

// ---- the form manager ----

UIManager* UIManager::GetInstance() {
  if (!instance_) instance_ = engine::SceneObject::Create("_UIManager")->AddComponent<UIManager>();
  return instance_.Get();
}

void UIManager::OnCreate() {
  // Set first, so that code which runs while the canvas is cloned and calls GetInstance gets this
  // manager and does not make a second one.
  instance_ = this;
  // The clone has to come before the tag search below, which finds the canvas whether it was just
  // made or was already in the scene.
  if (FormsHelper::isFirstLoad) ResourcesMgr::GetInstance()->LoadAsset(SysDefine::SYS_PATH_CANVAS, false);
  engine::SceneObject* root = engine::SceneObject::FindWithTag(SysDefine::SYS_TAG_CANVAS);
  if (root) {
    _CanvasTransform = root->GetTransform();
    _CanTransformNormal = FormsHelper::FindTheChild(root, SysDefine::SYS_NORMAL_NODE);
    _CanTransformFixed = FormsHelper::FindTheChild(root, SysDefine::SYS_FIXED_NODE);
    _CanTransformPopUp = FormsHelper::FindTheChild(root, SysDefine::SYS_POPUP_NODE);
    _CanTransformUIScripts = FormsHelper::FindTheChild(root, SysDefine::SYS_SCRIPTMANAGER_NODE);
  }
  if (engine::SceneObject* camera = engine::SceneObject::FindWithTag(SysDefine::SYS_TAG_UICAMERA))
    uiCamera = camera->GetComponent<engine::Camera>();
  if (_CanTransformUIScripts)
    FormsHelper::AddChildToParent(_CanTransformUIScripts.Get(), GetSceneObject()->GetTransform());
  if (root) engine::KeepAcrossLoads(root);
}

void UIManager::InitUIFormsPathsData() {
  // The constructor does all the work by replacing the shared static table, so the object itself
  // can be dropped. A text that is missing or does not map throws out of this method.
  ConfigManagerByJson config("UIFormsConfigInfo");
}

void UIManager::RemoveDepth() {
  _curDepth -= 100;
  if (_curDepth < 0) {
    _curDepth = 0;
    engine::Log::Error("当前层级深度小于0");
  }
}

void UIManager::Test_DisplayArrayCount() const {
  engine::Log::Info("_DicALLUIForms.Count = {}", _DicALLUIForms.size());
  engine::Log::Info("_DicCurrentShowUIForms.Count = {}", _DicCurrentShowUIForms.size());
  engine::Log::Info("_StaCurrentUIForms.Count = {}", _StaCurrentUIForms.size());
}

// Makes room before a load: below 10 entries nothing is done, from 10 on one inactive form is
// destroyed. The highest showOrder is chosen, so of inactive forms with orders 3 and 7 the one
// with 7 goes. When all are active, none goes and the table grows past 10.
void UIManager::CacheStrategy() {
  if (static_cast<int>(_DicALLUIForms.size()) < MAX_UI_COUNT) return;
  BaseUIForms* chosen = nullptr;
  for (const auto& [name, form] : _DicALLUIForms)
    if (form && !form->GetSceneObject()->ActiveSelf() && (!chosen || form->showOrder > chosen->showOrder))
      chosen = form.Get();
  if (!chosen) return;
  // The entry is found by the object's name, which relies on LoadAsset naming the clone like its
  // template and on the template being named like the table's key.
  _DicALLUIForms.erase(chosen->GetSceneObject()->Name());
  engine::Destroy(chosen->GetSceneObject());
}

BaseUIForms* UIManager::LoadUIForms(const std::string& name) {
  auto path = _DicUIFormsPaths.find(name);
  if (path == _DicUIFormsPaths.end()) return nullptr;
  CacheStrategy();
  engine::SceneObject* clone = ResourcesMgr::GetInstance()->LoadAsset(path->second, false);
  if (_CanvasTransform && clone) {
    BaseUIForms* form = clone->GetComponent<BaseUIForms>();
    if (!form) {
      Log::Write(
          fmt::format(
              "{}/LoadUIForms()/ baseUIForm==null！,请先确认克隆对象上是否加载了BaseUIForms的子类。参数 "
              "strUIFormsName='{}' ",
              kManagerName, name),
          Log::Level::High);
      return nullptr;
    }
    // Any type but PopUp and Fixed goes to the Normal layer. A layer node that was not found gives
    // null, and the form is then put under the canvas itself.
    engine::Transform* layer =
        form->CurrentUIType.UIForms_Type == UIFormsType::PopUp   ? Layer(_CanTransformPopUp)
        : form->CurrentUIType.UIForms_Type == UIFormsType::Fixed ? Layer(_CanTransformFixed)
                                                                 : Layer(_CanTransformNormal);
    clone->GetTransform()->SetParent(layer ? layer : _CanvasTransform.Get(), false);
    // The form waits inactive for Display, since Hiding and CacheStrategy take an active object
    // for a form in use.
    clone->SetActive(false);
    _DicALLUIForms[name] = form;
    return form;
  }
  Log::Write(fmt::format("{}/LoadUIForms()/‘_CanvasTransform’ Or ‘goCloneUIPrefab’==NULL!  , 方法参数 "
                         "strUIFormsName={}，请检查！",
                         kManagerName, name),
             Log::Level::High);
  Log::Write(fmt::format("{}/LoadUIForms()/ 出现不可预知错误，请检查！ 方法参数 strUIFormsName={} ",
                         kManagerName, name),
             Log::Level::High);
  return nullptr;
}

void UIManager::ShowUIForms(std::string_view strUIFormsPaths) {
  if (strUIFormsPaths.empty()) return;
  std::string path(strUIFormsPaths);
  // The last part of the path without its extension is the form's key: "Shop/Bag.prefab" gives
  // "Bag". As emplace keeps an existing entry, a later "Home/Bag" still leads to the first path.
  std::string name =
      path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
  _DicUIFormsPaths.emplace(name, path);
  BaseUIForms* form = nullptr;
  // An entry whose handle is empty counts as not loaded, so the form is loaded again and the entry
  // overwritten.
  if (auto it = _DicALLUIForms.find(name); it != _DicALLUIForms.end()) form = it->second.Get();
  if (!form) form = LoadUIForms(name);
  if (!form) return;
  if (form->CurrentUIType.IsClearReverseChange) _StaCurrentUIForms.clear();
  switch (form->CurrentUIType.UIForms_ShowMode) {
    // A form already in the shown table is left as it is, so a repeated request takes no further
    // depth.
    case UIFormsShowMode::Normal:
      if (!_DicCurrentShowUIForms.contains(name)) {
        _DicCurrentShowUIForms[name] = form;
        form->Display();
      }
      break;
    // These forms live on the stack and not in the shown table. With A on the stack, showing B
    // freezes A, displays B and leaves the stack as A, B, the order that closing relies on.
    case UIFormsShowMode::ReverseChange:
      if (!_StaCurrentUIForms.empty() && _StaCurrentUIForms.back()) _StaCurrentUIForms.back()->Freeze();
      form->Display();
      _StaCurrentUIForms.emplace_back(form);
      break;
    // The other forms are hidden but stay in the table and on the stack, which is how closing this
    // one knows what to bring back.
    case UIFormsShowMode::HideOther:
      if (!_DicCurrentShowUIForms.contains(name)) {
        for (const auto& [n, shown] : _DicCurrentShowUIForms)
          if (shown) shown->Hiding();
        for (const auto& stacked : _StaCurrentUIForms)
          if (stacked) stacked->Hiding();
        _DicCurrentShowUIForms[name] = form;
        form->Display();
      }
      break;
  }
}

void UIManager::CloseOrReturnUIForms(std::string_view strUIFormsName) {
  if (strUIFormsName.empty()) return;
  const std::string name(strUIFormsName);
  auto it = _DicALLUIForms.find(name);
  if (it == _DicALLUIForms.end() || !it->second) return;
  BaseUIForms* form = it->second.Get();
  switch (form->CurrentUIType.UIForms_ShowMode) {
    case UIFormsShowMode::Normal:
      if (_DicCurrentShowUIForms.erase(name) > 0) form->Hiding();
      break;
    // The name only selects this case; the form that closes is the top of the stack. With A, B on
    // it, B is hidden and A displayed again with a new order. The handle is copied before pop_back
    // destroys the stored one.
    case UIFormsShowMode::ReverseChange:
      if (_StaCurrentUIForms.size() >= 2) {
        engine::Handle<BaseUIForms> top = _StaCurrentUIForms.back();
        _StaCurrentUIForms.pop_back();
        if (top) top->Hiding();
        if (_StaCurrentUIForms.back()) _StaCurrentUIForms.back()->Redisplay();
      } else if (_StaCurrentUIForms.size() == 1) {
        engine::Handle<BaseUIForms> top = _StaCurrentUIForms.back();
        _StaCurrentUIForms.pop_back();
        if (top) top->Hiding();
      }
      break;
    // The entry is erased first, so the loops bring back the forms hidden for this one and not the
    // form itself.
    case UIFormsShowMode::HideOther:
      if (_DicCurrentShowUIForms.erase(name) > 0) {
        form->Hiding();
        for (const auto& [n, shown] : _DicCurrentShowUIForms)
          if (shown) shown->Redisplay();
        for (const auto& stacked : _StaCurrentUIForms)
          if (stacked) stacked->Redisplay();
      }
      break;
  }
}

// ---- the mask ----

UIMaskMgr* UIMaskMgr::GetInstance() {
  if (!instance_) instance_ = engine::SceneObject::Create("_UIMaskMgr")->AddComponent<UIMaskMgr>();
  return instance_.Get();
}

void UIMaskMgr::OnCreate() {
  instance_ = this;
  _GoCanvasRoot = engine::SceneObject::FindWithTag(SysDefine::SYS_TAG_CANVAS);
  if (_GoCanvasRoot) {
    _CanTransformUIScripts =
        FormsHelper::FindTheChild(_GoCanvasRoot.Get(), SysDefine::SYS_SCRIPTMANAGER_NODE);
    if (_CanTransformUIScripts)
      FormsHelper::AddChildToParent(_CanTransformUIScripts.Get(), GetSceneObject()->GetTransform());
    _GoTopPlane = _GoCanvasRoot;
    if (engine::Transform* mask = FormsHelper::FindTheChild(_GoCanvasRoot.Get(), SysDefine::SYS_UIMASK_NODE))
      _GoMaskPlane = mask->GetSceneObject();
  }
  engine::SceneObject* camera = engine::SceneObject::FindWithTag(SysDefine::SYS_TAG_UICAMERA);
  _UICamera = camera ? camera->GetComponent<engine::Camera>() : nullptr;
  if (!_UICamera)
    Log::Write("/Start()/_UICamera is Null ,please Check!", Log::Level::Low);
  else
    _OriginalUICameraDepth = _UICamera->depth;
}

void UIMaskMgr::SetMaskWindow(engine::SceneObject* goDisplayPlane, UIFormsLucencyType UILucencyType) {
  // The order of the three moves matters: canvas, then mask, then form, so that among siblings
  // under one parent the form ends up last with the mask just before it.
  if (_GoTopPlane) _GoTopPlane->GetTransform()->SetAsLastSibling();
  if (_GoMaskPlane) {
    engine::Image* image = _GoMaskPlane->GetComponent<engine::Image>();
    auto colour = [&](float rgb, float a) {
      _GoMaskPlane->SetActive(true);
      if (image) image->color = engine::Color{rgb, rgb, rgb, a};
    };
    switch (UILucencyType) {
      case UIFormsLucencyType::Lucency:
        colour(SysDefine::SYS_UIMASK_LUCENCY_COLOR_RGB, SysDefine::SYS_UIMASK_LUCENCY_COLOR_RGB_A);
        break;
      case UIFormsLucencyType::Translucence:
        colour(SysDefine::SYS_UIMASK_TRANS_LUCENCY_COLOR_RGB,
               SysDefine::SYS_UIMASK_TRANS_LUCENCY_COLOR_RGB_A);
        break;
      case UIFormsLucencyType::Impenetrable:
        colour(SysDefine::SYS_UIMASK_IMPENETRABLE_COLOR_RGB, SysDefine::SYS_UIMASK_IMPENETRABLE_COLOR_RGB_A);
        break;
      case UIFormsLucencyType::Penetrate:
        _GoMaskPlane->SetActive(false);
        break;
    }
    _GoMaskPlane->GetTransform()->SetAsLastSibling();
  }
  if (goDisplayPlane) goDisplayPlane->GetTransform()->SetAsLastSibling();
  if (_UICamera) _UICamera->depth += SysDefine::SYS_CAMERA_DEPTH_STEP;
}

// The depth is set back, not stepped down: from an original 0, two SetMaskWindow calls give 200
// and one call here gives 0.
void UIMaskMgr::CancleMaskWindow() {
  if (_GoTopPlane) _GoTopPlane->GetTransform()->SetAsFirstSibling();
  if (_GoMaskPlane) _GoMaskPlane->SetActive(false);
  if (_UICamera) _UICamera->depth = _OriginalUICameraDepth;
}

// ---- resources and helpers ----

ResourcesMgr* ResourcesMgr::GetInstance() {
  if (!instance_) instance_ = engine::SceneObject::Create("_ResourceMgr")->AddComponent<ResourcesMgr>();
  return instance_.Get();
}

// The table is consulted even when isCatch is false; the flag only decides whether a newly loaded
// template is kept. An entry with an empty handle is loaded again.
engine::SceneObject* ResourcesMgr::LoadResource(const std::string& path, bool isCatch) {
  if (auto it = ht.find(path); it != ht.end() && it->second) return it->second.Get();
  engine::SceneObject* loaded = engine::BuiltinResources::LoadTemplate(path);
  if (!loaded) {
    engine::Log::Error("/GetInstance()/TResource 提取的资源找不到，请检查。 path={}", path);
    return nullptr;
  }
  if (isCatch) ht[path] = loaded;
  return loaded;
}

engine::SceneObject* ResourcesMgr::LoadAsset(const std::string& path, bool isCatch) {
  engine::SceneObject* prefab = LoadResource(path, isCatch);
  engine::SceneObject* clone = prefab ? engine::Instantiate(*prefab) : nullptr;
  if (!clone) {
    engine::Log::Error("/LoadAsset()/克隆资源不成功，请检查。 path={}", path);
    return nullptr;
  }
  clone->SetName(prefab->Name());
  return clone;
}

// Searches depth first, but tries the direct children before going down, so a direct child wins
// over a deeper one of the same name. Among deeper ones, the first branch that holds the name
// wins.
engine::Transform* FormsHelper::FindTheChild(engine::SceneObject* parent, std::string_view name) {
  if (!parent) return nullptr;
  if (engine::Transform* direct = parent->GetTransform()->Find(name)) return direct;
  for (engine::Transform* child : parent->GetTransform()->Children())
    if (engine::Transform* found = FindTheChild(child->GetSceneObject(), name)) return found;
  return nullptr;
}

void FormsHelper::AddChildToParent(engine::Transform* parent, engine::Transform* child) {
  child->SetParent(parent, false);
  child->SetLocalPosition({0.0f, 0.0f, 0.0f});
  child->SetLocalScale({1.0f, 1.0f, 1.0f});
  child->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
}

void FormsHelper::ClearMemory() {
  engine::Resources::UnloadUnusedAssets();
}

void FormsHelper::OpenLoadSceneHelper() {
  engine::SceneObject* root = engine::SceneObject::FindWithTag("CanvasRoot");
  engine::Transform* helper = root ? root->GetTransform()->Find("LoadSceneHelper") : nullptr;
  if (helper && !helper->GetSceneObject()->ActiveSelf()) helper->GetSceneObject()->SetActive(true);
}

std::string SysDefine::SYS_PATH_LOG_CONFIG_INFO() {
  const bool plain = engine::Device::IsAndroid() ||
                     engine::Device::Facts().platform == engine::RuntimePlatform::IPhonePlayer;
  return (plain ? "" : "file://") + Brimwick::Util::StreamingAssetsPath() + "/LogConfigInfo.xml";
}

std::string SysDefine::SYS_PATH_UIFORMS_CONFIG_INFO() {
  const bool plain = engine::Device::IsAndroid() ||
                     engine::Device::Facts().platform == engine::RuntimePlatform::IPhonePlayer;
  return (plain ? "" : "file://") + Brimwick::Util::StreamingAssetsPath() + "/UIFormsConfigInfo.xml";
}

// Both ends can be drawn and may come in either order: GetRandom(5, 2) gives 2 to 5. The
// distribution needs its lower bound first, hence min and max. The generator is seeded once and
// shared by all calls without a lock.
int FormsHelper::GetRandom(int a, int b) {
  static std::mt19937 random{std::random_device{}()};
  return std::uniform_int_distribution<int>(std::min(a, b), std::max(a, b))(random);
}

void RegisterFormTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    engine::TypeRegistry::Register<BaseUIForms>();
    engine::TypeRegistry::Register<EventTriggerListener>();
    engine::TypeRegistry::Register<UIManager>();
    engine::TypeRegistry::Register<UIMaskMgr>();
    engine::TypeRegistry::Register<ResourcesMgr>();
    engine::TypeRegistry::Register<Test>();
    engine::TypeRegistry::Register<Test2>();
  });
}

}  // namespace Pellum

// The order of the entries is a format that FromValue reads by position, so both must change
// together.
engine::Value engine::ValueTraits<Pellum::UIType>::ToValue(const Pellum::UIType& t) {
  return Value(Value::List{Value(t.IsClearReverseChange), Value(static_cast<std::int64_t>(t.UIForms_Type)),
                           Value(static_cast<std::int64_t>(t.UIForms_ShowMode)),
                           Value(static_cast<std::int64_t>(t.UIForms_LucencyType))});
}

// Takes one to four entries: a list of two sets the first two fields and leaves show mode and
// lucency at UIType's defaults. On any failure out stays untouched, because the fields are
// gathered in t first.
bool engine::ValueTraits<Pellum::UIType>::FromValue(const Value& v, Pellum::UIType& out) {
  const Value::List* list = v.AsList();
  if (!list || list->empty() || list->size() > 4) return false;
  Pellum::UIType t;
  const std::size_t n = list->size();
  if (!ValueTraits<bool>::FromValue((*list)[0], t.IsClearReverseChange)) return false;
  if (n > 1 && !ValueTraits<Pellum::UIFormsType>::FromValue((*list)[1], t.UIForms_Type)) return false;
  if (n > 2 && !ValueTraits<Pellum::UIFormsShowMode>::FromValue((*list)[2], t.UIForms_ShowMode)) return false;
  if (n > 3 && !ValueTraits<Pellum::UIFormsLucencyType>::FromValue((*list)[3], t.UIForms_LucencyType))
    return false;
  out = t;
  return true;
}
