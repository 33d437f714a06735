/*
 * Runs LuaBehaviour and LuaComponent against a real Lua state and checks which script functions
 * they call, in what order and with what arguments. The fixture starts a LuaManager whose Main.lua
 * defines a shared "log" table. Script handlers append to it through note(), and C++ empties it
 * through Log(), so an expected string covers just what happened since the previous read. Tests
 * define a table named like a scene object, add the component, then move time on with Step() or
 * raise UI events by calling the listeners directly. Static state such as the state hooks, the
 * extend-event list and isQuit is shared by all panels, so the order of steps matters.
 */
#include "ui/behaviours/lua_behaviour.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

#include "core/core_lua.h"
#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "core/sound_manager.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_error.h"
#include "engine/lua/lua_state.h"
#include "engine/ui/event_data.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "foundation/config/app_const.h"
#include "foundation/foundation_lua.h"
#include "support/lua_eval.h"
#include "support/temp_package.h"
#include "ui/ui_lua.h"
#include "ui/widgets/click_event_listener.h"
#include "ui/widgets/event_trigger_listener.h"

namespace Brimwick {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using zr5::test::Eval;

// A Lua host on the facade, as panels meet it: the scripts' "log" gathers what the panel calls.
class LuaBehaviourTest : public ::testing::Test {
 protected:
  // The script file and the bind hook must both be in place before InitStart, because the test
  // takes the finished state from mainLua() right after it. The null check is an ASSERT, since the
  // tests dereference lua without looking again.
  void SetUp() override {
    AppConst::LuaBundleMode = false;
    package.Folder().Write("package/Brimwick/Lua/Main.lua", R"(
      function Main() end
      log = {}
      function note(text) log[#log + 1] = text end
      function joined() local s = table.concat(log, " ") log = {} return s end
      function name(go) return go and go.name or "nil" end
    )");
    LuaManager::StateHooks hooks;
    // The four binders come before the DoString because the alias reads Brimwick.LuaBehaviour,
    // which has to exist by then. Test scripts rely on the short global name LuaBehaviour.
    hooks.bind = [](engine::LuaState& lua) {
      engine::BindEngine(lua);
      BindFoundation(lua);
      BindCore(lua);
      BindUi(lua);
      lua.DoString("LuaBehaviour = Brimwick.LuaBehaviour");
    };
    LuaManager::stateHooks.Install(hooks);
    host = AppFacade::Instance().AddManager<LuaManager>();
    host->InitStart(nullptr);
    lua = host->mainLua();
    ASSERT_NE(lua, nullptr);
  }
  // The hooks are static and would outlive this test, so they are taken out before the engine and
  // its objects are reset.
  void TearDown() override {
    LuaManager::stateHooks.Reset();
    engine::Engine::Reset();
  }
  static void Step() { engine::Engine::Get().Step(0.02f); }
  // Reading drains: joined() glues the notes with spaces and replaces the table with an empty one.
  // Two notes "a" and "b" give "a b", and a second call straight after gives "". An assertion that
  // skips this call leaves its notes to the next one.
  std::string Log() { return lua->GetFunction("joined").Call<std::string>(); }

  zr5::test::TempPackage package;
  // Both pointers are borrowed: the host comes from the facade and the state from the host, so
  // neither is deleted here.
  LuaManager* host = nullptr;
  engine::LuaState* lua = nullptr;
};

TEST_F(LuaBehaviourTest, APanelTableHearsItsLifeInOrder) {
  lua->DoString(R"(
    BagPanel = {}
    function BagPanel.Awake(go) note("Awake:" .. name(go)) end
    function BagPanel.Start(...) note("Start:" .. select("#", ...)) end
    function BagPanel.OnInit(isNew) note("OnInit:" .. tostring(isNew)) end
    function BagPanel.OnClose(...) note("OnClose:" .. select("#", ...)) end
    function BagPanel.OnChangeSceneHide() note("OnChangeSceneHide") end
    function BagPanel.OnClick(go) note("OnClick:" .. name(go)) end
    function BagPanel.PreDestroy(go) note("PreDestroy:" .. name(go)) end
    function BagPanel.OnDestroy(go) note("OnDestroy:" .. name(go)) end
    ModelRTMgr = {}
    function ModelRTMgr.CleanModelRTByPanelName(panel) note("Clean:" .. panel) end
    LuaUIHelper = {}
    function LuaUIHelper.unbind(t) note("unbind:" .. tostring(t == BagPanel)) end
  )");
  // The object's name selects the Lua table, so it must match the global BagPanel exactly. Awake
  // runs inside AddComponent, which is why the log is read before any Step.
  SceneObject* panel = SceneObject::Create("BagPanel");
  panel->AddComponent<LuaBehaviour>();
  EXPECT_EQ(Log(), "Awake:BagPanel") << "at creation";
  Step();
  EXPECT_EQ(Log(), "Start:0") << "before the first frame, without arguments";
  // The panel manager's notices, as scripts reach them too.
  lua->DoString(R"(
    function show(go) local b = go:GetComponent("LuaBehaviour") b:OnInit(true) b:OnClose() b:OnChangeSceneHide()
      b:OnMessage(nil) end
  )");
  // OnClose yields two notes: the panel's own function without arguments, then ModelRTMgr's
  // cleanup with the panel's name. OnMessage(nil) is called last and adds nothing to the log.
  lua->GetFunction("show").Call(panel);
  EXPECT_EQ(Log(), "OnInit:true OnClose:0 Clean:BagPanel OnChangeSceneHide");
  // The click entries that scene data may bind.
  panel->GetComponent<LuaBehaviour>()->OnClick();
  // OnClick hands over no object, so name(go) falls back to "nil", while OnClickEvent passes its
  // argument on.
  panel->GetComponent<LuaBehaviour>()->OnClickEvent(panel);
  EXPECT_EQ(Log(), "OnClick:nil OnClick:BagPanel");
  // The teardown order is fixed: PreDestroy while the table is still bound, then unbind with that
  // same table, then OnDestroy. The step is needed before the log is read.
  engine::Destroy(panel);
  Step();
  EXPECT_EQ(Log(), "PreDestroy:BagPanel unbind:true OnDestroy:BagPanel");

  // A table without the optional functions, and an object without a table: nothing is called, the
  // missing table is logged by the runtime.
  lua->DoString("Plain = {} function Plain.Awake() note('plain') end");
  // LuaUIHelper from the first script is still global, so unbind runs here too. It gets the Plain
  // table, hence the comparison with BagPanel gives false.
  SceneObject* plain = SceneObject::Create("Plain");
  plain->AddComponent<LuaBehaviour>();
  engine::Destroy(plain);
  Step();
  EXPECT_EQ(Log(), "plain unbind:false");
  // The capture has to exist before the component is added to catch the message about the missing
  // table. The empty log also shows that unbind is skipped when there is no table.
  LogCapture log;
  SceneObject* nameless = SceneObject::Create("NoSuchPanel");
  nameless->AddComponent<LuaBehaviour>();
  engine::Destroy(nameless);
  Step();
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(log.Contains("NoSuchPanel"));
}

TEST_F(LuaBehaviourTest, QuittingDestroysPanelsWithoutScripts) {
  lua->DoString(R"(
    Quitting = {}
    function Quitting.PreDestroy() note("PreDestroy") end
    function Quitting.OnDestroy() note("OnDestroy") end
    LuaUIHelper = { unbind = function() note("unbind") end }
  )");
  // This first panel stays alive until the real quit at the end, so that Quit() has a panel to
  // destroy.
  SceneObject::Create("Quitting")->AddComponent<LuaBehaviour>();
  EXPECT_FALSE(Eval<bool>(*lua, "LuaBehaviour.isQuit"));
  // The quit hook marks the run; a panel destroyed afterwards, while the host still runs, calls nothing.
  SceneObject* late = SceneObject::Create("Quitting");
  late->AddComponent<LuaBehaviour>();
  // Setting the flag by hand isolates its effect: the engine and the Lua state still work, so
  // silence can come only from the flag. It goes back to false afterwards so that the later check
  // proves Quit() itself sets it.
  LuaBehaviour::isQuit = true;
  engine::Destroy(late);
  Step();
  EXPECT_EQ(Log(), "");
  LuaBehaviour::isQuit = false;
  // The quit closes the host as well: what the scripts note now lands outside their state.
  static std::vector<std::string> noted;
  noted.clear();
  // The scripts look up the global "note" when they call it, so replacing it redirects the
  // functions defined earlier. Log() cannot be used after the quit because it needs the state.
  lua_register(lua->L(), "note", [](lua_State* L) {
    noted.emplace_back(luaL_checkstring(L, 1));
    return 0;
  });
  engine::Engine::Get().Quit();
  EXPECT_TRUE(LuaBehaviour::isQuit);
  EXPECT_TRUE(noted.empty());
}

// A pointer event as the dispatch would deliver it.
engine::PointerEventData Pointer(int id, int clickCount = 1) {
  engine::PointerEventData e;
  e.pointerId = id;
  e.clickCount = clickCount;
  return e;
}

TEST_F(LuaBehaviourTest, BindersAddOrReplaceAndRaiseTheExtendEventFirst) {
  SceneObject* panel = SceneObject::Create("ShopPanel");
  SceneObject* button = SceneObject::Create("Buy");
  SceneObject* toggle = SceneObject::Create("Auto");
  SceneObject* slider = SceneObject::Create("Count");
  SceneObject* bar = SceneObject::Create("Bar");
  SceneObject* field = SceneObject::Create("Name");
  auto* t = toggle->AddComponent<engine::Toggle>();
  auto* s = slider->AddComponent<engine::Slider>();
  // The range must hold the values 4 and 5 set further down, or the slider would not report them
  // unchanged.
  s->maxValue = 10;
  auto* sb = bar->AddComponent<engine::Scrollbar>();
  auto* f = field->AddComponent<engine::InputField>();
  panel->AddComponent<LuaBehaviour>();
  // Most binders are called twice on one target or with a numbered handler, so the notes tell
  // adding from replacing: "first" and "second" both survive for clicks, while only the "2"
  // versions survive for slider, scrollbar, text change and drag.
  lua->DoString(R"(
    function watch(go, kind) note("ext:" .. kind .. ":" .. name(go)) end
    LuaBehaviour.AddExtendEvent(watch)
    LuaBehaviour.AddExtendEvent(watch)  -- listed once
    function bind(panel, button, toggle, slider, bar, field)
      local b = panel:GetComponent("LuaBehaviour")
      b:AddClick(button, function(go) note("first:" .. name(go)) end)
      b:AddClick(button, function(go) note("second:" .. name(go)) end)
      b:AddToggleChange(toggle, function(t) note("toggle:" .. tostring(t.isOn)) end)
      b:AddSliderValueChange(slider, function(v) note("slider1:" .. v) end)
      b:AddSliderValueChange(slider, function(v) note("slider2:" .. v) end)
      b:AddScrollderbarValueChange(bar, function(v) note("bar1:" .. v) end)
      b:AddScrollderbarValueChange(bar, function(v) note("bar2:" .. v) end)
      b:AddInputFieldChanged(field, function(f, text) note("changed1:" .. text) end)
      b:AddInputFieldChanged(field, function(f, text) note("changed2:" .. name(f.sceneObject) .. ":" .. text) end)
      b:AddInputFieldSubmit(field, function(f) note("submit:" .. f.text) end)
      b:AddOnDown(button, function(go, e) note("down:" .. e.pointerId) end)
      b:AddOnUp(button, function(go, e) note("up:" .. e.pointerId) end)
      b:AddOnEnter(button, function(go, e) note("enter:" .. e.pointerId) end)
      b:AddOnExit(button, function(go, e) note("exit:" .. e.pointerId) end)
      b:AddOnDrag(button, function(go, e) note("drag1") end)
      b:AddOnDrag(button, function(go, e) note("drag2:" .. name(go) .. ":" .. e.pointerId) end)
      b:AddOnEndDrag(button, function(go, e) note("enddrag") end)
      b:AddOnDrop(button, function(go, e) note("drop") end)
    end
  )");
  lua->GetFunction("bind").Call(panel, button, toggle, slider, bar, field);
  EXPECT_EQ(LuaBehaviour::extendEventDeals().size(), 1u);

  // The binders create the listeners on the button. Click, down, up, enter and exit land in
  // ClickEventListener, and drag, end of drag and drop in EventTriggerListener, so the test raises
  // events on both.
  auto* clicks = button->GetComponent<ClickEventListener>();
  auto* forwarder = button->GetComponent<EventTriggerListener>();
  ASSERT_NE(clicks, nullptr);
  ASSERT_NE(forwarder, nullptr);
  auto e = Pointer(3);
  // Each AddClick wraps its own handler together with the extend event, so one click with two
  // handlers announces itself twice.
  clicks->OnPointerClick(e);
  EXPECT_EQ(Log(), "ext:onclick:Buy first:Buy ext:onclick:Buy second:Buy") << "both clicks, each announced";
  // The script handler hears both changes, but the extend event is raised just for the change to
  // true, so two changes give three notes.
  t->SetIsOn(true);
  t->SetIsOn(false);
  EXPECT_EQ(Log(), "ext:onToggleclick:Auto toggle:true toggle:false") << "no extend event when turned off";
  s->SetValue(4);
  sb->SetValue(0.5f);
  EXPECT_EQ(Log(), "slider2:4 bar2:0.5") << "the value events were replaced";
  // SetText raises the change event by itself. The end of editing is invoked by hand, since no
  // user input takes place, and it is what AddInputFieldSubmit listens to. Neither raises an
  // extend event.
  f->SetText("abc");
  f->onEndEdit.Invoke(f->GetText());
  EXPECT_EQ(Log(), "changed2:Name:abc submit:abc");
  clicks->OnPointerDown(e);
  EXPECT_TRUE(clicks->IsPressd());
  clicks->OnPointerUp(e);
  clicks->OnPointerEnter(e);
  clicks->OnPointerExit(e);
  EXPECT_EQ(Log(), "ext:ondown:Buy down:3 ext:onup:Buy up:3 ext:onenter:Buy enter:3 ext:onexit:Buy exit:3");
  forwarder->OnDrag(e);
  forwarder->OnEndDrag(e);
  forwarder->OnDrop(e);
  EXPECT_EQ(Log(), "ext:ondrag:Buy drag2:Buy:3 ext:onenddrag:Buy enddrag ext:ondrop:Buy drop");
  // A double tap goes to the double-click list, which the binders leave empty.
  auto twice = Pointer(3, 2);
  clicks->OnPointerClick(twice);
  EXPECT_EQ(Log(), "");

  // ClearEvent empties the click listener only: drags and the controls' own events stay.
  lua->DoString("function clear(panel, button) panel:GetComponent('LuaBehaviour'):ClearEvent(button) end");
  lua->GetFunction("clear").Call(panel, button);
  EXPECT_EQ(clicks->HandlerCount(), 0u);
  clicks->OnPointerClick(e);
  forwarder->OnDrag(e);
  // The value moves from 4 to 5 so that there is a change to report.
  s->SetValue(5);
  EXPECT_EQ(Log(), "ext:ondrag:Buy drag2:Buy:3 slider2:5");

  // The extend-event list: removal, then clearing.
  lua->DoString("LuaBehaviour.ExtendEventDeal(nil, 'custom') LuaBehaviour.RemoveExtendEvent(watch)");
  // Both calls ran in one script: the deal reached watch with a nil object before the removal
  // emptied the list. Removal works with the same Lua function that was added.
  EXPECT_EQ(Log(), "ext:custom:nil");
  EXPECT_TRUE(LuaBehaviour::extendEventDeals().empty());
  // A handler may be listed as a plain function or wrapped in UiExtendEventDeal. They run in the
  // order added, and "y" comes after the clearing, so it leaves no note.
  lua->DoString(R"(
    LuaBehaviour.AddExtendEvent(watch)
    LuaBehaviour.AddExtendEvent(LuaBehaviour.UiExtendEventDeal(function() note("other") end))
    LuaBehaviour.ExtendEventDeal(nil, "x")
    LuaBehaviour.ClearExtendEvent()
    LuaBehaviour.ExtendEventDeal(nil, "y")
  )");
  EXPECT_EQ(Log(), "ext:x:nil other");
}

TEST_F(LuaBehaviourTest, MissingFunctionsAndControlsBindNothing) {
  SceneObject* panel = SceneObject::Create("MailPanel");
  SceneObject* bare = SceneObject::Create("Bare");
  panel->AddComponent<LuaBehaviour>();
  lua->DoString(R"(
    function bindMissing(panel, bare)
      local b = panel:GetComponent("LuaBehaviour")
      b:AddClick(bare, nil)
      b:AddOnDrag(bare, nil)
    end
    function bindControls(panel, bare)
      local b = panel:GetComponent("LuaBehaviour")
      local f = function() note("never") end
      b:AddToggleChange(bare, f)
      b:AddSliderValueChange(bare, f)
      b:AddScrollderbarValueChange(bare, f)
      b:AddInputFieldChanged(bare, f)
      b:AddInputFieldSubmit(bare, f)
    end
  )");
  {
    LogCapture log;
    // Two binders with nil give two warnings. The text names the panel that owns the behaviour,
    // not the object that was to be bound.
    lua->GetFunction("bindMissing").Call(panel, bare);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "lua behaviour func is disposed: MailPanel"));
    EXPECT_EQ(bare->GetComponent<ClickEventListener>(), nullptr) << "nothing bound, nothing added";
    EXPECT_EQ(bare->GetComponent<EventTriggerListener>(), nullptr);
  }
  {
    // A released function is treated as missing.
    LogCapture log;
    lua->DoString("function later() end");
    // The C++ handle is released before it is passed on, so the binder must check the handle's
    // state and not just whether one was given.
    engine::LuaFunction released = lua->GetFunction("later");
    released.Release();
    panel->GetComponent<LuaBehaviour>()->AddClick(bare, released);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "lua behaviour func is disposed: MailPanel"));
    EXPECT_EQ(bare->GetComponent<ClickEventListener>(), nullptr);
  }
  LogCapture quiet;
  // Here the functions are valid but the object has no toggle, slider, scrollbar or input field.
  // The binders return without a log entry at any level.
  lua->GetFunction("bindControls").Call(panel, bare);
  EXPECT_TRUE(quiet.Entries().empty()) << "a missing control is no fault";
}

