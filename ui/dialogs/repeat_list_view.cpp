/*
 * Holds one number per cell in textValueArray and lets Refresh write them out as text. SetValue
 * computes the numbers outward from the middle cell, while OnDrag shifts them by one. The chosen
 * value has no field of its own: GetValue reads it back from the middle cell's text.
 */
#include "ui/dialogs/repeat_list_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/scene_object.h"

namespace {

// At least two digits, the sign in front: 7 -> "07", -5 -> "-05".
std::string TwoDigits(std::int32_t n) {
  // Widened to 64 bits first, because negating the smallest 32-bit number would overflow.
  return n < 0 ? fmt::format("-{:02d}", -static_cast<std::int64_t>(n)) : fmt::format("{:02d}", n);
}

}  // namespace

void RepeatListView::OnCreate() {
  textArray.clear();
  textValueArray.clear();
  std::int32_t index = 0;
  for (engine::Transform* child : GetTransform()->Children()) {
    textArray.emplace_back(child->GetSceneObject()->GetComponentInChildren<engine::Text>(true));
    textValueArray.push_back(index++);
  }
  SetValue(minNum);
}

void RepeatListView::OnDestroy() {
  textArray.clear();
  textValueArray.clear();
}

std::int32_t RepeatListView::GetTrueValue(std::int32_t value) const {
  if (value > maxNum) return minNum;
  if (value < minNum) return maxNum;
  return value;
}

void RepeatListView::SetValue(std::int32_t value) {
  // std::clamp needs its lower bound first, hence the ordering of the two limits.
  const std::int32_t v = std::clamp(value, std::min(minNum, maxNum), std::max(minNum, maxNum));
  const auto count = static_cast<std::int32_t>(textValueArray.size());
  const std::int32_t middle = count / 2;
  for (std::int32_t i = 0; i < count; ++i) {
    // For 0 to 10 with five cells and v = 10, the cells become 8, 9, 10, 0, 1: 11 wraps to 11 + 0
    // - 10 - 1 = 0.
    std::int32_t n = v + (i - middle);
    if (n > maxNum)
      n = n + minNum - maxNum - 1;
    else if (n < minNum)
      n = n + maxNum - minNum + 1;
    // With more cells than numbers, one wrap may not be enough; such a cell takes the opposite
    // end.
    if (n > maxNum) n = minNum;
    if (n < minNum) n = maxNum;
    textValueArray[static_cast<std::size_t>(i)] = n;
  }
  Refresh();
}

void RepeatListView::Refresh() {
  for (std::size_t i = 0; i < textArray.size() && i < textValueArray.size(); ++i)
    if (engine::Text* text = textArray[i].Get()) text->text = TwoDigits(textValueArray[i]);
}

std::string RepeatListView::GetValue() const {
  if (textArray.empty()) return "0";
  const engine::Text* middle = textArray[textArray.size() / 2].Get();
  return middle ? middle->text.Plain() : "0";
}

void RepeatListView::OnPointerDown(engine::PointerEventData& eventData) {
  first = eventData.position;
}

void RepeatListView::OnDrag(engine::PointerEventData& eventData) {
  second = eventData.position;
  if (second.y - first.y >= sensitive) {
    for (std::int32_t& n : textValueArray)
      if (++n > maxNum) n = minNum;
    // The next step is measured from here, so movement beyond the threshold is not carried over.
    first = second;
    Refresh();
  }
  if (first.y - second.y >= sensitive) {
    for (std::int32_t& n : textValueArray)
      if (--n < minNum) n = maxNum;
    first = second;
    Refresh();
  }
}
