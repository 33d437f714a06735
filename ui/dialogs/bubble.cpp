/*
 * Shows a text in a bubble sized to fit it, then polls the clock in each update until it is time
 * to hide. ShowTalk stores the start time, duration and callback that OnUpdate reads; Clear resets
 * them and hides without running the callback.
 */
#include "ui/dialogs/bubble.h"

#include <string_view>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace {

std::string WithLineBreaks(const std::string& text) {
  static constexpr std::string_view marker = "\\\\n";
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, from)) {
    out.append(text, from, at - from);
    out.push_back('\n');
    from = at + marker.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

}  // namespace

void Bubble::OnCreate() {
  GetSceneObject()->SetActive(false);
}

void Bubble::OnEnable() {
  m_talkRT = dynamic_cast<engine::RectTransform*>(GetTransform());
  m_talkContentRT =
      m_talkContent ? dynamic_cast<engine::RectTransform*>(m_talkContent->GetTransform()) : nullptr;
}

void Bubble::ShowTalk(const std::string& content, float time, std::function<void()> action) {
  // Activation comes first because OnEnable fetches the rectangles used below.
  GetSceneObject()->SetActive(true);
  m_lastTalkTime = engine::Time::TimeSinceStart();
  m_talkTime = time;
  if (m_talkContent) m_talkContent->text = WithLineBreaks(content);
  m_closeAction = std::move(action);
  engine::RectTransform* contentRect = m_talkContentRT.Get();
  // With nothing to size, Clear also drops the action just stored, so it never runs.
  if (!contentRect || !m_talkContent) {
    Clear();
    return;
  }
  const float width = m_talkContent->preferredWidth();
  const float height = m_talkContent->preferredHeight();
  // A text 40 high gives 40 - 24 + 55 = 71.
  const float bubbleHeight = height <= 24.0f ? 55.0f : height - 24.0f + 55.0f;
  contentRect->sizeDelta = engine::Vector2(width, height);
  if (engine::RectTransform* own = m_talkRT.Get())
    own->sizeDelta = engine::Vector2(width + 35.0f, bubbleHeight);
}

void Bubble::Clear() {
  m_lastTalkTime = 0.0f;
  m_talkTime = 0.0f;
  if (m_talkContent) m_talkContent->text.clear();
  m_closeAction = nullptr;
  GetSceneObject()->SetActive(false);
}

void Bubble::OnUpdate() {
  if (!GetSceneObject()->ActiveInHierarchy()) return;
  // The 1e-5 absorbs the rounding of the float start time.
  if (engine::Time::TimeSinceStartDouble() - static_cast<double>(m_lastTalkTime) + 1e-5 < m_talkTime) return;
  GetSceneObject()->SetActive(false);
  if (m_closeAction) {
    // The copy keeps the callable alive if it calls ShowTalk or Clear, which replace
    // m_closeAction.
    std::function<void()> done = m_closeAction;
    done();
  }
}
