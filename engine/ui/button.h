#pragma once
// Buttons and their click event. A click (a tap released over the button, or Press) runs the calls a
// template wired to the button, then the handlers that code added, in the order added.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/selectable.h"

namespace engine {

// A click call written in a template: a described method without arguments, by name, on a component of the
// same tree. As a value it is a list of two: the component and the method name.
struct PersistentCall {
  Handle<Component> target;
  std::string method;
};

template <>
struct ValueTraits<PersistentCall> {
  static Value ToValue(const PersistentCall& call) {
    return Value(Value::List{Value(call.target), call.method});
  }
  static bool FromValue(const Value& v, PersistentCall& out);
};

template <>
struct CloneTraits<PersistentCall> {
  static void Copy(PersistentCall& dst, const PersistentCall& src, const CloneMap& map) {
    dst.target = map.Remap(src.target);
    dst.method = src.method;
  }
};

class ClickEvent {
 public:
  using Handler = std::function<void()>;

  // Handlers accumulate; each runs once per click.
  void AddListener(Handler handler);
  // Removes the handlers added by code; the template's calls stay.
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t ListenerCount() const { return listeners_.size(); }

  // Runs the template's calls, then the handlers in the order added (those added while it runs wait for the
  // next click). A call whose component is gone or lacks the method is skipped with a warning. An exception
  // of a call or handler ends the run and reaches the caller.
  void Invoke() const;

  // Copied by instantiation with its component remapped into the copy; the handlers are not copied.
  std::vector<PersistentCall> persistentCalls;

 private:
  std::vector<Handler> listeners_;
};

// As a value the event is the list of its template calls; setting it keeps the handlers.
template <>
struct ValueTraits<ClickEvent> {
  static Value ToValue(const ClickEvent& e) {
    return ValueTraits<std::vector<PersistentCall>>::ToValue(e.persistentCalls);
  }
  static bool FromValue(const Value& v, ClickEvent& out) {
    return ValueTraits<std::vector<PersistentCall>>::FromValue(v, out.persistentCalls);
  }
};

template <>
struct CloneTraits<ClickEvent> {
  static void Copy(ClickEvent& dst, const ClickEvent& src, const CloneMap& map) {
    CloneTraits<std::vector<PersistentCall>>::Copy(dst.persistentCalls, src.persistentCalls, map);
  }
};

class Button : public Selectable, public IPointerClickHandler {
  ZR5_TYPE(Button, Selectable, "Engine.UI.Button")

 public:
  static void Describe(TypeBuilder<Button>& t) {
    t.Field("onClick", &Button::onClick).Method("Press", &Button::Press);
  }

  ClickEvent onClick;

  // A click: it reaches only an interactable button (false otherwise, nothing runs). An exception of a
  // handler is caught and logged; the handlers after it do not run. True when the click reached the button.
  bool Press();
  // A left click from the event system presses the button.
  void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace engine