TEST_F(LuaBehaviourTest, ScriptErrorsReachTheCallerAndSkipTheRest) {
  lua->DoString(R"(
    Broken = {}
    function Broken.Awake() error("awake failed") end
    function Broken.Start() note("started") end
    function boom() error("click failed") end
    function bindBoom(panel) local b = panel:GetComponent("LuaBehaviour")
      b:AddClick(panel, boom) b:AddClick(panel, function() note("after") end) end
  )");
  LogCapture log;
  SceneObject* panel = SceneObject::Create("Broken");
  // The error in Awake is logged and does not leave AddComponent. The component stays usable, so
  // Start still runs on the next step.
  panel->AddComponent<LuaBehaviour>();
  EXPECT_TRUE(log.Contains(LogLevel::Exception, "awake failed")) << "logged by the engine hook";
  Step();
  EXPECT_EQ(Log(), "started");
  lua->GetFunction("bindBoom").Call(panel);
  auto e = Pointer(0);
  // Calling the listener directly leaves no engine hook in between, so the LuaError comes out
  // here. The panel is its own click target, with boom bound before the handler that would note
  // "after".
  EXPECT_THROW(panel->GetComponent<ClickEventListener>()->OnPointerClick(e), engine::LuaError);
  EXPECT_EQ(Log(), "") << "the handlers after the failing one do not run";
}

