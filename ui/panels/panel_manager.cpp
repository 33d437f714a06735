/*
 * Opens, stacks, masks and closes panels. CreatePanel queues a request; UpdateOpenUI serves one at
 * a time, from the cache or through LoadPanel, and both ways lead to SetPanelDataState, which
 * shows the panel, runs its scripts and gives it a depth. isLoading holds the queue meanwhile and
 * has to fall back to false however the open ends. Ordinary panels live in uiList and those tagged
 * MainUI in mainUiList, while uiShowList and maskNameList keep the newest name last. Depth decides
 * the canvas order, and one shared mask canvas sorts one step below the panel it serves.
 */
#include "ui/panels/panel_manager.h"

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "core/script/lua_manager.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/input_field.h"
#include "foundation/paths/util.h"
#include "resources/resource_manager.h"
#include "ui/screen/screen_resolution_reads.h"
#include "ui/widgets/click_event_listener.h"

namespace Brimwick {

namespace {

using engine::SceneObject;

// The local scale and position are relative to the parent, so they are set after the parent
// changes. Rotation keeps the template's value.
void Place(SceneObject* object, engine::Transform* parent) {
  object->GetTransform()->SetParent(parent, false);
  object->GetTransform()->SetLocalScale({1.0f, 1.0f, 1.0f});
  object->GetTransform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
}

// Removes the first match and ignores an absent name: erasing A from A, B, A leaves B, A. Callers
// that want a name once and at the end erase it before they append it.
void Erase(std::vector<std::string>& list, const std::string& name) {
  if (auto it = std::find(list.begin(), list.end(), name); it != list.end()) list.erase(it);
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// The request's callback: called while its script state lives.
void CallFunc(const engine::LuaFunction& func, SceneObject* panel) {
  if (func.IsAlive()) func.Call(panel);
}

}  // namespace

// The strings have to equal the scene's layer names, because FindPanelDatasByLayer looks the
// number up by them. A value without a case gives an empty string.
const char* ELayerName(ELayer layer) {
  switch (layer) {
    case ELayer::Ground:
      return "Ground";
    case ELayer::NavMesh:
      return "NavMesh";
    case ELayer::SceneEffect:
      return "SceneEffect";
    case ELayer::Scene:
      return "Scene";
    case ELayer::SceneEntity:
      return "SceneEntity";
    case ELayer::EntityEffect:
      return "EntityEffect";
    case ELayer::Deactive:
      return "Deactive";
    case ELayer::UI:
      return "UI";
    case ELayer::UIModel:
      return "UIModel";
    case ELayer::UIEffect:
      return "UIEffect";
    case ELayer::TipsPenetrate:
      return "TipsPenetrate";
    case ELayer::GloableUI:
      return "GloableUI";
    case ELayer::Plot:
      return "Plot";
  }
  return "";
}

// ---- the cache's strategy ----

bool PanelManager::PanelDestoryStrategy::CanDestroy(const std::string&, const Record& node) {
  // Spares a panel that is on show. A null record, a record whose object is gone and a hidden
  // panel may all be given up.
  return !node || !node->PanelObject() || !node->activeSelf;
}

void PanelManager::PanelDestoryStrategy::DestroyNode(const std::string&, const Record& node) {
  if (poolManager && node) poolManager->Release<PanelData>(node);
}

// ---- set-up ----

void PanelManager::Init() {
  // The pool has to exist before the strategy is built, since the strategy is handed the pool
  // pointer and returns given-up records through it.
  poolManager = ObjectPoolManager::Instance();
  if (poolManager)
    poolManager->CreatePool<PanelData>(nullptr, [this](const Record& r) { OnReleasePanelData(r); });
  _curDepth = 1;
  _curShowPanel.clear();
  uiList.SetDestroyStrategy(std::make_shared<PanelDestoryStrategy>(poolManager.Get()));
}

// The object is destroyed first, because Release clears the handle and the panel could not be
// reached afterwards.
void PanelManager::OnReleasePanelData(const Record& record) {
  if (SceneObject* object = record->PanelObject()) engine::Destroy(object);
  record->Release();
}

// Gives a usable record in any case: a missing pool, a pool that throws and a pool that returns
// null all end in a freshly made one.
PanelManager::Record PanelManager::NewRecord() {
  try {
    if (poolManager)
      if (Record r = poolManager->Get<PanelData>()) return r;
  } catch (const std::exception&) {
    // An empty pool: a new record.
  }
  return std::make_shared<PanelData>();
}

// Returns a negative number for a layer the scene lacks, and callers test for that before they use
// it. The error is logged once per name, because this runs at each open and would otherwise flood
// the log.
int PanelManager::LayerOf(const std::string& name) {
  int layer = engine::Layers::NameToLayer(name);
  if (layer < 0) {
    static std::set<std::string> told;
    if (told.insert(name).second) engine::Log::Error("PanelManager: the scene has no layer \"{}\"", name);
  }
  return layer;
}

// The folder is cut before the extension, so a dot in a folder name does no harm:
// "ui/v1.2/BagPanel.prefab" becomes "BagPanel.prefab" and then "BagPanel". This name is the key in
// the cache and in the show and mask lists, so two paths with the same last part share one panel.
std::string PanelManager::PanelName(const std::string& path) {
  std::string name =
      path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
  return name;
}

// ---- the open queue and the open step ----

void PanelManager::CreatePanel(const std::string& path, int weight, WindowsType windowsType,
                               engine::LuaFunction func, bool needMask, engine::LuaFunction maskClickEvent) {
  openUIQueue.push_back({path, weight, windowsType, std::move(func), needMask, std::move(maskClickEvent)});
}

void PanelManager::UpdateOpenUI() {
  // One request at a time: while a panel is loading the queue is left untouched and the request
  // waits for a later call.
  if (openUIQueue.empty() || isLoading) return;
  isLoading = true;
  // Taken out of the queue before any script runs, so a callback that queues another panel cannot
  // disturb the request being served.
  OpenData request = std::move(openUIQueue.front());
  openUIQueue.pop_front();
  const std::string name = PanelName(request.path);
  try {
    // A full window replaces what is open, provided there is main UI behind it. The empty name
    // spares nothing among uplayer and other windows, while the request's own name keeps an
    // already open copy from being closed and shown again. Kinds such as lockScreen and plot stay.
    if (request.windowsType == WindowsType::full && !mainUiList.empty()) {
      ClosePanelByType(WindowsType::uplayer, "");
      ClosePanelByType(WindowsType::other, "");
      ClosePanelByType(WindowsType::full, name);
    }
    // After the closing above, a count of 0 means no full window is left on show, so this one
    // starts the blur. When the same window was already open the count is 1 and the blur is not
    // started twice.
    if (!mainUiList.empty() && request.windowsType == WindowsType::full && GetShowUICount() == 0) Blur(true);
    // A cached name counts two uses: the test and the fetch.
    Record record = uiList.ContainsKey(name) ? uiList[name] : nullptr;
    // A record can outlive its object, for example after a scene change; such a panel is loaded
    // again like a new one.
    if (!record || !record->PanelObject()) {
      LoadPanel(request.path, request.weight, name, request.func, request.needMask, request.maskClickEvent,
                request.windowsType);
    } else {
      record = uiList[name];
      // Moved to the end of the list, because EscapeDeal hands the last name to the scripts. Names
      // in unAddToShowList stay out and so are not reached by the Back key.
      if (!record->isMainUi) {
        Erase(uiShowList, name);
        if (!Contains(unAddToShowList, name)) uiShowList.push_back(name);
      }
      // Counted before the panel gets its depth, since GiveDepth reads the count and the uplayer
      // panel itself should receive the lift.
      if (record->windowsType == WindowsType::uplayer) ++type2UiCount;
      SetPanelDataState(false, record, request.func, request.needMask, request.maskClickEvent);
    }
  } catch (const std::exception& e) {
    // A script error inside the panel's callbacks: the request is over, the queue goes on.
    engine::Log::Error("Panel open error: {}, {}", name, e.what());
    isLoading = false;
  }
  Util::CallMethod("MainCtrl", "OpenWindow", name, static_cast<int>(request.windowsType));
}

void PanelManager::LoadPanel(const std::string& path, int weight, const std::string& name,
                             const engine::LuaFunction& func, bool needMask,
                             const engine::LuaFunction& maskClickEvent, WindowsType windowsType) {
  SceneObject* prefab = Quillmore::Resources::ResourceManager::LoadPrefabBundle(path);
  if (!prefab) {
    engine::Log::Error("Panel load error: no panel founded! {0}, {1}", path, name);
    // Nothing else would clear it: the queue must not stall on a missing template.
    isLoading = false;
    return;
  }
  // The MainUI tag on the template decides two things below: the parent, which is the persistent
  // root or the scene's UIRoot, and the list that holds the record.
  SceneObject* panel = engine::Instantiate(*prefab);
  const bool isMainUi = panel->CompareTag("MainUI");
  panel->SetName(name);
  Place(panel, isMainUi ? MainUIRoot()->GetTransform() : FindParent()->GetTransform());
  LuaBehaviour* behaviour = panel->GetOrAddComponent<LuaBehaviour>();
  if (windowsType == WindowsType::uplayer) ++type2UiCount;

  Record record = NewRecord();
  record->canvas = panel->GetComponent<engine::Canvas>();
  if (record->canvas) {
    record->canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
    record->canvas->worldCamera = uiCamera();
    record->canvas->planeDistance = DEFAULT_DISTANCE;
  }
  record->isMainUi = isMainUi;
  record->Raycaster.clear();
  // False leaves out inactive children, so their ray casters are not recorded and EnableDrawing
  // will not switch them.
  for (engine::GraphicRaycaster* r : panel->GetComponentsInChildren<engine::GraphicRaycaster>(false))
    record->Raycaster.emplace_back(r);
  // Other kinds do not get their tweens recorded, so ShowHide switches them at once.
  if (windowsType == WindowsType::full || windowsType == WindowsType::uplayer) {
    if (engine::Transform* tween = panel->GetTransform()->Find("UITween")) {
      record->uiTweenFade = tween->GetSceneObject()->GetComponent<UITweenFade>();
      record->uiTweenPosition = tween->GetSceneObject()->GetComponent<UITweenPosition>();
    }
    if (record->uiTweenFade && record->uiTweenPosition) {
      record->uiTweenPosition->from = {0.0f, -30.0f, 0.0f};
      // The callbacks live in the tween, which may outlast both the record and the manager. A weak
      // pointer and a handle let them find out, and keep the tween from holding the record alive.
      std::weak_ptr<PanelData> weak = record;
      engine::Handle<PanelManager> self(this);
      record->uiTweenPosition->onFinished = [weak, self] {
        if (self) self->isLoading = false;
        if (Record r = weak.lock()) r->EnableDrawing(true);
      };
      // Finishes a tweened hide: the panel keeps its order and stays drawn until the fade has run
      // back, and is then reset and switched off.
      record->uiTweenFade->onReverseFinished = [weak] {
        if (Record r = weak.lock()) {
          r->ResetOrder();
          r->EnableDrawing(false);
        }
      };
    }
  }
  record->Name = name;
  record->Weight = weight;
  record->SetPanelObject(panel);
  record->behaviour = behaviour;
  record->windowsType = windowsType;

  if (isMainUi) {
    if (std::find(mainUiList.begin(), mainUiList.end(), record) == mainUiList.end())
      mainUiList.push_back(record);
  } else {
    // A name reaches this point with an entry when that entry's object was gone, so the old record
    // has to leave before the new one takes the key.
    if (uiList.ContainsKey(name)) uiList.Remove(name);
    uiList.Add(name, record);
    if (!Contains(unAddToShowList, name)) uiShowList.push_back(name);
  }
  // Comes last, because the scripts it calls may look the panel up by name and need to find it in
  // its list.
  SetPanelDataState(true, record, func, needMask, maskClickEvent);
}

// The common end of first load and repeated show. The steps depend on their order: the request
// callback runs before the depth is given and before OnInit, and the mask follows the depth.
void PanelManager::SetPanelDataState(bool isFristLoad, const Record& panelData,
                                     const engine::LuaFunction& func, bool needMask,
                                     const engine::LuaFunction& maskClickEvent) {
  SceneObject* panel = panelData->PanelObject();
  if (isFristLoad)
    if (auto* scaler = panel->GetComponent<engine::CanvasScaler>())
      scaler->screenMatchMode = engine::CanvasScaler::ScreenMatchMode::Expand;
  // Asks for the tweened show; a panel without both tweens appears at once.
  panelData->ShowHide(true, false);
  if (int ui = LayerOf("UI"); ui >= 0) Util::RecursiveSetLayer(panel->GetTransform(), ui);
  CallFunc(func, panel);
  // Main UI and missageTip panels keep the sorting their canvas already has and do not use up a
  // depth level.
  if (!panel->CompareTag("MainUI") && panelData->windowsType != WindowsType::missageTip) GiveDepth(panelData);
  if (panelData->behaviour) panelData->behaviour->OnInit(isFristLoad);
  // After GiveDepth, because the mask takes its sorting order from the canvas: a panel at 30 gets
  // its mask at 29, and an earlier call would use the old order.
  ShowHideMask(needMask, panelData, maskClickEvent);
  isLoading = false;
  // A panel listed in FIGHT_PANEL_TBL pushes the other shown panels to the layer below. It has to
  // be on the UI layer itself by now, which the step above took care of.
  if (Contains(FIGHT_PANEL_TBL, panelData->Name)) SetFightShow();
}

// ---- closing ----

void PanelManager::SendCloseSubPanelEvent(const std::string& name) {
  // Tells the scripts to drop the models of the panel and then of its sub panels. The sub names
  // come from the cached record, so without a cache entry the panel's own name is the one sent.
  Util::CallMethod("COMMONCTRL", "DestoryPlaneModels", name);
  if (uiList.ContainsKey(name)) {
    uiList[name];
    Record record = uiList[name];
    if (record)
      for (const auto& [sub, object] : record->SubUiList())
        Util::CallMethod("COMMONCTRL", "DestoryPlaneModels", sub);
  }
}

// Handles three cases: a name that is not cached is just reported as closed, a record whose object
// is gone is cleaned out, and a live panel is closed in full. With removed the panel leaves the
// cache; otherwise it is hidden and kept for the next open.
void PanelManager::ClosePanel(const std::string& name, bool removed, int uiid, engine::LuaRef table,
                              bool rightNow) {
  Erase(uiShowList, name);
  WindowsType kind = WindowsType::full;
  Record cached;
  // Looked up without counting a use, so closing a panel does not by itself make it look popular
  // to the cache.
  uiList.TryGetValue(name, cached);
  if (cached && !cached->PanelObject()) {
    uiList.Remove(name);
    RemoveMask(name);
    SendCloseSubPanelEvent(name);
  } else if (cached) {
    Record record = uiList[name];
    // A panel whose position tween is running is not closed: neither OnClose nor the CloseWindow
    // call happens for this request.
    if (record->uiTweenPosition && record->uiTweenPosition->isPlaying) return;
    // Closing the most recent panel gives its level back, for example from depth 3 to 2. Closing
    // one further down leaves the depth alone, as the panels above it still use theirs.
    if (name == _curShowPanel) --_curDepth;
    if (record->behaviour) record->behaviour->OnClose();
    kind = record->windowsType;
    if (kind == WindowsType::uplayer) --type2UiCount;
    // With a fade to come the order is left for its reverse end to reset; resetting it here would
    // drop the panel behind others while it is still visible.
    if (rightNow || !record->uiTweenFade) record->ResetOrder();
    RemoveMask(name);
    if (removed) {
      if (SceneObject* object = record->PanelObject()) object->SetActive(false);
      // Before the removal, because the sub panel names are read from the cached record.
      SendCloseSubPanelEvent(name);
      uiList.Remove(name);
    } else {
      record->ShowHide(false, rightNow);
    }
    ResetCurDepth();
    // Relies on activeSelf being false or the entry being gone by now, so that the closing window
    // is not counted. The blur ends with the last full window.
    if (!mainUiList.empty() && GetShowUICount() == 0 && kind == WindowsType::full) Blur(false);
    // Lets the caller open a follow-up window through the scripts; 0 or less means there is none.
    if (uiid > 0) Util::CallMethod("MainCtrl", "OpenUi", uiid, table);
    SendCloseSubPanelEvent(name);
  }
  Util::CallMethod("MainCtrl", "CloseWindow", name, static_cast<int>(kind));
}

// Hidden panels are passed over, so they get no second OnClose. An empty name spares no named
// panel of the kind.
void PanelManager::ClosePanelByType(WindowsType windowsType, const std::string& name) {
  for (const auto& [key, record] : uiList.Pairs())
    if (record && record->windowsType == windowsType && record->activeSelf && record->Name != name)
      ClosePanel(key);
}

void PanelManager::CloseAllUIPanel(bool includeMainUI, bool rightNow) {
  try {
    if (includeMainUI) ShowHideMainUI(false);
    for (const auto& [key, record] : uiList.Pairs()) {
      if (!record || !record->activeSelf || record->windowsType == WindowsType::lockScreen) continue;
      // Makes each panel look like the most recent one, so ClosePanel gives back a level for it.
      // Three panels opened from depth 1 reach 4, and closing them this way returns to 1.
      _curShowPanel = key;
      ClosePanel(key, false, 0, {}, rightNow);
    }
  } catch (const std::exception& e) {
    engine::Log::Error("{}", e.what());
  }
}

void PanelManager::ShowHideMainUI(bool show) {
  for (const Record& record : std::vector<Record>(mainUiList))
    if (record->Name != "MainPanel") record->ShowHide(show, false);
}

void PanelManager::ShowHideMainUi(bool show, const std::string& panelName) {
  for (const Record& record : std::vector<Record>(mainUiList))
    if (record->Name == panelName) record->ShowHide(show, false);
}

// Looks in uiList, so a main UI panel gives false. A panel that is fading out gives false as well,
// since activeSelf drops when the hide begins.
bool PanelManager::IsPanelVisible(const std::string& panelName) const {
  Record record;
  return uiList.TryGetValue(panelName, record) && record && record->activeSelf;
}

PanelManager::Record PanelManager::FindPanelData(const std::string& panelName) const {
  Record record;
  uiList.TryGetValue(panelName, record);
  return record;
}

// Counts full windows on show, the figure that starts and ends the blur. A hidden window kept in
// the cache does not count.
int PanelManager::GetShowUICount() const {
  int count = 0;
  for (const auto& node : uiList.Nodes())
    if (node->Value && node->Value->activeSelf && node->Value->windowsType == WindowsType::full) ++count;
  return count;
}

// ---- the camera and the roots ----

engine::Camera* PanelManager::uiCamera() {
  if (_uiCamera) return _uiCamera.Get();
  SceneObject* object = SceneObject::Create("UICamera");
  object->GetTransform()->SetPosition({0.0f, 0.0f, 0.0f});
  object->SetTag("GuiCamera");
  engine::KeepAcrossLoads(object);
  engine::Camera* camera = object->AddComponent<engine::Camera>();
  camera->clearFlags = engine::CameraClear::DepthOnly;
  camera->cullingMask = 0;
  camera->useOcclusionCulling = false;
  camera->allowHDR = true;
  camera->allowMSAA = true;
  camera->orthographic = false;
  camera->fieldOfView = 10.0f;
  camera->depth = 10.0f;
  // Stored before the next call, because SetUILayerState asks uiCamera() for the camera; with the
  // handle still empty it would build another one, without end.
  _uiCamera = camera;
  SetUILayerState(EPanelType::NormalUI);
  if (auto screen = Quillmore::ScreenResolutionReads::Read())
    Util::AutoAdjustCameraRect(camera, screen->scaleWidth, screen->scaleHeight, screen->designWidth,
                               screen->designHeight);
  return camera;
}

// Built on first use and kept across scene loads, so persistent and main UI panels have a parent
// that outlives the scene. A dead handle leads to a new root.
engine::SceneObject* PanelManager::MainUIRoot() {
  if (_mainUiRoot) return _mainUiRoot.Get();
  SceneObject* root = SceneObject::Create("UIMainRoot");
  if (int ui = LayerOf("UI"); ui >= 0) root->SetLayer(ui);
  engine::KeepAcrossLoads(root);
  _mainUiRoot = root;
  return root;
}

// Looked up by name on each call and not kept across loads, so each scene supplies its own root or
// gets one here, and ordinary panels go with their scene.
engine::SceneObject* PanelManager::FindParent() {
  if (SceneObject* root = SceneObject::Find("UIRoot")) return root;
  SceneObject* root = SceneObject::Create("UIRoot");
  if (int ui = LayerOf("UI"); ui >= 0) root->SetLayer(ui);
  root->GetTransform()->SetPosition({1000.0f, 1000.0f, 1000.0f});
  return root;
}

// Builds a canvas root under the persistent root for display that lies outside the panel stack.
// sortingOrder is ignored unless setOrder is true; the canvas then keeps its default.
engine::SceneObject* PanelManager::MakeHudRoot(const std::string& name, int sortingOrder, bool setOrder) {
  SceneObject* root = SceneObject::Create(name);
  if (int ui = LayerOf("UI"); ui >= 0) root->SetLayer(ui);
  root->GetTransform()->SetParent(MainUIRoot()->GetTransform(), true);
  auto* canvas = root->AddComponent<engine::Canvas>();
  canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
  canvas->worldCamera = uiCamera();
  canvas->planeDistance = DEFAULT_DISTANCE;
  if (setOrder) canvas->sortingOrder = sortingOrder;
  auto* scaler = root->AddComponent<engine::CanvasScaler>();
  scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {1280.0f, 720.0f};
  scaler->screenMatchMode = engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
  scaler->matchWidthOrHeight = 1.0f;
  scaler->referencePixelsPerUnit = 100.0f;
  root->AddComponent<engine::GraphicRaycaster>()->ignoreReversedGraphics = true;
  return root;
}

engine::SceneObject* PanelManager::NpcHeadTitleRoot() {
  if (!_npcHTRoot) _npcHTRoot = MakeHudRoot("NpcHeadTitleRoot", 0, false);
  return _npcHTRoot.Get();
}

engine::Transform* PanelManager::GetNotifyTrans() {
  // Searches by name first, so an existing NotifyRoot is adopted and not doubled. A new one sorts
  // at 20000, which a panel without the lift would reach at depth 1999, as 1999 * 10 + 10 = 20000.
  if (engine::Transform* found = MainUIRoot()->GetTransform()->Find("NotifyRoot")) {
    _notifyRoot = found->GetSceneObject();
    return found;
  }
  _notifyRoot = MakeHudRoot("NotifyRoot", 20000, true);
  return _notifyRoot->GetTransform();
}

// Gives null without a static canvas or without that child, so callers have to test the result.
engine::SceneObject* PanelManager::GetDamagePanel() const {
  if (!staticCanvas) return nullptr;
  engine::Transform* panel = staticCanvas->GetSceneObject()->GetTransform()->Find("bloodtoppanel");
  return panel ? panel->GetSceneObject() : nullptr;
}

// ---- layer state and depths ----

void PanelManager::SetUILayerState(EPanelType type) {
  engine::Camera* camera = uiCamera();
  // Cleared first, so a kind that neither branch knows leaves the camera drawing nothing.
  // GloableUI is in both masks and stays visible through plot and talk.
  camera->cullingMask = 0;
  if (type == EPanelType::NormalUI)
    camera->cullingMask =
        engine::Layers::GetMask({"UI", "UIModel", "UIEffect", "TipsPenetrate", "GloableUI"});
  else if (type == EPanelType::PlotUI || type == EPanelType::TalkUI)
    camera->cullingMask = engine::Layers::GetMask({"Plot", "GloableUI"});
  uiState = type;
  Util::CallMethod("COMMONCTRL", "SetUILayerState", static_cast<int>(type));
}

void PanelManager::SetUICamearFieldOfView(float _FieldOfView) {
  uiCamera()->fieldOfView = _FieldOfView;
}

// The first panel after a reset goes from depth 1 to 2 and gets order 30. While uplayer windows
// are counted, UP_LAYER_ORDER is added on the canvas alone, so order remains the plain value.
void PanelManager::GiveDepth(const Record& record) {
  _curShowPanel = record->Name;
  ++_curDepth;
  record->AddOrder(_curDepth, type2UiCount > 0 ? UP_LAYER_ORDER : 0);
}

// Goes back to 1 once nothing in uiList is on show, which keeps orders from climbing over a long
// session. specialUIShow holds the depth even then.
void PanelManager::ResetCurDepth() {
  int shown = 0;
  for (const auto& node : uiList.Nodes())
    if (node->Value && node->Value->activeSelf) ++shown;
  if (shown == 0 && !specialUIShow) _curDepth = 1;
}

// The argument is a change and not a new depth: 5 takes depth 1 to 6 and holds it there, and a
// later -5 returns to 1 and lifts the hold. The result does not fall below 1.
void PanelManager::SetCurDepth(int depth) {
  _curDepth = std::max(1, _curDepth + depth);
  specialUIShow = depth > 0;
  ResetCurDepth();
}

// Brings an open panel to the front by giving it the next depth. Without needMask the mask stays
// at its old order, even if this panel has one.
void PanelManager::SetPanelDepth(const std::string& panelName, bool needMask) {
  if (!uiList.ContainsKey(panelName)) return;
  Record record = uiList[panelName];
  if (!record || !record->PanelObject()) return;
  if (!record->PanelObject()->CompareTag("MainUI") && record->windowsType != WindowsType::missageTip)
    GiveDepth(record);
  if (needMask) {
    auto it = maskDict.find(panelName);
    // The panel's earlier click callback is passed along, because AddMask replaces the whole entry
    // and would otherwise lose it.
    ShowHideMask(true, record, it == maskDict.end() ? engine::LuaFunction{} : it->second.func);
  }
}

// ---- the shared mask ----

void PanelManager::ShowHideMask(bool showHide, const Record& panelData,
                                const engine::LuaFunction& clickCallback) {
  // False does nothing here; a mask is taken away by RemoveMask.
  if (!showHide) return;
  // One mask canvas serves all panels. It is loaded when first needed and again once the handle is
  // dead, as it sits under the scene's root.
  if (!maskPanel) {
    SceneObject* prefab = Quillmore::Resources::ResourceManager::LoadPrefabBundle(MaskTemplatePath);
    if (!prefab) {
      engine::Log::Error("Mask load error: no mask founded! {0}, {1}", MaskTemplatePath, panelData->Name);
      return;
    }
    SceneObject* mask = engine::Instantiate(*prefab);
    maskPanel = mask->GetComponent<engine::Canvas>();
    if (!maskPanel) maskPanel = mask->AddComponent<engine::Canvas>();
    maskPanel->renderMode = engine::RenderMode::ScreenSpaceCamera;
    maskPanel->worldCamera = uiCamera();
    Place(mask, FindParent()->GetTransform());
  }
  AddMask(panelData, clickCallback);
}

void PanelManager::AddMask(const Record& panelData, const engine::LuaFunction& clickCallback) {
  const std::string name = panelData->Name;
  maskDict[name] = MaskData{panelData, clickCallback};
  // Erased and added again, so the name moves to the end, and the end of the list is the panel the
  // mask serves.
  Erase(maskNameList, name);
  maskNameList.push_back(name);
  if (!maskPanel) return;
  SceneObject* mask = maskPanel->GetSceneObject();
  if (engine::Transform* child = mask->GetTransform()->Find("mask")) {
    SceneObject* target = child->GetSceneObject();
    // The mask object is shared, so the handler is attached once. It finds the top panel at the
    // moment of the click, and the captured name serves the error text alone.
    if (!target->GetComponent<ClickEventListener>()) {
      engine::Handle<PanelManager> self(this);
      ClickEventListener::Get(target)->SetClickEventHandler(
          [self, name](SceneObject* clicked, engine::PointerEventData*) {
            if (!self) return;
            if (self->maskNameList.empty()) {
              engine::Log::Error("MaskCount: 0 MaskName: {}", name);
              return;
            }
            auto it = self->maskDict.find(self->maskNameList.back());
            if (it == self->maskDict.end()) return;
            // A copy: the callback may close the panel and drop the entry.
            engine::LuaFunction func = it->second.func;
            if (func.IsAlive()) func.Call(clicked);
          });
    }
  }
  maskPanel->SetEnabled(true);
  // One below the panel and so above the panels at lower depths: at order 30 the mask sorts at 29,
  // with the next panel at 20.
  maskPanel->sortingOrder = (panelData->canvas ? panelData->canvas->sortingOrder : 0) - 1;
  maskPanel->planeDistance = DEFAULT_DISTANCE;
  mask->SetName(fmt::format("MaskPanel_{0}", name));
  if (mask->ActiveSelf())
    if (int ui = LayerOf("UI"); ui >= 0) mask->SetLayer(ui);
}

void PanelManager::RemoveMask(const std::string& name) {
  // A panel without a mask changes nothing. Otherwise the mask drops to the newest one left: with
  // A at 30 and B at 50, removing B takes it from 49 to 29.
  if (maskDict.erase(name) > 0) {
    Erase(maskNameList, name);
    if (!maskNameList.empty() && maskPanel) {
      const std::string& top = maskNameList.back();
      SceneObject* mask = maskPanel->GetSceneObject();
      mask->SetName(fmt::format("MaskPanel_{0}", top));
      const Record& record = maskDict[top].panelData;
      maskPanel->sortingOrder = (record && record->canvas ? record->canvas->sortingOrder : 0) - 1;
      if (isShowFight)
        if (int under = LayerOf("UIUnderFight"); under >= 0) mask->SetLayer(under);
    }
  }
  if (maskDict.empty() && maskPanel) maskPanel->SetEnabled(false);
}

// ---- blur and the fight layer ----

foundation::Slot<std::function<void(bool on)>> PanelManager::mainCameraBlur{"PanelManager.mainCameraBlur",
                                                                            [](bool) {}};

// The camera effect is supplied through the slot, which does nothing by default. OnPlayTween gets
// the opposite value, false when the blur starts.
void PanelManager::Blur(bool on) {
  mainCameraBlur.Get()(on);
  Util::CallMethod("MainCtrl", "OnPlayTween", !on);
  isShowFullUI = on ? 1 : 0;
}

// Tests the layer of the root object but moves its whole subtree. A panel on some third layer is
// left alone, as is everything when either layer is missing.
void PanelManager::MoveLayer(SceneObject* object, int from, int to) {
  if (object && from >= 0 && to >= 0 && object->Layer() == from)
    Util::RecursiveSetLayer(object->GetTransform(), to);
}

void PanelManager::SetFightShow() {
  if (isShowFight) return;
  isShowFight = true;
  const int ui = LayerOf("UI");
  const int under = LayerOf("UIUnderFight");
  // Walks a copy of the names. Plot windows and the fight panels themselves stay on the UI layer,
  // and the rest move below.
  for (const std::string& name : std::vector<std::string>(uiShowList)) {
    Record record = uiList[name];
    if (record && !Contains(FIGHT_PANEL_TBL, name) && record->windowsType != WindowsType::plot)
      MoveLayer(record->PanelObject(), ui, under);
  }
  for (const Record& record : mainUiList)
    if (record->Name == "TokenBar" && record->activeSelf) MoveLayer(record->PanelObject(), ui, under);
  if (maskPanel && maskPanel->GetSceneObject()->ActiveSelf()) {
    if (under >= 0) Util::RecursiveSetLayer(maskPanel->GetSceneObject()->GetTransform(), under);
  }
  Util::CallMethod("COMMONCTRL", "SetFightLayer", true);
}

// Undoes SetFightShow with the layers swapped. The two have to use the same exclusions, or a panel
// moved by one would not be brought back by the other.
void PanelManager::ResetFightLayer() {
  if (!isShowFight) return;
  isShowFight = false;
  const int ui = LayerOf("UI");
  const int under = LayerOf("UIUnderFight");
  for (const std::string& name : std::vector<std::string>(uiShowList)) {
    Record record = uiList[name];
    if (record && !Contains(FIGHT_PANEL_TBL, name) && record->windowsType != WindowsType::plot)
      MoveLayer(record->PanelObject(), under, ui);
  }
  for (const Record& record : mainUiList)
    if (record->Name == "TokenBar" && record->activeSelf) MoveLayer(record->PanelObject(), under, ui);
  if (maskPanel && maskPanel->GetSceneObject()->ActiveSelf()) {
    if (ui >= 0) Util::RecursiveSetLayer(maskPanel->GetSceneObject()->GetTransform(), ui);
  }
  Util::CallMethod("COMMONCTRL", "SetFightLayer", false);
}

std::vector<PanelManager::Record> PanelManager::FindPanelDatasByLayer(ELayer layer) {
  std::vector<Record> found;
  // Considers the names in uiShowList, so main UI and panels kept out by unAddToShowList are not
  // found. The layer is that of the panel's root object.
  const int number = engine::Layers::NameToLayer(ELayerName(layer));
  for (const std::string& name : std::vector<std::string>(uiShowList)) {
    Record record = uiList[name];
    if (record && record->PanelObject() && record->PanelObject()->Layer() == number) found.push_back(record);
  }
  return found;
}

// ---- sub panels ----

void PanelManager::CreateSubPanel(const std::string& path, const std::string& parentPanel,
                                  engine::LuaFunction func, bool needMask,
                                  engine::LuaFunction maskClickEvent) {
  const std::string name = PanelName(path);
  if (!uiList.ContainsKey(parentPanel)) {
    engine::Log::Error("no parent panel founded in ui list! {0}, {1}", path, parentPanel);
    return;
  }
  Record parent = uiList[parentPanel];
  if (!parent || !parent->PanelObject()) {
    engine::Log::Error("no parent panel founded in ui list! {0}, {1}", path, parentPanel);
    return;
  }
  // Attached to the tweened object when there is one, so that the sub panel moves together with
  // its parent's tween.
  SceneObject* parentObject =
      parent->uiTweenPosition ? parent->uiTweenPosition->GetSceneObject() : parent->PanelObject();
  auto& subs = parent->SubUiListMut();
  auto it = subs.find(name);
  // A sub panel destroyed behind our back reads as gone: forget it and load it again.
  if (it != subs.end() && !it->second) {
    subs.erase(it);
    it = subs.end();
  }
  SceneObject* subPanel = nullptr;
  // A live sub panel is reused and told so by OnInit(false). Unlike with whole panels, OnInit runs
  // before the request callback here.
  if (it != subs.end()) {
    subPanel = it->second.Get();
    Place(subPanel, parentObject->GetTransform());
    subPanel->GetOrAddComponent<LuaBehaviour>()->OnInit(false);
    CallFunc(func, subPanel);
    parent->ResetSubPanelOrder(subPanel);
  } else {
    SceneObject* prefab = Quillmore::Resources::ResourceManager::LoadPrefabBundle(path);
    if (!prefab) {
      engine::Log::Error("Sub Panel load error: no panel founded! {0}, {1}", path, name);
      return;
    }
    subPanel = engine::Instantiate(*prefab);
    subPanel->SetName(name);
    if (int ui = LayerOf("UI"); ui >= 0) Util::RecursiveSetLayer(subPanel->GetTransform(), ui);
    Place(subPanel, parentObject->GetTransform());
    subPanel->GetOrAddComponent<LuaBehaviour>()->OnInit(true);
    CallFunc(func, subPanel);
    // After both script calls, so that particle systems they added are sorted too. They get the
    // parent's order, without the uplayer lift.
    parent->ResetSubPanelOrder(subPanel);
    subs[name] = subPanel;
  }
  if (needMask) {
    if (!maskPanel) {
      SceneObject* prefab = Quillmore::Resources::ResourceManager::LoadPrefabBundle(MaskTemplatePath);
      if (!prefab) {
        engine::Log::Error("Mask load error: no mask founded! {0}, {1}", MaskTemplatePath, parentPanel);
        return;
      }
      SceneObject* mask = engine::Instantiate(*prefab);
      maskPanel = mask->GetComponent<engine::Canvas>();
      if (!maskPanel) maskPanel = mask->AddComponent<engine::Canvas>();
      maskPanel->worldCamera = uiCamera();
      Place(mask, parent->PanelObject()->GetTransform());
      // The order of these two calls matters: the mask goes to the end and the sub panel then goes
      // behind it in the list, which leaves the mask between the parent's content and the sub
      // panel.
      mask->GetTransform()->SetAsLastSibling();
      subPanel->GetTransform()->SetAsLastSibling();
    }
    // Entered under the parent's name, so it replaces a mask the parent already had and goes away
    // when the parent closes.
    AddMask(parent, maskClickEvent);
  }
}

// ---- clearing ----

void PanelManager::ClearPlotPanel() {
  SetUILayerState(EPanelType::NormalUI);
  std::vector<std::string> names;
  // Names are gathered first, because closing with removal takes entries out of the cache.
  for (const auto& [key, record] : uiList.Pairs()) names.push_back(key);
  std::deque<OpenData> kept;
  for (OpenData& request : openUIQueue)
    if (request.windowsType != WindowsType::plot) kept.push_back(std::move(request));
  openUIQueue = std::move(kept);
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    Record record = uiList[*it];
    if (record && record->PanelType == EPanelType::PlotUI) ClosePanel(*it, true);
  }
}

void PanelManager::Clear() {
  for (const auto& [key, record] : uiList.Pairs()) {
    if (!record || record->DontDestroy()) continue;
    record->ResetOrder();
    // OnClose is skipped when the object is already gone, since the script would have no panel to
    // work on.
    if (record->PanelObject() && record->behaviour) record->behaviour->OnClose();
  }
  _curDepth = 1;
  type2UiCount = 0;
  uiList.Clear();
  maskDict.clear();
  maskNameList.clear();
  maskPanel = nullptr;
  openUIQueue.clear();
  // A load cut short by the clearing would otherwise leave the queue blocked for good.
  isLoading = false;
}

void PanelManager::ClearMainUIList() {
  for (const Record& record : std::vector<Record>(mainUiList)) {
    record->ResetOrder();
    if (record->behaviour) record->behaviour->OnClose();
    // The pool's release callback destroys the panel object and empties the record, so OnClose has
    // to run before this.
    if (poolManager) poolManager->Release<PanelData>(record);
  }
  mainUiList.clear();
}

void PanelManager::ClearDontDestroyUIList() {
  for (const auto& [key, record] : uiList.Pairs()) {
    // The counterpart to Clear: here the persistent panels alone are closed and removed.
    if (!record || !record->DontDestroy()) continue;
    record->ResetOrder();
    if (record->PanelObject() && record->behaviour) record->behaviour->OnClose();
    uiList.Remove(key);
  }
}

// ---- the Back key and queries ----

bool PanelManager::EscapeDeal() {
  // Special windows come before ordinary ones. True means a script was handed the key; false
  // leaves it to the caller.
  if (specialWinType > 0) {
    Util::CallMethod("COMMONCTRL", "EscapeSpecialDeal", specialWinType);
    return true;
  }
  if (!uiShowList.empty()) {
    Util::CallMethod("COMMONCTRL", "EscapeDeal", uiShowList.back());
    return true;
  }
  return false;
}

// Adds to a running count and stops at 0, so a surplus close cannot turn it negative: 1 with -3
// gives 0.
void PanelManager::DealSpecialWin(int type) {
  specialWinType = std::max(0, specialWinType + type);
}

// Returns the first match in the cache's own order, which need not be the window opened last, and
// an empty string when no full window is on show.
std::string PanelManager::GetShowBigUIName() const {
  for (const auto& node : uiList.Nodes())
    if (node->Value && node->Value->activeSelf && node->Value->windowsType == WindowsType::full)
      return node->Value->Name;
  return "";
}

// Tests the two kinds for which LoadPanel records tweens.
bool PanelManager::AnimationIsPlaying() const {
  for (const auto& node : uiList.Nodes()) {
    const Record& r = node->Value;
    if (r && (r->windowsType == WindowsType::full || r->windowsType == WindowsType::uplayer) &&
        r->uiTweenPosition && r->uiTweenPosition->isPlaying)
      return true;
  }
  return false;
}

// A scene without an event system and an empty selection both give false.
bool PanelManager::IsFocusOnInputText() const {
  engine::EventSystem* events = engine::EventSystem::current();
  SceneObject* selected = events ? events->currentSelectedGameObject() : nullptr;
  return selected && selected->GetComponent<engine::InputField>();
}

}  // namespace Brimwick
