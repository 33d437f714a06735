/*
 * Connects a link's text widget to pointer events. OnStart gives the underline the text's font
 * and, if needClick is set, installs enter and exit handlers that switch the text between two
 * colours. Clicks go through AddTextClickDelegate, which does not look at needClick, so a link
 * without highlight can still be clicked.
 */
#include "ui/text/rich_text_link_script.h"

#include "engine/core/scene_object.h"

engine::Text* RichTextLinkScript::Line() const {
  engine::Transform* line = GetTransform() ? GetTransform()->Find("Line") : nullptr;
  return line ? line->GetSceneObject()->GetComponent<engine::Text>() : nullptr;
}

void RichTextLinkScript::AddTextClickDelegate(VoidDelegate voidDelegate) {
  if (engine::Text* t = text.Get())
    if (EventTriggerListener* listener = EventTriggerListener::Get(t->GetSceneObject()))
      listener->onClick = std::move(voidDelegate);
}

void RichTextLinkScript::OnTextHightLight(engine::SceneObject* go, engine::PointerEventData*) {
  if (engine::Text* t = text.Get(); t && go == t->GetSceneObject()) t->color = hightLightColor;
}

void RichTextLinkScript::OnTextExit(engine::SceneObject* go, engine::PointerEventData*) {
  if (engine::Text* t = text.Get(); t && go == t->GetSceneObject()) t->color = exitColor;
}

void RichTextLinkScript::OnStart() {
  engine::Text* t = text.Get();
  if (engine::Text* line = Line(); line && t) line->font = t->font;
  // needClick is read only here, so it must be set before the component starts.
  if (!needClick || !t) return;
  EventTriggerListener* listener = EventTriggerListener::Get(t->GetSceneObject());
  // The handlers hold a handle instead of this, because the listener sits on the text's object and
  // may outlive the component.
  engine::Handle<RichTextLinkScript> self(this);
  listener->onEnter = [self](engine::SceneObject* go, engine::PointerEventData* e) {
    if (RichTextLinkScript* s = self.Get()) s->OnTextHightLight(go, e);
  };
  listener->onExit = [self](engine::SceneObject* go, engine::PointerEventData* e) {
    if (RichTextLinkScript* s = self.Get()) s->OnTextExit(go, e);
  };
  // Replaces whatever colours the template's fields held.
  exitColor = engine::Color(0.0f, 0.9f, 0.0f, 1.0f);
  hightLightColor = engine::Color(1.0f, 0.6f, 0.0f, 1.0f);
  t->color = exitColor;
}
