#pragma once
// ClickEventListener: the pointer-event listener that the rest of the system and the scripts attach click,
// double-click, down, up, enter and exit handlers to at run time, one per object, added on demand. Each
// handler receives the listener's own object and the pointer event; handlers accumulate and run in the
// order added. The pointer dispatch calls the On* operations. Main thread only.

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/ui/event_data.h"

namespace Brimwick {

class ClickEventListener : public engine::Component {
  ZR5_TYPE(ClickEventListener, engine::Component, "ClickEventListener")

 public:
  using Handler = std::function<void(engine::SceneObject*, engine::PointerEventData&)>;

  // The object's listener, added when it has none; none for no object.
  static ClickEventListener* Get(engine::SceneObject* obj);

  void SetClickEventHandler(Handler handler) { mClickedHandler.push_back(std::move(handler)); }
  void SetDoubleClickEventHandler(Handler handler) { mDoubleClickedHandler.push_back(std::move(handler)); }
  void SetPointerDownHandler(Handler handler) { mOnPointerDownHandler.push_back(std::move(handler)); }
  void SetPointerUpHandler(Handler handler) { mOnPointerUpHandler.push_back(std::move(handler)); }
  void SetPointerEnterHandler(Handler handler) { mOnPointerEnterHandler.push_back(std::move(handler)); }
  void SetPointerExitHandler(Handler handler) { mOnPointerExitHandler.push_back(std::move(handler)); }
  // Empties all six lists.
  void ClearEvent();
  // Between a down and the next up.
  bool IsPressd() const { return mIsPressed; }
  // How many handlers the six lists hold together.
  std::size_t HandlerCount() const;

  // A click with a count of 2 goes to the double-click handlers, any other to the click handlers.
  void OnPointerClick(engine::PointerEventData& eventData);
  void OnPointerDown(engine::PointerEventData& eventData);
  void OnPointerUp(engine::PointerEventData& eventData);
  void OnPointerEnter(engine::PointerEventData& eventData);
  void OnPointerExit(engine::PointerEventData& eventData);

 protected:
  void OnDestroy() override { ClearEvent(); }

 private:
  // A snapshot runs, so a handler may add handlers (they run from the next event).
  void Run(const std::vector<Handler>& handlers, engine::PointerEventData& eventData);

  std::vector<Handler> mClickedHandler;
  std::vector<Handler> mDoubleClickedHandler;
  std::vector<Handler> mOnPointerDownHandler;
  std::vector<Handler> mOnPointerUpHandler;
  std::vector<Handler> mOnPointerEnterHandler;
  std::vector<Handler> mOnPointerExitHandler;
  bool mIsPressed = false;
};

}  // namespace Brimwick
