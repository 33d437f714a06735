#pragma once
// Bubble: a self-sizing speech balloon that hides itself after a given time. Hidden from its creation until
// ShowTalk; a line height of text (24 units or less) makes a bubble 55 high, every unit beyond adds one.

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

class Bubble : public engine::Component {
  ZR5_TYPE(Bubble, engine::Component, "Bubble")

 public:
  static void Describe(engine::TypeBuilder<Bubble>& t) {
    t.Field("m_talkContent", &Bubble::m_talkContent)
        .Field("m_lastTalkTime", &Bubble::m_lastTalkTime)
        .Field("m_talkTime", &Bubble::m_talkTime)
        .Method("Clear", &Bubble::Clear);
  }

  // The text element (assigned in the template).
  engine::Handle<engine::Text> m_talkContent;
  engine::Handle<engine::RectTransform> m_talkRT;
  engine::Handle<engine::RectTransform> m_talkContentRT;
  // Scaled game time when the text was shown, and how long it stays.
  float m_lastTalkTime = 0.0f;
  float m_talkTime = 0.0f;
  std::function<void()> m_closeAction;

  // Shows `content` (each "\\n", backslash backslash n, becomes a line break) for `time` seconds; `action`
  // runs when the bubble hides itself. The text's rectangle takes the text's preferred size and the bubble
  // its width + 35 and the bubble height.
  void ShowTalk(const std::string& content, float time, std::function<void()> action);
  // Both times 0, the text empty, the action dropped, the bubble hidden.
  void Clear();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate() override;
};
