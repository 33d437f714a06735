/*
 * Plays a named UI sound when an object is enabled, or on the event that a trigger selects. Both
 * components go through UISounds and keep the manager in a handle once it has been found. The
 * enable and disable hooks play directly, without the CanPlay test that guards presses and
 * releases in Press.
 */
#include "ui/widgets/ui_sound.h"

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "foundation/config/app_const.h"
#include "ui/widgets/click_event_listener.h"
#include "ui/widgets/ui_sounds.h"

// ---- UIPlaySound ----

void UIPlaySound::OnEnable() {
  if (delay > 0.0f)
    CallLater("Play", delay);
  else
    Play();
}

void UIPlaySound::Play() {
  // While the handle is empty each call asks again, so a manager that appears later is still
  // found.
  if (!mSoundMgr) mSoundMgr = UISounds::Manager();
  if (mSoundMgr && !audioName.empty()) UISounds::Play(mSoundMgr.Get(), audioName);
}

// ---- UISound ----

void UISound::Play() {
  if (audioName.empty()) audioName = std::string(Brimwick::AppConst::UISoundConfig[0]);
  if (!mSoundMgr) mSoundMgr = UISounds::Manager();
  if (mSoundMgr) UISounds::Play(mSoundMgr.Get(), audioName);
}

bool UISound::CanPlay() const {
  if (!IsEnabled()) return false;
  const engine::Button* button = GetSceneObject()->GetComponent<engine::Button>();
  return !button || button->IsActiveAndEnabled();
}

void UISound::OnStart() {
  ClickEventListener* listener = ClickEventListener::Get(GetSceneObject());
  // The handlers capture a handle and look the component up when called, doing nothing if it comes
  // back empty.
  engine::Handle<UISound> self(this);
  listener->SetPointerDownHandler([self](engine::SceneObject*, engine::PointerEventData*) {
    if (UISound* s = self.Get(); s && s->trigger == Trigger::OnClick) s->Play();
  });
  listener->SetPointerDownHandler([self](engine::SceneObject*, engine::PointerEventData*) {
    if (UISound* s = self.Get()) s->Press(true);
  });
  listener->SetPointerUpHandler([self](engine::SceneObject*, engine::PointerEventData*) {
    if (UISound* s = self.Get()) s->Press(false);
  });
}

void UISound::Press(bool pressed) {
  // The state is stored before the CanPlay test, so a press that was refused still needs a release
  // before the next press counts.
  if (trigger == Trigger::OnPress) {
    if (mIsOver == pressed) return;
    mIsOver = pressed;
  }
  if (!CanPlay()) return;
  if ((trigger == Trigger::OnPress && pressed) || (trigger == Trigger::OnRelease && !pressed)) Play();
}

void UISound::OnClick() {
  if (trigger == Trigger::OnClick) Play();
}

void UISound::OnEnable() {
  if (trigger == Trigger::OnEnable) Play();
}

void UISound::OnDisable() {
  if (trigger == Trigger::OnDisable) Play();
}
