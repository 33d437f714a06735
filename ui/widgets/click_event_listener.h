#pragma once
// ClickEventListener: the general pointer listener of an object. Code and the script-bound behaviours add
// handlers for click, double click (a click with a click count of 2), down, up, enter and exit; the lists
// accumulate and run in the order added, each handler receiving the listener's object and the pointer
// event.
//
// A release over an object in the layer "TipsPenetrate" (a tip drawn over a list) passes the tap on: the
// first object under the pointer, below that one, that takes clicks and is tagged "ItemCell" is clicked, and
// the listener's own click handlers then do nothing for that tap. Main thread only.

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"

class ClickEventListener : public engine::Component,
                           public engine::IPointerClickHandler,
                           public engine::IPointerDownHandler,
                           public engine::IPointerUpHandler,
                           public engine::IPointerEnterHandler,
                           public engine::IPointerExitHandler {
  ZR5_TYPE(ClickEventListener, engine::Component, "ClickEventListener")

 public:
  using Handler = std::function<void(engine::SceneObject*, engine::PointerEventData*)>;

  static void Describe(engine::TypeBuilder<ClickEventListener>& t) {
    t.Method("ClearEvent", &ClickEventListener::ClearEvent)
        .Property("IsPressd", &ClickEventListener::IsPressd);
  }

  // The listener of `obj`, added when it has none; none for none.
  static ClickEventListener* Get(engine::SceneObject* obj);

  void SetClickEventHandler(Handler handler) { Add(mClickedHandler, std::move(handler)); }
  void SetDoubleClickEventHandler(Handler handler) { Add(mDoubleClickedHandler, std::move(handler)); }
  void SetPointerDownHandler(Handler handler) { Add(mOnPointerDownHandler, std::move(handler)); }
  void SetPointerUpHandler(Handler handler) { Add(mOnPointerUpHandler, std::move(handler)); }
  void SetPointerEnterHandler(Handler handler) { Add(mOnPointerEnterHandler, std::move(handler)); }
  void SetPointerExitHandler(Handler handler) { Add(mOnPointerExitHandler, std::move(handler)); }
  // Empties all six lists.
  void ClearEvent();
  // How many handlers the six lists hold together.
  std::size_t HandlerCount() const {
    return mClickedHandler.size() + mDoubleClickedHandler.size() + mOnPointerDownHandler.size() +
           mOnPointerUpHandler.size() + mOnPointerEnterHandler.size() + mOnPointerExitHandler.size();
  }
  // Between a press and its release.
  bool IsPressd() const { return mIsPressed; }

  void OnPointerClick(engine::PointerEventData& eventData) override;
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnPointerEnter(engine::PointerEventData& eventData) override;
  void OnPointerExit(engine::PointerEventData& eventData) override;

  // The layer and tag of the pass-through.
  static constexpr const char* kPenetrateLayer = "TipsPenetrate";
  static constexpr const char* kItemCellTag = "ItemCell";

 protected:
  void OnDestroy() override { ClearEvent(); }

 private:
  static void Add(std::vector<Handler>& list, Handler handler) {
    if (handler) list.push_back(std::move(handler));
  }
  void Call(const std::vector<Handler>& list, engine::PointerEventData& eventData);

  std::vector<Handler> mClickedHandler;
  std::vector<Handler> mDoubleClickedHandler;
  std::vector<Handler> mOnPointerDownHandler;
  std::vector<Handler> mOnPointerUpHandler;
  std::vector<Handler> mOnPointerEnterHandler;
  std::vector<Handler> mOnPointerExitHandler;
  bool mIsPressed = false;
  // The last release passed its click to an item beneath.
  bool mForbidEvent = false;
};
