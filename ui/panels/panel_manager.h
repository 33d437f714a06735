#pragma once
// PanelManager: the one component through which the scripts open and close every screen. A script queues a
// request (CreatePanel); once per frame the manager takes at most one, loads the panel's template the first
// time or reuses the cached instance, gives it its sorting order and the shared mask, and tells the scripts
// (the request's callback, <name>.OnInit, MainCtrl.OpenWindow). Closing hides a panel in a use-counted cache
// of five or removes it. Main-interface panels (tag "MainUI") live outside the cache. The manager also owns
// the UI camera and the UI roots, the depth counter, the fight layer, sub panels, the clearing operations
// and the Back-key hand-off. A component singleton; main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/lua/lua_ref.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "foundation/collections/lfu_cache.h"
#include "foundation/services/singleton.h"
#include "foundation/services/slot.h"
#include "resources/object_pool_manager.h"
#include "ui/panels/panel_data.h"

namespace Brimwick {

// The first layers of the scene by number; where the manager takes a layer from here it uses the name.
enum class ELayer : std::int32_t {
  Ground = 0,
  NavMesh = 1,
  SceneEffect = 2,
  Scene = 3,
  SceneEntity = 4,
  EntityEffect = 5,
  Deactive = 6,
  UI = 7,
  UIModel = 8,
  UIEffect = 9,
  TipsPenetrate = 10,
  GloableUI = 11,
  Plot = 12,
};
const char* ELayerName(ELayer layer);

class PanelManager : public Quillmore::Singleton<PanelManager> {
  ZR5_TYPE(PanelManager, Quillmore::Singleton<PanelManager>, "PanelManager")

 public:
  using Record = std::shared_ptr<PanelData>;

  // The cache's destroy strategy: a hidden panel (or one whose object is gone) may go; going returns the
  // record to the pool, which destroys the object.
  class PanelDestoryStrategy : public CacheDestroy<std::string, Record> {
   public:
    explicit PanelDestoryStrategy(ObjectPoolManager* manager) : poolManager(manager) {}
    bool CanDestroy(const std::string& path, const Record& node) override;
    void DestroyNode(const std::string& path, const Record& node) override;
    engine::Handle<ObjectPoolManager> poolManager;
  };

  static constexpr int OFFSET_ORDER = 10;
  static constexpr int UP_LAYER_ORDER = 1000;
  static inline float DEFAULT_DISTANCE = 10.0f;
  static constexpr const char* MaskTemplatePath = "Prefab/Gui/common/MaskPanel";

  static PanelManager* GetSingleton() { return Instance(); }

  // ---- records and the queue ----
  std::deque<OpenData> openUIQueue;
  LFUCache<std::string, Record> uiList{5};
  std::vector<Record> mainUiList;
  std::map<std::string, MaskData> maskDict;
  std::vector<std::string> maskNameList;
  engine::Handle<ObjectPoolManager> poolManager;
  int _curDepth = 1;
  int type2UiCount = 0;
  bool specialUIShow = false;
  int isShowFullUI = 0;
  std::string _curShowPanel;
  engine::Handle<engine::Canvas> maskPanel;
  std::vector<std::string> uiShowList;
  std::vector<std::string> unAddToShowList{"TokenBar", "LoginPanel", "CreateRolePanel", ""};
  std::vector<std::string> FIGHT_PANEL_TBL{"FightUiPanel", "TeamFightUiPanel"};
  bool isShowFight = false;
  engine::Handle<engine::Canvas> staticCanvas;
  engine::Handle<engine::Canvas> curStaticCv;
  bool isLoading = false;
  int specialWinType = 0;
  EPanelType uiState = EPanelType::NormalUI;

  // Turns the main camera's blur on or off: the screen effects', installed by the start-up composition.
  // Default: no blur.
  static foundation::Slot<std::function<void(bool on)>> mainCameraBlur;

