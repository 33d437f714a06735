/*
 * Runs the panel manager against written bundles and a live script state, where small recording
 * functions stand in for the game's scripts. SetUp writes Main.lua, installs the bindings and
 * starts the Lua host; Panels then has to write the bundle, the map and the manifest before a
 * panel can be opened. From there Do and Open push Lua code in, Step moves the frames on, and Log
 * reads back what the scripts noted.
 */
#pragma once
// The panel manager's world for tests: a data folder in bundle mode with one bundle of panel templates (and
// the shared mask), the game's layers by name, and a Lua host whose MainCtrl, COMMONCTRL and panel tables
// note every call they get, in order.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/core_lua.h"
#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/asset/bundle.h"
#include "engine/asset/bundle_format.h"
#include "engine/asset/bundle_manifest.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/text.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "foundation/config/app_const.h"
#include "foundation/foundation_lua.h"
#include "foundation/paths/util.h"
#include "resources/asset_bundle_manager.h"
#include "support/files.h"
#include "support/temp_package.h"
#include "ui/panels/panel_manager.h"
#include "ui/ui_lua.h"

namespace zr5::test {

// One template for Panels to write. The name serves as file name, object name and, in lower case,
// as bundle map key; a test that wants the panel's calls noted gives the same name to a Lua table.
struct PanelTemplate {
  std::string name;
  std::string tag = "Untagged";
  // A child "UITween" with a fade and a slide of `tweenTime` seconds.
  bool tweens = false;
  // At the default step of 0.02 seconds a tween of 0.1 seconds spans about five frames, so
  // Steps(10), which is 0.2 seconds, outlasts it.
  float tweenTime = 0.1f;
};

class PanelFixture : public ::testing::Test {
 protected:
  // A derived SetUp calls this one first, because Do and Log need the script state that is fetched
  // at its end.
  void SetUp() override {
    Brimwick::AppConst::AssetBundleMode = true;
    Brimwick::AppConst::LuaBundleMode = false;
    std::filesystem::create_directories(Brimwick::Util::DataPath());
    // The game's layers by the script-visible numbering, and the layer fights hide panels on.
    engine::Layers::SetName(5, "");
    // The position gives the layer: "UI" becomes layer 7 and "UIUnderFight", the seventh name,
    // layer 13.
    const char* names[] = {"UI", "UIModel", "UIEffect", "TipsPenetrate", "GloableUI", "Plot", "UIUnderFight"};
    for (int i = 0; i < 7; ++i) engine::Layers::SetName(7 + i, names[i]);

    // Has to be written before the host starts. joined returns the notes separated by spaces and
    // empties the list. panel(n) stores its table as the global n; its Awake notes the name of the
    // object it gets, the other hooks note n. PM is a function so that the manager is looked up at
    // each use, not while Main.lua is read.
    package_.Folder().Write("package/Brimwick/Lua/Main.lua", R"(
      function Main() end
      log = {}
      function note(text) log[#log + 1] = text end
      function joined() local s = table.concat(log, " ") log = {} return s end
      function name(go) return go and go.name or "nil" end
      MainCtrl = {}
      function MainCtrl.OpenWindow(n, t) note("Open:" .. n .. ":" .. t) end
      function MainCtrl.CloseWindow(n, t) note("Close:" .. n .. ":" .. t) end
      function MainCtrl.OpenUi(id, t) note("OpenUi:" .. id .. ":" .. tostring(t and t.tag)) end
      function MainCtrl.OnPlayTween(b) note("Tween:" .. tostring(b)) end
      COMMONCTRL = {}
      function COMMONCTRL.SetUILayerState(t) end
      function COMMONCTRL.SetFightLayer(b) note("Fight:" .. tostring(b)) end
      function COMMONCTRL.DestoryPlaneModels(n) end
      function COMMONCTRL.EscapeDeal(n) note("Escape:" .. n) end
      function COMMONCTRL.EscapeSpecialDeal(c) note("EscapeSpecial:" .. c) end
      -- A panel table that notes its life.
      function panel(n)
        local t = {}
        t.Awake = function(go) note("Awake:" .. name(go)) end
        t.Start = function() note("Start:" .. n) end
        t.OnInit = function(isNew) note("OnInit:" .. n .. ":" .. tostring(isNew)) end
        t.OnClose = function() note("OnClose:" .. n) end
        t.OnDestroy = function(go) note("OnDestroy:" .. n) end
        _G[n] = t
      end
      function func(go) note("func:" .. name(go)) end
      PM = function() return PanelManager.Instance end
    )");
    // Installed before InitStart, so that the new script state gets its bindings; the test scripts
    // need them for names such as PanelManager and WindowsType.
    Brimwick::LuaManager::StateHooks hooks;
    hooks.bind = [](engine::LuaState& lua) {
      engine::BindEngine(lua);
      Brimwick::BindFoundation(lua);
      Brimwick::BindCore(lua);
      Brimwick::BindUi(lua);
    };
    Brimwick::LuaManager::stateHooks.Install(hooks);
    host = Brimwick::AppFacade::Instance().AddManager<Brimwick::LuaManager>();
    host->InitStart(nullptr);
    lua = host->mainLua();
    ASSERT_NE(lua, nullptr);
  }
  // All of this is reached through static calls and outlives the fixture object, so without the
  // resets a later test would start with this one's hooks, bundles, objects and layer names.
  void TearDown() override {
    Brimwick::LuaManager::stateHooks.Reset();
    engine::Bundle::UnloadAll(true);
    engine::Engine::Reset();
    engine::Layers::Reset();
  }

  // The bundle "ui/panels.ab" with these templates under "Prefab/Gui/<name>" and the shared mask (unless
  // `withMask` is false), found through the bundle map and the manifest.
  void Panels(const std::vector<PanelTemplate>& panels, bool withMask = true) const {
    engine::BundleWriter w("ui/panels.ab");
    std::string map;
    for (const PanelTemplate& p : panels) {
      w.Add("assets/res/Prefab/Gui/" + p.name + ".prefab", engine::AssetType::Template, TemplateText(p));
      // Asset paths keep the name's case while map keys are lower case: "BagPanel" gives
      // "prefab/gui/bagpanel|ui/panels.ab|0".
      map += "prefab/gui/" + engine::AsciiLower(p.name) + "|ui/panels.ab|0\n";
    }
    if (withMask) {
      w.Add("assets/res/Prefab/Gui/common/MaskPanel.prefab", engine::AssetType::Template, MaskText());
      map += "prefab/gui/common/maskpanel|ui/panels.ab|0\n";
    }
    Write("ui/panels.ab", w.Finish());
    engine::BundleWriter m("Android");
    m.Add("AssetBundleManifest", engine::AssetType::Manifest,
          engine::BundleManifest::ToText({{"ui/panels.ab", {}}}));
    Write("android.ab", m.Finish());
    package_.Folder().Write("persistent/zr5/bundlemap.txt", map);
    Quillmore::AssetBundleManager& manager = *Quillmore::AssetBundleManager::Instance();
    // Both loads come after the writes above, since they read those files.
    manager.LoadAssetbundleMap();
    manager.LoadManifest();
  }

  // A brace list of name and value pairs becomes a JSON object, other lists become arrays, hence
  // the extra braces around components. The order 7 is a marker: the orders the tests expect from
  // the manager are multiples of ten, so a canvas still at 7 was left alone.
  static std::string TemplateText(const PanelTemplate& p) {
    nlohmann::json root = {{"name", p.name},
                           {"tag", p.tag},
                           {"transform", {{"type", "Engine.UI.RectTransform"}}},
                           {"components",
                            {{{"type", "Engine.UI.Canvas"}, {"fields", {{"sortingOrder", 7}}}},
                             {{"type", "Engine.UI.CanvasScaler"}},
                             {{"type", "Engine.UI.GraphicRaycaster"}}}}};
    if (p.tweens) {
      // Only the duration is set, so where the slide starts is not decided by the template.
      nlohmann::json tween = {{"time", p.tweenTime}};
      root["children"] = {{{"name", "UITween"},
                           {"transform", {{"type", "Engine.UI.RectTransform"}}},
                           {"components",
                            {{{"type", "Engine.UI.CanvasGroup"}},
                             {{"type", "UITweenFade"}, {"fields", tween}},
                             {{"type", "UITweenPosition"}, {"fields", tween}}}}}};
    }
    return root.dump();
  }
  static std::string MaskText() {
    // The tests find the child "mask" by its name in order to click it.
    nlohmann::json root = {{"name", "MaskPanel"},
                           {"transform", {{"type", "Engine.UI.RectTransform"}}},
                           {"components", {{{"type", "Engine.UI.Canvas"}}}},
                           {"children",
                            {{{"name", "mask"},
                              {"transform", {{"type", "Engine.UI.RectTransform"}}},
                              {"components", {{{"type", "Engine.UI.Image"}}}}}}}};
    return root.dump();
  }

  static void Step(float dt = 0.02f) { engine::Engine::Get().Step(dt); }
  static void Steps(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) Step(dt);
  }
  // Reading empties the log, so each call returns only the notes since the last one; keep the
  // result in a variable to check it more than once.
  std::string Log() { return lua->GetFunction("joined").Call<std::string>(); }
  void Do(const std::string& code) { lua->DoString(code); }
  static Brimwick::PanelManager& Manager() { return *Brimwick::PanelManager::Instance(); }
  // Queues a request from the scripts and serves it in one frame.
  void Open(const std::string& name, const std::string& kind = "other", const std::string& rest = "") {
    // `rest` is pasted behind the window kind and so begins with a comma: ", nil, true, clickA"
    // passes no open callback, asks for the mask and names the mask's click function.
    Do("PM():CreatePanel('Prefab/Gui/" + name + "', 0, WindowsType." + kind + rest + ")");
    // The panel's Start is noted a frame later, so a test that needs a clean log steps once more
    // before it drains it.
    Step();
  }

  // Both are borrowed pointers, filled in by SetUp and not deleted here.
  Brimwick::LuaManager* host = nullptr;
  engine::LuaState* lua = nullptr;

 private:
  static void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    zr5::test::WriteFile(std::filesystem::path(Brimwick::Util::DataPath()) / name, bytes);
  }

  TempPackage package_;
};

}  // namespace zr5::test
