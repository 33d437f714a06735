/*
 * Passes each drag event to its script function, or drops it when none is set.
 */
#include "ui/widgets/scroll_view_convert.h"

void ScrollViewConvert::OnBeginDrag(engine::PointerEventData& eventData) {
  if (onBeginDrag) onBeginDrag.Call(&eventData);
}

void ScrollViewConvert::OnEndDrag(engine::PointerEventData& eventData) {
  if (onEndDrag) onEndDrag.Call(&eventData);
}
