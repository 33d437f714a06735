#pragma once
// A small UI scene for the engine's UI tests: an overlay canvas with a ray caster over a screen of a chosen
// size, an event system, image elements placed by their anchored position, a handler that records every
// event it gets, and taps and drags fed through the input.

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"

namespace engine::test {

// Every event of every recorder, as "object:event" ("cell:click2" for a click with a click count of 2).
inline std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}

class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IDropHandler,
                 public ISelectHandler,
                 public IDeselectHandler {
  ZR5_TYPE(Recorder, Component, "Test.UiRecorder")

 public:
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData& e) override { Note("click" + std::to_string(e.clickCount)); }
  void OnBeginDrag(PointerEventData&) override { Note("begindrag"); }
  void OnDrag(PointerEventData&) override { Note("drag"); }
  void OnEndDrag(PointerEventData&) override { Note("enddrag"); }
  void OnDrop(PointerEventData&) override { Note("drop"); }
  void OnSelect(BaseEventData&) override { Note("select"); }
  void OnDeselect(BaseEventData&) override { Note("deselect"); }

 private:
  void Note(const std::string& what) { Trace().push_back(GetSceneObject()->Name() + ":" + what); }
};

class UiScene {
 public:
  // A root overlay canvas of `width` x `height` screen pixels (scale 1) and an event system.
  explicit UiScene(int width = 1000, int height = 500) {
    RegisterUiTypes();
    Trace().clear();
    engine::Screen::SetSize(width, height);
    SceneObject* root = SceneObject::Create("Canvas");
    canvasRect = root->AddComponent<RectTransform>();
    canvas = root->AddComponent<Canvas>();
    raycaster = root->AddComponent<GraphicRaycaster>();
    events = SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
  }

  // An image element under `parent` (the canvas by default) centred at `at` from the parent's centre.
  RectTransform* Add(const std::string& name, Vector2 at, Vector2 size, Transform* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name, parent ? parent : canvasRect);
    auto* rect = o->AddComponent<RectTransform>();
    rect->sizeDelta = size;
    rect->SetAnchoredPosition(at);
    o->AddComponent<Image>();
    return rect;
  }
  // The same with a recorder.
  RectTransform* AddRecorded(const std::string& name, Vector2 at, Vector2 size, Transform* parent = nullptr) {
    RectTransform* rect = Add(name, at, size, parent);
    rect->GetSceneObject()->AddComponent<Recorder>();
    return rect;
  }

  // The screen point of the canvas's centre plus `offset` (scale 1, so canvas units are pixels).
  static Vector2 ScreenAt(Vector2 offset = {}) {
    return Vector2(static_cast<float>(engine::Screen::Width()) / 2,
                   static_cast<float>(engine::Screen::Height()) / 2) +
           offset;
  }

  static void Step(float dt = 0.02f) { Engine::Get().Step(dt); }
  // A finger down at `at` for one frame, then lifted.
  static void Tap(Vector2 at, int finger = 0) {
    Input::BeginTouch(finger, at);
    Step();
    Input::EndTouch(finger);
    Step();
  }

  RectTransform* canvasRect = nullptr;
  Canvas* canvas = nullptr;
  GraphicRaycaster* raycaster = nullptr;
  EventSystem* events = nullptr;
};

}  // namespace engine::test
