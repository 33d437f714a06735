/*
 * Connects scene objects to Lua in two ways. LuaBehaviour forwards lifecycle calls to the script
 * table named after its object, and its Add methods bind Lua functions to UI events. LuaComponent
 * instead holds a table of its own and calls functions in that. Click, toggle-on and pointer
 * events first go through one run-wide list of extend-event handlers, then to the bound function.
 * Handlers keep objects through handles rather than raw pointers, as they can outlast them.
 */
#include "ui/behaviours/lua_behaviour.h"

#include <algorithm>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "core/sound_manager.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/lua/lua_state.h"
#include "engine/ui/event_data.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "ui/widgets/click_event_listener.h"
#include "ui/widgets/event_trigger_listener.h"

namespace Brimwick {

namespace {

using engine::BaseEventData;
using engine::Handle;
using engine::LuaFunction;
using engine::PointerEventData;
using engine::SceneObject;

// The run-wide extend-event list starts empty again with every engine reset (tests run many runs).
std::vector<UiExtendEventDeal>& Deals() {
  // The initializer runs once, on first use, so the reset listener is added a single time however
  // often the list is fetched. A reset also sets isQuit back to false, without which OnDestroy
  // would go on skipping the scripts in the next run.
  static std::vector<UiExtendEventDeal> deals = [] {
    engine::Engine::AddResetListener([] {
      LuaBehaviour::extendEventDeals().clear();
      LuaBehaviour::isQuit = false;
    });
    return std::vector<UiExtendEventDeal>();
  }();
  return deals;
}

// A bound handler outlives neither the function's state nor the object: a closed state or a destroyed
// object makes it do nothing.
template <typename... A>
void CallIfAlive(const LuaFunction& f, const A&... args) {
  if (f) f.Call(args...);
}

}  // namespace

// A native function takes precedence; the Lua function is called only when there is none.
void UiExtendEventDeal::operator()(SceneObject* go, const std::string& type) const {
  if (fn_) {
    fn_(go, type);
    return;
  }
  CallIfAlive(func_, go, type);
}

// Decides what counts as a duplicate in AddExtendEvent and what RemoveExtendEvent finds. Once
// either side is native the keys are compared, and a handler without a key equals nothing, not
// even its own copy. Two Lua handlers are equal when both hold the same function.
bool UiExtendEventDeal::operator==(const UiExtendEventDeal& other) const {
  if (fn_ || other.fn_) return key_ && key_ == other.key_;
  return func_ && other.func_ && func_ == other.func_;
}

std::vector<UiExtendEventDeal>& LuaBehaviour::extendEventDeals() {
  return Deals();
}

// The object's name selects the script table, so renaming the object sends later calls to another
// table. Without an object the name is empty.
std::string LuaBehaviour::PanelName() const {
  const SceneObject* go = GetSceneObject();
  return go ? go->Name() : std::string();
}

void LuaBehaviour::OnCreate() {
  Util::CallMethod(PanelName(), "Awake", GetSceneObject());
}

void LuaBehaviour::OnStart() {
  Util::CallMethod(PanelName(), "Start");
}

void LuaBehaviour::OnInit(bool isNew) {
  Util::CallMethod(PanelName(), "OnInit", isNew);
}

void LuaBehaviour::OnClose() {
  // Taken before the script runs, so both calls use the same name whatever OnClose does to the
  // object.
  const std::string name = PanelName();
  Util::CallMethod(name, "OnClose");
  Util::CallMethod("ModelRTMgr", "CleanModelRTByPanelName", name);
}

void LuaBehaviour::OnChangeSceneHide() {
  Util::CallMethod(PanelName(), "OnChangeSceneHide");
}

void LuaBehaviour::OnClick() {
  Util::CallMethod(PanelName(), "OnClick");
}

void LuaBehaviour::OnClickEvent(SceneObject* go) {
  Util::CallMethod(PanelName(), "OnClick", go);
}

// Calls the script only while the Lua state is open and the panel's table exists, since objects
// may be destroyed after either has gone. The order matters to scripts: PreDestroy runs while the
// table is still bound, then LuaUIHelper.unbind gets the table, and OnDestroy comes last.
void LuaBehaviour::OnDestroy() {
  if (isQuit) return;
  auto* manager = AppFacade::Instance().GetManager<LuaManager>();
  engine::LuaState* lua = manager ? manager->mainLua() : nullptr;
  if (!lua || !lua->IsOpen()) return;
  engine::LuaTable table = lua->GetTable(PanelName());
  if (!table) return;
  SceneObject* go = GetSceneObject();
  CallIfAlive(table.GetFunction("PreDestroy"), go);
  CallIfAlive(lua->GetFunction("LuaUIHelper.unbind", false), table);
  CallIfAlive(table.GetFunction("OnDestroy"), go);
}

// The Add methods test the object first, so a null object is skipped silently, while a dead
// function leaves a warning with the panel's name.
bool LuaBehaviour::Bindable(const LuaFunction& luafunc) const {
  if (luafunc) return true;
  engine::Log::Warning("lua behaviour func is disposed: " + PanelName());
  return false;
}

void LuaBehaviour::AddClick(SceneObject* go, const LuaFunction& luafunc) {
  if (!go || !Bindable(luafunc)) return;
  ClickEventListener::Get(go)->SetClickEventHandler(
      [bound = Handle<SceneObject>(go), luafunc](SceneObject*, PointerEventData*) {
        ExtendEventDeal(bound.Get(), "onclick");
        CallIfAlive(luafunc, bound.Get());
      });
}

void LuaBehaviour::AddToggleChange(SceneObject* go, const LuaFunction& luafunc) {
  if (!go || !Bindable(luafunc)) return;
  auto* toggle = go->GetComponent<engine::Toggle>();
  if (!toggle) return;
  // Adds to the toggle's handlers without clearing them, so binding twice calls both functions.
  // The extend event is raised only when the toggle goes on, but the function runs for both
  // changes and gets the toggle, not the new value.
  toggle->onValueChanged.Add([toggle = Handle<engine::Toggle>(toggle), luafunc](bool isOn) {
    if (isOn && toggle) ExtendEventDeal(toggle->GetSceneObject(), "onToggleclick");
    CallIfAlive(luafunc, toggle.Get());
  });
}

void LuaBehaviour::AddInputFieldChanged(SceneObject* go, const LuaFunction& luafunc) {
  if (!go || !Bindable(luafunc)) return;
  auto* input = go->GetComponent<engine::InputField>();
  if (!input) return;
  // Binding replaces: every earlier handler of this event is dropped, whoever added it. The clear
  // comes after the checks, so a failed binding leaves the old handlers in place.
  input->onValueChanged.Clear();
  input->onValueChanged.Add([input = Handle<engine::InputField>(input), luafunc](const std::string& text) {
    CallIfAlive(luafunc, input.Get(), text);
  });
}

void LuaBehaviour::AddInputFieldSubmit(SceneObject* go, const LuaFunction& luafunc) {
  if (!go || !Bindable(luafunc)) return;
  auto* input = go->GetComponent<engine::InputField>();
  if (!input) return;
  input->onEndEdit.Clear();
  // The final text is not passed on; the script gets the field and reads the text from it.
  input->onEndEdit.Add([input = Handle<engine::InputField>(input), luafunc](const std::string&) {
    CallIfAlive(luafunc, input.Get());
  });
}

void LuaBehaviour::AddSliderValueChange(SceneObject* go, const LuaFunction& luafunc) {
  if (!go || !Bindable(luafunc)) return;
  auto* slider = go->GetComponent<engine::Slider>();
  if (!slider) return;
  slider->onValueChanged.Clear();
  // Only the value is handed over, so no handle to the slider is kept.
  slider->onValueChanged.Add([luafunc](float value) { CallIfAlive(luafunc, value); });
}

void LuaBehaviour::AddScrollderbarValueChange(SceneObject* go, const LuaFunction& luafunc) {
  if (!go || !Bindable(luafunc)) return;
  auto* bar = go->GetComponent<engine::Scrollbar>();
  if (!bar) return;
  bar->onValueChanged.Clear();
  bar->onValueChanged.Add([luafunc](float value) { CallIfAlive(luafunc, value); });
}

namespace {

// A pointer handler of the click listener: the extend event, then the script function with the object and
// the event.
ClickEventListener::Handler PointerHandler(SceneObject* go, const LuaFunction& luafunc, const char* type) {
  // The type is kept as a bare pointer, so it must outlive the handler; the callers pass string
  // literals.
  return [bound = Handle<SceneObject>(go), luafunc, type](SceneObject*, PointerEventData* e) {
    LuaBehaviour::ExtendEventDeal(bound.Get(), type);
    CallIfAlive(luafunc, bound.Get(), e);
  };
}

// Does the same as PointerHandler, but returns the delegate type of EventTriggerListener, which
// carries the drag and drop events.
EventTriggerListener::VoidDelegate ForwardedHandler(SceneObject* go, const LuaFunction& luafunc,
                                                    const char* type) {
  return [bound = Handle<SceneObject>(go), luafunc, type](SceneObject*, PointerEventData* e) {
    LuaBehaviour::ExtendEventDeal(bound.Get(), type);
    CallIfAlive(luafunc, bound.Get(), e);
  };
}

}  // namespace

void LuaBehaviour::AddOnDown(SceneObject* go, const LuaFunction& luafunc) {
  if (!go || !Bindable(luafunc)) return;
  ClickEventListener::Get(go)->SetPointerDownHandler(PointerHandler(go, luafunc, "ondown"));
}

void LuaBehaviour::AddOnUp(SceneObject* go, const LuaFunction& luafunc) {
  if (!go || !Bindable(luafunc)) return;
  ClickEventListener::Get(go)->SetPointerUpHandler(PointerHandler(go, luafunc, "onup"));
}

void LuaBehaviour::AddOnEnter(SceneObject* go, const LuaFunction& luafunc) {
  if (!go || !Bindable(luafunc)) return;
  ClickEventListener::Get(go)->SetPointerEnterHandler(PointerHandler(go, luafunc, "onenter"));
}

void LuaBehaviour::AddOnExit(SceneObject* go, const LuaFunction& luafunc) {
  if (!go || !Bindable(luafunc)) return;
  ClickEventListener::Get(go)->SetPointerExitHandler(PointerHandler(go, luafunc, "onexit"));
}

void LuaBehaviour::AddOnDrag(SceneObject* go, const LuaFunction& luafunc) {
  if (!go || !Bindable(luafunc)) return;
  // An assignment, so a second binding on the same object replaces the first.
  EventTriggerListener::Get(go)->onDrag = ForwardedHandler(go, luafunc, "ondrag");
}

void LuaBehaviour::AddOnEndDrag(SceneObject* go, const LuaFunction& luafunc) {
  if (!go || !Bindable(luafunc)) return;
  EventTriggerListener::Get(go)->onEndDrag = ForwardedHandler(go, luafunc, "onenddrag");
}

void LuaBehaviour::AddOnDrop(SceneObject* go, const LuaFunction& luafunc) {
  if (!go || !Bindable(luafunc)) return;
  EventTriggerListener::Get(go)->onDrop = ForwardedHandler(go, luafunc, "ondrop");
}

// Reaches only what is bound through ClickEventListener. Drag and drop handlers sit on
// EventTriggerListener, and toggle, input, slider and scrollbar handlers on their own components,
// so those stay bound.
void LuaBehaviour::ClearEvent(SceneObject* go) {
  if (!go) return;
  ClickEventListener::Get(go)->ClearEvent();
}

void LuaBehaviour::ExtendEventDeal(SceneObject* go, const std::string& type) {
  // A snapshot: a handler may add or remove handlers.
  const auto deals = Deals();
  // Handlers run in the order they were added. One removed during this loop still gets the current
  // event, and one added gets its first with the next event.
  for (const UiExtendEventDeal& deal : deals) deal(go, type);
}

void LuaBehaviour::AddExtendEvent(const UiExtendEventDeal& func) {
  auto& deals = Deals();
  if (std::find(deals.begin(), deals.end(), func) == deals.end()) deals.push_back(func);
}

void LuaBehaviour::RemoveExtendEvent(const UiExtendEventDeal& func) {
  auto& deals = Deals();
  // Erases at most one entry; a handler that is not in the list is ignored.
  if (auto it = std::find(deals.begin(), deals.end(), func); it != deals.end()) deals.erase(it);
}

void LuaBehaviour::ClearExtendEvent() {
  Deals().clear();
}

// A missing sound manager or object also counts as ignored, so true does not have to mean that the
// name or tag matched.
bool LuaBehaviour::IgnoreSoundEffect() {
  if (!AppFacade::Instance().GetManager<SoundManager>()) return true;
  const SceneObject* go = GetSceneObject();
  if (!go) return true;
  if (std::find(ignoreNames.begin(), ignoreNames.end(), go->Name()) != ignoreNames.end()) return true;
  return go->CompareTag("MainUI");
}

void RegisterBehaviourTypes() {
  Deals();  // its reset listener is in place before any reset runs
  engine::TypeRegistry::Register<LuaBehaviour>();
  engine::TypeRegistry::Register<LuaComponent>();
}

// ---- LuaComponent ----

template <typename... A>
void LuaComponent::CallTable(std::string_view name, const A&... args) {
  // Lifecycle hooks that run before Add has set the table do nothing.
  if (!table) return;
  CallIfAlive(table.GetFunction(name), args...);
}

engine::LuaTable LuaComponent::Add(SceneObject* go, const engine::LuaTable& tableClass) {
  if (!go) return {};
  // An object that already has a LuaComponent gets no second one here: its table is replaced and
  // OnCreate runs again, with the new table.
  auto* component = go->GetOrAddComponent<LuaComponent>();
  component->table = tableClass;
  component->CallTable("OnCreate", component->table, go);
  return component->table;
}

// Searches by class: a component matches when its table's metatable is the given table. A
// component holding the class table itself is therefore not found by that table, and the first
// match wins.
engine::LuaTable LuaComponent::Get(SceneObject* go, const engine::LuaTable& table) {
  if (!go || !table) return {};
  for (LuaComponent* component : go->GetComponents<LuaComponent>()) {
    if (!component->table) continue;
    const engine::LuaTable meta = component->table.GetMetatable();
    if (meta && meta == table) return component->table;
  }
  return {};
}

void LuaComponent::OnEnable() {
  CallTable("OnEnable", table, GetSceneObject());
}

void LuaComponent::OnStart() {
  CallTable("Start", table, GetSceneObject());
}

// Unlike the other hooks, this one passes the table alone, without the object.
void LuaComponent::OnDestroy() {
  CallTable("OnDestroy", table);
}

}  // namespace Brimwick