  // ---- open, cache, close ----
  void CreatePanel(const std::string& path, int weight, WindowsType windowsType = WindowsType::full,
                   engine::LuaFunction func = {}, bool needMask = false,
                   engine::LuaFunction maskClickEvent = {});
  // The open step: serves at most one request; scripts may call it to serve the next one at once.
  void UpdateOpenUI();
  void LoadPanel(const std::string& path, int weight, const std::string& name,
                 const engine::LuaFunction& func, bool needMask, const engine::LuaFunction& maskClickEvent,
                 WindowsType windowsType);
  void SetPanelDataState(bool isFristLoad, const Record& panelData, const engine::LuaFunction& func,
                         bool needMask, const engine::LuaFunction& maskClickEvent);
  void ClosePanel(const std::string& name, bool removed = false, int uiid = 0, engine::LuaRef table = {},
                  bool rightNow = false);
  void ClosePanelByType(WindowsType windowsType, const std::string& name);
  void CloseAllUIPanel(bool includeMainUI, bool rightNow = false);
  void ShowHideMainUI(bool show);
  void ShowHideMainUi(bool show, const std::string& panelName);
  bool IsPanelVisible(const std::string& panelName) const;
  Record FindPanelData(const std::string& panelName) const;
  int GetShowUICount() const;
  void UIIsLoading(const Record&) { isLoading = false; }

  // ---- layers, orders, mask, fight layer ----
  engine::Camera* uiCamera();
  EPanelType UiState() const { return uiState; }
  engine::SceneObject* MainUIRoot();
  engine::SceneObject* FindParent();
  engine::SceneObject* NpcHeadTitleRoot();
  engine::Transform* GetNotifyTrans();
  // The fight's damage panel: the static canvas's "bloodtoppanel" object, none before a fight made it.
  engine::SceneObject* GetDamagePanel() const;
  void SetUILayerState(EPanelType type);
  void SetUICamearFieldOfView(float _FieldOfView);
  int GetCurDepth() const { return OFFSET_ORDER * _curDepth + 10; }
  void SetCurDepth(int depth);
  void ResetCurDepth();
  void SetPanelDepth(const std::string& panelName, bool needMask = false);
  void ShowHideMask(bool showHide, const Record& panelData, const engine::LuaFunction& clickCallback);
  void AddMask(const Record& panelData, const engine::LuaFunction& clickCallback);
  void RemoveMask(const std::string& name);
  void SetFightShow();
  void ResetFightLayer();
  std::vector<Record> FindPanelDatasByLayer(ELayer layer);

  // ---- sub panels, clearing, the Back key ----
  void CreateSubPanel(const std::string& path, const std::string& parentPanel, engine::LuaFunction func = {},
                      bool needMask = false, engine::LuaFunction maskClickEvent = {});
  void ClearPlotPanel();
  void Clear();
  void ClearMainUIList();
  void ClearDontDestroyUIList();
  // Hands the Back key to the scripts; false when there is nothing to hand it to.
  bool EscapeDeal();
  void DealSpecialWin(int type);
  std::string GetShowBigUIName() const;
  bool AnimationIsPlaying() const;
  bool IsFocusOnInputText() const;

  // The layer number of a layer name; -1 (with an error, once per name) when the scene has no such layer.
  static int LayerOf(const std::string& name);
  // The file name of a path without its extension.
  static std::string PanelName(const std::string& path);

 protected:
  void Init() override;
  void OnUpdate() override { UpdateOpenUI(); }

 private:
  void GiveDepth(const Record& record);
  void Blur(bool on);
  void SendCloseSubPanelEvent(const std::string& name);
  void OnReleasePanelData(const Record& record);
  Record NewRecord();
  void MoveLayer(engine::SceneObject* object, int from, int to);
  engine::SceneObject* MakeHudRoot(const std::string& name, int sortingOrder, bool setOrder);

  engine::Handle<engine::Camera> _uiCamera;
  engine::Handle<engine::SceneObject> _mainUiRoot;
  engine::Handle<engine::SceneObject> _npcHTRoot;
  engine::Handle<engine::SceneObject> _notifyRoot;
};

}  // namespace Brimwick
