#pragma once
// Script-bound behaviours. LuaBehaviour is the component of every panel: it serves its object from the
// global script table named exactly like the object (a panel N runs N.Awake, N.OnInit and so on), forwards
// the object's life and the panel manager's show and close notices there, and binds control events to
// script functions, raising the global extend event before every forwarded pointer or toggle event so that
// scripts can watch the controls of all panels at once. LuaComponent ties any script table to any object
// and calls its methods at the object's creation, enabling, start and destruction. Main thread only.
//
// A script error inside a forwarded call or a bound handler reaches the engine hook or the control event
// that made the call; the rest of that call is skipped.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/lua/lua_ref.h"

namespace Brimwick {

// A handler of the global extend event: the control's object and the kind of event ("onclick",
// "onToggleclick", "ondown", "onup", "ondrag", "onenddrag", "onenter", "onexit", "ondrop"). Two handlers
// are equal when they call the same script function, or when code made both with the same key.
class UiExtendEventDeal {
 public:
  using Fn = std::function<void(engine::SceneObject* go, const std::string& type)>;

  UiExtendEventDeal() = default;
  explicit UiExtendEventDeal(engine::LuaFunction func) : func_(std::move(func)) {}
  UiExtendEventDeal(Fn fn, const void* key) : fn_(std::move(fn)), key_(key) {}

  // A released script function does nothing.
  void operator()(engine::SceneObject* go, const std::string& type) const;
  bool operator==(const UiExtendEventDeal& other) const;

 private:
  engine::LuaFunction func_;
  Fn fn_;
  const void* key_ = nullptr;
};

class LuaBehaviour : public View {
  ZR5_TYPE(LuaBehaviour, View, "Brimwick.LuaBehaviour")

 public:
  // Panels whose clicks make no sound.
  std::vector<std::string> ignoreNames{"LoginPanel", "NetConnecting"};
  // Set once the application quits: objects destroyed then call no scripts.
  static inline bool isQuit = false;
  // The extend-event handlers of every panel, for the whole run.
  static std::vector<UiExtendEventDeal>& extendEventDeals();

  // The panel manager's notices: shown (isNew when its object was just made) and closed. Closing calls
  // the table's OnClose, then ModelRTMgr.CleanModelRTByPanelName with the object's name.
  void OnInit(bool isNew);
  void OnClose();
  void OnChangeSceneHide();
  // Not reached by scripts; scene data may bind them to controls.
  void OnClick();
  void OnClickEvent(engine::SceneObject* go);

  // Binders: each takes the control's object and a script function. A missing or released function logs
  // "lua behaviour func is disposed: " and the panel's name and binds nothing; a control missing on `go`
  // binds nothing. Click, down, up, enter and exit handlers accumulate on the object's ClickEventListener;
  // drag, end-drag and drop replace the handler of its EventTriggerListener; the toggle's listener is
  // added; the input field's, slider's and scroll bar's value events are replaced by one holding only the
  // new listener.
  void AddClick(engine::SceneObject* go, const engine::LuaFunction& luafunc);
  void AddToggleChange(engine::SceneObject* go, const engine::LuaFunction& luafunc);
  void AddInputFieldChanged(engine::SceneObject* go, const engine::LuaFunction& luafunc);
  void AddInputFieldSubmit(engine::SceneObject* go, const engine::LuaFunction& luafunc);
  void AddSliderValueChange(engine::SceneObject* go, const engine::LuaFunction& luafunc);
  void AddScrollderbarValueChange(engine::SceneObject* go, const engine::LuaFunction& luafunc);
  void AddOnDown(engine::SceneObject* go, const engine::LuaFunction& luafunc);
  void AddOnUp(engine::SceneObject* go, const engine::LuaFunction& luafunc);
  void AddOnDrag(engine::SceneObject* go, const engine::LuaFunction& luafunc);
  void AddOnEndDrag(engine::SceneObject* go, const engine::LuaFunction& luafunc);
  void AddOnEnter(engine::SceneObject* go, const engine::LuaFunction& luafunc);
  void AddOnExit(engine::SceneObject* go, const engine::LuaFunction& luafunc);
  void AddOnDrop(engine::SceneObject* go, const engine::LuaFunction& luafunc);
  // Removes the handler lists of the object's ClickEventListener; the forwarder's handlers and the
  // controls' own events stay.
  void ClearEvent(engine::SceneObject* go);

  // Calls every extend-event handler in list order.
  static void ExtendEventDeal(engine::SceneObject* go, const std::string& type);
  // Appends `func` unless an equal handler is listed.
  static void AddExtendEvent(const UiExtendEventDeal& func);
  // Removes the first equal handler.
  static void RemoveExtendEvent(const UiExtendEventDeal& func);
  static void ClearExtendEvent();

  // True without a sound manager, for the panels of ignoreNames and for objects tagged "MainUI".
  bool IgnoreSoundEffect();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  void OnQuit() override { isQuit = true; }

 private:
  // False (after the warning) when the function cannot be bound.
  bool Bindable(const engine::LuaFunction& luafunc) const;
  std::string PanelName() const;
};

class LuaComponent : public engine::Component {
  ZR5_TYPE(LuaComponent, engine::Component, "LuaComponent")

 public:
  // The script table bound to the object; none until Add sets it.
  engine::LuaTable table;

  // The object's LuaComponent (added when it has none) takes `tableClass` and runs its OnCreate(table, go);
  // returns the table.
  static engine::LuaTable Add(engine::SceneObject* go, const engine::LuaTable& tableClass);
  // The table of the object's first LuaComponent whose table has `table` as its metatable; none otherwise.
  static engine::LuaTable Get(engine::SceneObject* go, const engine::LuaTable& table);
  // Accepted; they do nothing.
  void AddClick(engine::SceneObject*, const engine::LuaFunction&) {}
  void AddSelect(engine::SceneObject*, const engine::LuaFunction&) {}

 protected:
  void OnEnable() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  // Calls table[name](table, args...) when the table is set and has the function.
  template <typename... A>
  void CallTable(std::string_view name, const A&... args);
};

// Registers LuaBehaviour, LuaComponent and the pointer listeners with the type registry; calling it again
// changes nothing.
void RegisterBehaviourTypes();

}  // namespace Brimwick
