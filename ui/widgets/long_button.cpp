/*
 * Measures a hold by polling: the pointer callbacks set flags and the press time, and OnUpdate
 * compares that time with the clock.
 */
#include "ui/widgets/long_button.h"

#include "engine/core/time.h"
#include "engine/log/log.h"

namespace {
// Frame times add up in doubles and the press time is a float: allow for the difference.
constexpr double kTimeSlack = 1e-5;
}  // namespace

void LongButton::OnPointerDown(engine::PointerEventData&) {
  isDown = true;
  lastIsDownTime = engine::Time::TimeSinceStart();
  if (OnPointerDownEvent) OnPointerDownEvent(GetSceneObject());
}

void LongButton::OnPointerUp(engine::PointerEventData&) {
  isDown = false;
  if (OnPointerUpEvent) OnPointerUpEvent(GetSceneObject());
}

void LongButton::OnBeginDrag(engine::PointerEventData&) {
  isDrag = true;
  engine::Log::Info("OnBeginDrag");
}

void LongButton::OnEndDrag(engine::PointerEventData&) {
  isDrag = false;
  engine::Log::Info("OnEndDrag");
}

void LongButton::OnUpdate() {
  // A drag does not reset the press time, so a hold that outlasts the delay while dragging acts on
  // the first update after the drag ends.
  if (!isDown || isDrag) return;
  const double now = engine::Time::TimeSinceStartDouble();
  if (now - static_cast<double>(lastIsDownTime) + kTimeSlack < static_cast<double>(delay)) return;
  lastIsDownTime = static_cast<float>(now);
  if (OnClickEvent) OnClickEvent(GetSceneObject());
  // Ends the hold, so another action needs a new press.
  isDown = false;
}
