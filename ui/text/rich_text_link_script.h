#pragma once
// RichTextLinkScript: the component of the chat's link template. It carries the link's text widget, an
// optional hover highlight, and hands clicks on the link's text to a handler. The template has a child
// "Line" with a text widget: the underline. Main thread only.

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/ui/text.h"
#include "ui/widgets/event_trigger_listener.h"

class RichTextLinkScript : public engine::Component {
  ZR5_TYPE(RichTextLinkScript, engine::Component, "RichTextLinkScript")

 public:
  static void Describe(engine::TypeBuilder<RichTextLinkScript>& t) {
    t.Field("text", &RichTextLinkScript::text)
        .Field("needClick", &RichTextLinkScript::needClick)
        .Field("hightLightColor", &RichTextLinkScript::hightLightColor)
        .Field("exitColor", &RichTextLinkScript::exitColor);
  }

  using VoidDelegate = EventTriggerListener::VoidDelegate;

  // The pointer listener of the link's text object (added when missing) calls `voidDelegate` on a click,
  // replacing any earlier handler.
  void AddTextClickDelegate(VoidDelegate voidDelegate);
  // When `go` is the link's text object, its colour becomes the highlight / the exit colour.
  void OnTextHightLight(engine::SceneObject* go, engine::PointerEventData* eventData);
  void OnTextExit(engine::SceneObject* go, engine::PointerEventData* eventData);
  void OnTextClick(engine::SceneObject* go) { (void)go; }

  // The underline's text widget: the child "Line" of the template, or none.
  engine::Text* Line() const;

  engine::Handle<engine::Text> text;
  // Whether the link highlights under the pointer (default true; chat links turn it off).
  bool needClick = true;
  engine::Color hightLightColor;
  engine::Color exitColor;

 protected:
  // The underline takes the link text's font; with needClick, the hover colours are set up.
  void OnStart() override;
};