TEST_F(LuaBehaviourTest, SoundEffectsAreIgnoredByNameTagOrWithoutASoundManager) {
  SceneObject* login = SceneObject::Create("LoginPanel");
  SceneObject* main = SceneObject::Create("MainPanel");
  SceneObject* bag = SceneObject::Create("BagPanel");
  main->SetTag("MainUI");
  auto* b1 = login->AddComponent<LuaBehaviour>();
  auto* b2 = main->AddComponent<LuaBehaviour>();
  auto* b3 = bag->AddComponent<LuaBehaviour>();
  // This must be asked before the SoundManager is added. The same panel then answers false below,
  // which shows that its first answer came from the missing manager and not from its name or tag.
  EXPECT_TRUE(b3->IgnoreSoundEffect()) << "no sound manager";
  AppFacade::Instance().AddManager<SoundManager>();
  EXPECT_TRUE(b1->IgnoreSoundEffect());
  EXPECT_TRUE(b2->IgnoreSoundEffect());
  EXPECT_FALSE(b3->IgnoreSoundEffect());
}

TEST_F(LuaBehaviourTest, ALuaComponentCallsItsTableThroughTheObjectsLife) {
  // The functions are defined with a colon, so self is the instance table made by New and go is
  // the next argument. The tag in each note tells which instance was called.
  lua->DoString(R"(
    Spin = {}
    Spin.__index = Spin
    function Spin.New(tag) return setmetatable({ tag = tag }, Spin) end
    function Spin:OnCreate(go) note("create:" .. self.tag .. ":" .. name(go)) end
    function Spin:OnEnable(go) note("enable:" .. self.tag .. ":" .. name(go)) end
    function Spin:Start(go) note("start:" .. self.tag .. ":" .. name(go)) end
    function Spin:OnDestroy(...) note("destroy:" .. self.tag .. ":" .. select("#", ...)) end
    Other = {}
    function attach(go)
      local t = LuaComponent.Add(go, Spin.New("a"))
      local c = go:GetComponent("LuaComponent")
      c:AddClick(go, function() end)
      c:AddSelect(go, function() end)
      return t.tag == "a" and c.table == t and LuaComponent.Get(go, Spin) == t and LuaComponent.Get(go, Other) == nil
    end
  )");
  SceneObject* go = SceneObject::Create("Wheel");
  // The script checks that Add returns the very table it was given, that the component holds it,
  // and that Get finds an instance by its class table, giving nil for a class the object does not
  // carry.
  EXPECT_TRUE(lua->GetFunction("attach").Call<bool>(go));
  EXPECT_EQ(Log(), "create:a:Wheel") << "the first enabling came before the table was set";
  Step();
  EXPECT_EQ(Log(), "start:a:Wheel");
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(Log(), "enable:a:Wheel");
  // Add again: the same component takes the new table and its OnCreate runs.
  lua->DoString("function again(go) return LuaComponent.Add(go, Spin.New('b')).tag end");
  // The second instance gets OnCreate but no second Start, and the replaced instance "a" hears no
  // OnDestroy.
  EXPECT_EQ(lua->GetFunction("again").Call<std::string>(go), "b");
  EXPECT_EQ(go->GetComponents<LuaComponent>().size(), 1u);
  EXPECT_EQ(Log(), "create:b:Wheel");
  // Only the current table "b" is told. The count of 0 is of arguments besides self.
  engine::Destroy(go);
  Step();
  EXPECT_EQ(Log(), "destroy:b:0") << "the table only";
  EXPECT_TRUE(Eval<bool>(*lua, "LuaComponent.Get(nil, Spin) == nil"));
}

}  // namespace
}  // namespace Brimwick
