/*
 * Switches objects on or off after a delay, using three kinds of timer: CallLater with a method
 * name, time added up in OnUpdate, and a routine that waits. The names given to CallLater, "Apply"
 * and "Restore", match entries in Describe, so a rename has to cover both places.
 */
#include "ui/widgets/delay_components.h"

#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

// ---- UIModelHide ----

void UIModelHide::OnEnable() {
  if (!goList.empty()) CallLater("Apply", 0.1f);
}

void UIModelHide::Apply() {
  const bool show = GetSceneObject()->Layer() == engine::Layers::NameToLayer("SceneEntity");
  for (const auto& o : goList)
    if (o) o->SetActive(show);
}

// ---- DelayActiveChild ----

void DelayActiveChild::OnStart() {
  bStart = true;
  Hide();
}

void DelayActiveChild::OnEnable() {
  // Before the first start this does nothing, as OnStart does the first hiding itself.
  if (bStart) Hide();
}

void DelayActiveChild::Hide() {
  if (Usable()) child->GetSceneObject()->SetActive(false);
  time = 0.0f;
  invoked = false;
}

void DelayActiveChild::OnUpdate() {
  if (paused || invoked) return;
  time += engine::Time::DeltaTime();
  // The delay must be exceeded, not just reached: with delayTime 1 and frames of 0.4 s, the child
  // appears on the third update, at 1.2.
  if (time <= delayTime) return;
  if (Usable()) child->GetSceneObject()->SetActive(true);
  invoked = true;
}

// ---- DelayEnable ----

void DelayEnable::OnStart() {
  bc = GetSceneObject()->GetComponent<engine::BoxCollider>();
  if (bc) {
    defaultSize = bc->size;
    bc->size = engine::Vector3(1.0f, 1.0f, 1.0f);
  }
  CallLater("Restore", delay);
}

void DelayEnable::Restore() {
  if (bc) bc->size = defaultSize;
  engine::Destroy(this);
}

// ---- DelayPlay ----

void DelayPlay::OnEnable() {
  hideChilds.clear();
  // Walks a copy, so callbacks that change the child list cannot upset the loop. Children that
  // were already inactive are recorded too and get shown with the others.
  for (engine::Transform* c : std::vector<engine::Transform*>(GetTransform()->Children())) {
    c->GetSceneObject()->SetActive(false);
    hideChilds.emplace_back(c);
  }
  // Enabling again during the wait restarts the full delay; otherwise the older routine would
  // reveal the children early.
  StopRoutine(reveal_);
  reveal_ = StartRoutine(Reveal(delayTime));
}

engine::Routine DelayPlay::Reveal(float seconds) {
  co_await engine::WaitSeconds{seconds};
  for (const auto& c : hideChilds)
    if (c) c->GetSceneObject()->SetActive(true);
}

// ---- AutoHideObjects ----

void AutoHideObjects::OnEnable() {
  for (const auto& o : hideObjects)
    if (o) o->SetActive(true);
  hide = false;
  showTime = 0.0f;
}

void AutoHideObjects::OnUpdate() {
  if (hide) return;
  showTime += engine::Time::DeltaTime();
  if (showTime <= delayTime) return;
  for (const auto& o : hideObjects)
    if (o) o->SetActive(false);
  hide = true;
}
