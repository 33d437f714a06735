#pragma once
// RepeatListView: the number picker, a vertical wheel of number cells (one per child, in child order) that
// the user drags up or down. Numbers wrap around inside [minNum, maxNum]; one drag event moves the wheel at
// most one step, once the pointer has gone `sensitive` screen pixels from where the step began.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/text.h"

class RepeatListView : public engine::Component,
                       public engine::IPointerDownHandler,
                       public engine::IDragHandler {
  ZR5_TYPE(RepeatListView, engine::Component, "RepeatListView")

 public:
  static void Describe(engine::TypeBuilder<RepeatListView>& t) {
    t.Field("sensitive", &RepeatListView::sensitive)
        .Field("minNum", &RepeatListView::minNum)
        .Field("maxNum", &RepeatListView::maxNum)
        .Method("GetValue", &RepeatListView::GetValue)
        .Method("SetValue", &RepeatListView::SetValue);
  }

  // Pixels of drag per step (default 20).
  float sensitive = 20.0f;
  // Both included (defaults 0 and 10).
  std::int32_t minNum = 0;
  std::int32_t maxNum = 10;
  std::vector<engine::Handle<engine::Text>> textArray;
  std::vector<std::int32_t> textValueArray;
  engine::Vector2 first;
  engine::Vector2 second;

  // Centres the wheel on `value` limited to the range; the cells show at least two digits.
  void SetValue(std::int32_t value);
  // The middle cell's text, or "0" once the cells are gone.
  std::string GetValue() const;
  // minNum above the range, maxNum below it, else the value.
  std::int32_t GetTrueValue(std::int32_t value) const;

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Refresh();
};
