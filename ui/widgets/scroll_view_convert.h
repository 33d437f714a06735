#pragma once
// ScrollViewConvert: hands the begin and end of a scroll drag to script functions.

#include "engine/core/component.h"
#include "engine/lua/lua_ref.h"
#include "engine/ui/event_handlers.h"

class ScrollViewConvert : public engine::Component,
                          public engine::IBeginDragHandler,
                          public engine::IEndDragHandler {
  ZR5_TYPE(ScrollViewConvert, engine::Component, "ScrollViewConvert")

 public:
  // Called with the pointer event when set; may be none.
  engine::LuaFunction onBeginDrag;
  engine::LuaFunction onEndDrag;

  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;
};
