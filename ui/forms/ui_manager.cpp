#include "ui/forms/ui_manager.h"

#include <algorithm>
#include <mutex>

#include "engine/asset/builtin_resources.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"

namespace Pellum {
namespace {

// The file name of a path without its extension: "UIPrefabs/LoginPanel.prefab" gives "LoginPanel".
std::string FormName(std::string_view path) {
  if (const std::size_t slash = path.find_last_of('/'); slash != std::string_view::npos)
    path.remove_prefix(slash + 1);
  if (const std::size_t dot = path.find_last_of('.'); dot != std::string_view::npos)
    path = path.substr(0, dot);
  return std::string(path);
}

}  // namespace

UIManager* UIManager::GetInstance() {
  if (!instance_) engine::SceneObject::Create("_UIManager")->AddComponent<UIManager>();
  return instance_.Get();
}

void UIManager::OnCreate() {
  instance_ = this;
  if (engine::SceneObject* camera = engine::SceneObject::FindWithTag("UICamera"))
    uiCamera = camera->GetComponent<engine::Camera>();
}

BaseUIForms* UIManager::Find(const std::string& name) const {
  auto it = _DicALLUIForms.find(name);
  return it == _DicALLUIForms.end() ? nullptr : it->second.Get();
}

BaseUIForms* UIManager::LoadUIForms(const std::string& name) {
  auto path = _DicUIFormsPaths.find(name);
  if (path == _DicUIFormsPaths.end()) return nullptr;
  engine::SceneObject* prototype = engine::BuiltinResources::LoadTemplate(path->second);
  if (!prototype) {
    engine::Log::Error("Pellum.UIManager: the form \"{}\" has no template at \"{}\"", name, path->second);
    return nullptr;
  }
  engine::SceneObject* instance = engine::Instantiate(*prototype);
  instance->SetName(prototype->Name());
  auto* form = instance->GetComponent<BaseUIForms>();
  if (!form) {
    engine::Log::Error("Pellum.UIManager: the template of \"{}\" carries no form", name);
    engine::DestroyImmediate(instance);
    return nullptr;
  }
  instance->SetActive(false);
  _DicALLUIForms[name] = form;
  return form;
}

void UIManager::ShowUIForms(std::string_view strUIFormsPaths) {
  if (strUIFormsPaths.empty()) return;
  const std::string name = FormName(strUIFormsPaths);
  _DicUIFormsPaths.try_emplace(name, strUIFormsPaths);
  BaseUIForms* form = Find(name);
  if (!form) form = LoadUIForms(name);
  if (!form) return;
  if (form->CurrentUIType.IsClearReverseChange) _StaCurrentUIForms.clear();
  // Forms destroyed by someone else drop out of the records first.
  std::erase_if(_StaCurrentUIForms, [](const engine::Handle<BaseUIForms>& f) { return !f; });
  std::erase_if(_DicCurrentShowUIForms, [](const auto& entry) { return !entry.second; });
  switch (form->CurrentUIType.UIForms_ShowMode) {
    case UIFormsShowMode::Normal:
      if (_DicCurrentShowUIForms.count(name)) return;
      _DicCurrentShowUIForms[name] = form;
      form->Display();
      break;
    case UIFormsShowMode::ReverseChange:
      if (!_StaCurrentUIForms.empty()) _StaCurrentUIForms.back()->Freeze();
      form->Display();
      _StaCurrentUIForms.emplace_back(form);
      break;
    case UIFormsShowMode::HideOther:
      if (_DicCurrentShowUIForms.count(name)) return;
      for (auto& [shownName, shown] : _DicCurrentShowUIForms) shown->Hiding();
      for (auto& stacked : _StaCurrentUIForms) stacked->Hiding();
      _DicCurrentShowUIForms[name] = form;
      form->Display();
      break;
  }
}

void UIManager::CloseOrReturnUIForms(std::string_view strUIFormsName) {
  if (strUIFormsName.empty()) return;
  const std::string name(strUIFormsName);
  BaseUIForms* form = Find(name);
  if (!form) return;
  std::erase_if(_StaCurrentUIForms, [](const engine::Handle<BaseUIForms>& f) { return !f; });
  std::erase_if(_DicCurrentShowUIForms, [](const auto& entry) { return !entry.second; });
  switch (form->CurrentUIType.UIForms_ShowMode) {
    case UIFormsShowMode::Normal:
      if (_DicCurrentShowUIForms.erase(name)) form->Hiding();
      break;
    case UIFormsShowMode::ReverseChange:
      // The top of the stack is closed, whichever form asked.
      if (_StaCurrentUIForms.empty()) break;
      _StaCurrentUIForms.back()->Hiding();
      _StaCurrentUIForms.pop_back();
      if (!_StaCurrentUIForms.empty()) _StaCurrentUIForms.back()->Redisplay();
      break;
    case UIFormsShowMode::HideOther:
      if (!_DicCurrentShowUIForms.erase(name)) break;
      form->Hiding();
      for (auto& [shownName, shown] : _DicCurrentShowUIForms) shown->Redisplay();
      for (auto& stacked : _StaCurrentUIForms) stacked->Redisplay();
      break;
  }
}

void RegisterFormTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    engine::TypeRegistry::Register<BaseUIForms>();
    engine::TypeRegistry::Register<EventTriggerListener>();
    engine::TypeRegistry::Register<UIManager>();
  });
}

}  // namespace Pellum
