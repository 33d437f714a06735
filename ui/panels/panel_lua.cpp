/*
 * Registers the panel system with a script state, so that scripts can read and drive panels by
 * fixed names. The enumerations come first, then the request, mask, cache and record types, and
 * last the manager, whose members hand those types out. Plain members are bound directly; lambdas
 * stand in where a script should get a copy, a pointer or a shorter argument list. The quoted
 * strings are what scripts write, so a C++ member can be renamed freely while a changed string
 * breaks its callers.
 */
#include "ui/panels/panel_lua.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/lua/lua_class.h"
#include "engine/lua/lua_state.h"
#include "ui/panels/panel_manager.h"

namespace Brimwick {

// Works on the state passed in and keeps nothing itself, so a second script state needs its own
// call.
void BindPanels(engine::LuaState& lua) {
  // Scripts pass these as the kind in CreatePanel, from full, which is 1, to special, which is 7.
  // The same numbers go back to scripts in the OpenWindow and CloseWindow calls, so names and
  // values have to stay in step on both sides.
  engine::LuaEnum<WindowsType>(lua, "WindowsType")
      .Value("full", WindowsType::full)
      .Value("other", WindowsType::other)
      .Value("uplayer", WindowsType::uplayer)
      .Value("lockScreen", WindowsType::lockScreen)
      .Value("missageTip", WindowsType::missageTip)
      .Value("plot", WindowsType::plot)
      .Value("special", WindowsType::special);
  // LoadPanel does not set a record's PanelType, which starts as NormalUI. A script that wants
  // ClearPlotPanel to close its panel has to set PlotUI on the record; opening it with
  // WindowsType.plot is not enough.
  engine::LuaEnum<EPanelType>(lua, "EPanelType")
      .Value("NormalUI", EPanelType::NormalUI)
      .Value("PlotUI", EPanelType::PlotUI)
      .Value("TalkUI", EPanelType::TalkUI);
  // These are enumeration members, not engine layer numbers. FindPanelDatasByLayer turns the
  // member into its name and looks the number up from that, so a script passes ELayer.UI and not
  // the number of a layer.
  engine::LuaEnum<ELayer>(lua, "ELayer")
      .Value("Ground", ELayer::Ground)
      .Value("NavMesh", ELayer::NavMesh)
      .Value("SceneEffect", ELayer::SceneEffect)
      .Value("Scene", ELayer::Scene)
      .Value("SceneEntity", ELayer::SceneEntity)
      .Value("EntityEffect", ELayer::EntityEffect)
      .Value("Deactive", ELayer::Deactive)
      .Value("UI", ELayer::UI)
      .Value("UIModel", ELayer::UIModel)
      .Value("UIEffect", ELayer::UIEffect)
      .Value("TipsPenetrate", ELayer::TipsPenetrate)
      .Value("GloableUI", ELayer::GloableUI)
      .Value("Plot", ELayer::Plot);

  // The open requests, masks and the panel cache as the manager's members show them: requests and masks as
  // copies, the cache as the manager's own object.
  engine::LuaClass<OpenData>(lua, "OpenData")
      .Field("path", &OpenData::path)
      .Field("weight", &OpenData::weight)
      .Field("windowsType", &OpenData::windowsType)
      .Field("needMask", &OpenData::needMask);
  // The click callback stays out of reach: a script sees which panel is masked but not what a
  // click will call. The two callbacks of OpenData are left out in the same way.
  engine::LuaClass<MaskData>(lua, "MaskData").Field("panelData", &MaskData::panelData);
  using Cache = LFUCache<std::string, PanelManager::Record>;
  // Keys are panel names without folder or extension, as PanelName cuts them, so a panel loaded
  // from "ui/bag/BagPanel" is found under "BagPanel". No adding or removing is bound here; scripts
  // change the contents through the manager's CreatePanel and ClosePanel.
  engine::LuaClass<Cache>(lua, "LFUCache")
      .Property("Count", [](const Cache& c) { return c.Count(); })
      .Method("ContainsKey", [](const Cache& c, const std::string& key) { return c.ContainsKey(key); })
      // The record under the key without counting a use; nil when absent.
      .Method("TryGetValue",
              [](const Cache& c, const std::string& key) {
                // Starts null, so a miss can be returned as it is and the found flag need not
                // reach the script.
                PanelManager::Record record;
                c.TryGetValue(key, record);
                return record;
              })
      .Property("Keys",
                [](const Cache& c) {
                  // A list of its own, so a script may close panels while it walks the names. It
                  // shows the cache as it was at the moment of reading and does not follow later
                  // changes.
                  std::vector<std::string> keys;
                  for (const std::string& k : c.Keys()) keys.push_back(k);
                  return keys;
                })
      .Property("Values",
                [](const Cache& c) {
                  // Built through TryGetValue and not the index operator, because the latter
                  // counts as a use: a script that merely lists the panels would otherwise shift
                  // which of them the cache gives up first. A key that yields no entry is left
                  // out, so this list can be shorter than Keys.
                  std::vector<PanelManager::Record> values;
                  for (const std::string& k : c.Keys()) {
                    PanelManager::Record record;
                    if (c.TryGetValue(k, record)) values.push_back(std::move(record));
                  }
                  return values;
                })
      .Method("ToString", [](const Cache& c) { return c.ToString(); });

  using P = PanelData;
  using engine::SceneObject;
  // DontDestroy and PanelObject go through their setters, so assigning one may move the panel
  // under the persistent root. SubUiList is a copy: entries a script adds to it do not reach the
  // record. Setting order alone does not move the canvas, whereas AddOrder changes both. Records
  // are pooled, so a script that holds one past the panel's end may find it emptied or serving
  // another panel.
  engine::LuaClass<P>(lua, "PanelData")
      .Constructor<>()
      .Property("SubUiList", [](const P& p) { return p.SubUiList(); })
      .StaticProperty("START_ORDER", [] { return P::START_ORDER; })
      .Property("DontDestroy", &P::DontDestroy, &P::SetDontDestroy)
      .Property("PanelObject", &P::PanelObject, &P::SetPanelObject)
      .Property(
          "canvas", [](const P& p) { return p.canvas; },
          [](P& p, engine::Handle<engine::Canvas> c) { p.canvas = std::move(c); })
      .Property(
          "Raycaster", [](const P& p) { return p.Raycaster; },
          [](P& p, std::vector<engine::Handle<engine::GraphicRaycaster>> r) { p.Raycaster = std::move(r); })
      .Field("Name", &P::Name)
      .Field("Weight", &P::Weight)
      .Field("PanelType", &P::PanelType)
      .Property(
          "behaviour", [](const P& p) { return p.behaviour; },
          [](P& p, engine::Handle<LuaBehaviour> b) { p.behaviour = std::move(b); })
      .Property(
          "uiTweenFade", [](const P& p) { return p.uiTweenFade; },
          [](P& p, engine::Handle<UITweenFade> t) { p.uiTweenFade = std::move(t); })
      .Property(
          "uiTweenPosition", [](const P& p) { return p.uiTweenPosition; },
          [](P& p, engine::Handle<UITweenPosition> t) { p.uiTweenPosition = std::move(t); })
      .Field("activeSelf", &P::activeSelf)
      .Field("order", &P::order)
      .Field("windowsType", &P::windowsType)
      .Field("isMainUi", &P::isMainUi)
      .Method("AddOrder", &P::AddOrder)
      .Method("ResetSubPanelOrder", &P::ResetSubPanelOrder)
      .Method("ResetOrder", &P::ResetOrder)
      .Method("ShowHide", &P::ShowHide)
      .Method("Release", &P::Release);

  using M = PanelManager;
  using engine::LuaFunction;
  using std::string;
  // A member pointer carries no default arguments, so methods that have them are registered once
  // per argument count: CreatePanel with three arguments leaves both callbacks and the mask flag
  // to the C++ defaults. A further default argument needs a further line here. openUIQueue and
  // maskDict are handed out as copies, so editing them changes nothing in the manager, while
  // uiList points at the live cache. ShowHideMainUI and ShowHideMainUi differ by case alone: the
  // first spares MainPanel, the second switches the named panel.
  engine::LuaClass<M>(lua)
      .Static("GetSingleton", [] { return M::Instance(); })
      .StaticProperty("Instance", [] { return M::Instance(); })
      .Static("DestroySelf", [] { M::DestroySelf(); })
      .StaticProperty("DEFAULT_DISTANCE", [] { return M::DEFAULT_DISTANCE; })
      .Property("openUIQueue", [](const M& m) { return m.openUIQueue; })
      .Property("uiList", [](M& m) { return &m.uiList; })
      .Field("mainUiList", &M::mainUiList)
      .Property("maskDict", [](const M& m) { return m.maskDict; })
      .Field("maskNameList", &M::maskNameList)
      .Property("poolManager", [](const M& m) { return m.poolManager.Get(); })
      .Field("_curDepth", &M::_curDepth)
      .Field("specialUIShow", &M::specialUIShow)
      .Field("_curShowPanel", &M::_curShowPanel)
      .Property(
          "maskPanel", [](const M& m) { return m.maskPanel; },
          [](M& m, engine::Handle<engine::Canvas> c) { m.maskPanel = std::move(c); })
      .Field("isLoading", &M::isLoading)
      .Field("uiState", &M::uiState)
      .Method("ResetCurDepth", &M::ResetCurDepth)
      .Method("FindParent", &M::FindParent)
      .Method("ShowHideMask", &M::ShowHideMask)
      .Method("AddMask", &M::AddMask)
      .Method("RemoveMask", &M::RemoveMask)
      .Method("EscapeDeal", &M::EscapeDeal)
      .Method("AnimationIsPlaying", &M::AnimationIsPlaying)
      .StaticProperty("OFFSET_ORDER", [] { return M::OFFSET_ORDER; })
      .StaticProperty("UP_LAYER_ORDER", [] { return M::UP_LAYER_ORDER; })
      .Method("CreatePanel", [](M& m, const string& p, int w, WindowsType t) { m.CreatePanel(p, w, t); })
      .Method("CreatePanel",
              [](M& m, const string& p, int w, WindowsType t, LuaFunction f) { m.CreatePanel(p, w, t, f); })
      .Method("CreatePanel", [](M& m, const string& p, int w, WindowsType t, LuaFunction f,
                                bool mask) { m.CreatePanel(p, w, t, f, mask); })
      .Method("CreatePanel", [](M& m, const string& p, int w, WindowsType t, LuaFunction f, bool mask,
                                LuaFunction click) { m.CreatePanel(p, w, t, f, mask, click); })
      .Method("UpdateOpenUI", &M::UpdateOpenUI)
      .Method("ClosePanel", [](M& m, const string& n) { m.ClosePanel(n); })
      .Method("ClosePanel", [](M& m, const string& n, bool removed) { m.ClosePanel(n, removed); })
      .Method("ClosePanel",
              [](M& m, const string& n, bool removed, int uiid) { m.ClosePanel(n, removed, uiid); })
      .Method("ClosePanel", [](M& m, const string& n, bool removed, int uiid,
                               engine::LuaRef table) { m.ClosePanel(n, removed, uiid, table); })
      .Method("ClosePanel", [](M& m, const string& n, bool removed, int uiid, engine::LuaRef table,
                               bool rightNow) { m.ClosePanel(n, removed, uiid, table, rightNow); })
      .Method("ClosePanelByType", &M::ClosePanelByType)
      .Method("CloseAllUIPanel", [](M& m, bool main) { m.CloseAllUIPanel(main); })
      .Method("CloseAllUIPanel", [](M& m, bool main, bool rightNow) { m.CloseAllUIPanel(main, rightNow); })
      .Method("ShowHideMainUI", &M::ShowHideMainUI)
      .Method("ShowHideMainUi", &M::ShowHideMainUi)
      .Method("IsPanelVisible", &M::IsPanelVisible)
      .Method("FindPanelData", &M::FindPanelData)
      .Property("uiCamera", [](M& m) { return m.uiCamera(); })
      .Property("UiState", &M::UiState)
      .Property("MainUIRoot", [](M& m) { return m.MainUIRoot(); })
      .Property("NpcHeadTitleRoot", [](M& m) { return m.NpcHeadTitleRoot(); })
      .Method("GetNotifyTrans", &M::GetNotifyTrans)
      .Method("GetDamagePanel", &M::GetDamagePanel)
      .Method("SetUILayerState", &M::SetUILayerState)
      .Method("SetUICamearFieldOfView", &M::SetUICamearFieldOfView)
      .Method("GetCurDepth", &M::GetCurDepth)
      .Method("SetCurDepth", &M::SetCurDepth)
      .Method("SetPanelDepth", [](M& m, const string& n) { m.SetPanelDepth(n); })
      .Method("SetPanelDepth", [](M& m, const string& n, bool mask) { m.SetPanelDepth(n, mask); })
      .Method("SetFightShow", &M::SetFightShow)
      .Method("ResetFightLayer", &M::ResetFightLayer)
      .Method("FindPanelDatasByLayer", &M::FindPanelDatasByLayer)
      .Method("CreateSubPanel",
              [](M& m, const string& p, const string& parent) { m.CreateSubPanel(p, parent); })
      .Method("CreateSubPanel", [](M& m, const string& p, const string& parent,
                                   LuaFunction f) { m.CreateSubPanel(p, parent, f); })
      .Method("CreateSubPanel", [](M& m, const string& p, const string& parent, LuaFunction f,
                                   bool mask) { m.CreateSubPanel(p, parent, f, mask); })
      .Method("CreateSubPanel", [](M& m, const string& p, const string& parent, LuaFunction f, bool mask,
                                   LuaFunction click) { m.CreateSubPanel(p, parent, f, mask, click); })
      .Method("ClearPlotPanel", &M::ClearPlotPanel)
      .Method("Clear", &M::Clear)
      .Method("ClearMainUIList", &M::ClearMainUIList)
      .Method("ClearDontDestroyUIList", &M::ClearDontDestroyUIList)
      .Method("DealSpecialWin", &M::DealSpecialWin)
      .Method("GetShowBigUIName", &M::GetShowBigUIName)
      .Method("IsFocusOnInputText", &M::IsFocusOnInputText)
      .Field("isShowFullUI", &M::isShowFullUI)
      .Field("isShowFight", &M::isShowFight)
      .Field("specialWinType", &M::specialWinType)
      .Field("type2UiCount", &M::type2UiCount)
      .Field("uiShowList", &M::uiShowList)
      .Field("unAddToShowList", &M::unAddToShowList)
      .Field("FIGHT_PANEL_TBL", &M::FIGHT_PANEL_TBL)
      .Property(
          "staticCanvas", [](const M& m) { return m.staticCanvas; },
          [](M& m, engine::Handle<engine::Canvas> c) { m.staticCanvas = std::move(c); })
      .Property(
          "curStaticCv", [](const M& m) { return m.curStaticCv; },
          [](M& m, engine::Handle<engine::Canvas> c) { m.curStaticCv = std::move(c); });
}

}  // namespace Brimwick
