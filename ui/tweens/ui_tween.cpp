/*
 * Runs a property back and forth between two end values and reports when a pass is finished. Both
 * directions go through Start, which snaps the property to its starting end, asks the kind for its
 * tween through the virtual TweenTo and arranges the completion. The kinds supply the property
 * access, and the position kind also moves its end points on wide screens. `state` remembers the
 * last direction and blocks a repeat of it, while the two counters keep each callback to one run
 * per play.
 */
#include "ui/tweens/ui_tween.h"

#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/ui/canvas_scaler.h"
#include "ui/screen/screen_resolution_reads.h"

using engine::Handle;
using engine::Tween;
using engine::Tweens;

// ---- UITween ----

void UITween::Start(bool forward) {
  isPlaying = true;
  if (forward) {
    // Set before the tween exists, so a second Play from here on returns early, and the count is
    // cleared so that this play may run its callback again.
    state = 1;
    finishedCount = 0;
    SetToFrom();
  } else {
    state = 2;
    reverseFinishedCount = 0;
    SetToTo();
  }
  Handle<UITween> self(this);
  tweener = TweenTo(forward);
  tweener.SetLoops(loop, loopType)
      .SetDelay(delayTime)
      .SetUnscaledTime()
      .SetEase(ease)
      .OnComplete([self, forward] {
        if (UITween* t = self.Get()) forward ? t->PlayInvokeComplete() : t->PlayReverseInvokeComplete();
      });
  if (loop != -1) CallLater(forward ? "PlayInvokeComplete" : "PlayReverseInvokeComplete", time + delayTime);
}

void UITween::Play() {
  // state stays 1 after the play has completed, so another forward play needs a Reset or a
  // PlayReverse first.
  if (state == 1) return;
  Start(true);
}

void UITween::PlayReverse() {
  if (state == 2) return;
  Start(false);
}

void UITween::Reset() {
  state = 0;
  SetToFrom();
}

void UITween::PlayInvokeComplete() {
  if (onFinished && finishedCount == 0) {
    // Counted before the call, so a callback that leads back into this method does not run a
    // second time.
    ++finishedCount;
    // A copy: the callback may replace it.
    std::function<void()> done = onFinished;
    done();
  }
  isPlaying = false;
  SetToTo();
}

void UITween::PlayReverseInvokeComplete() {
  if (onReverseFinished && reverseFinishedCount == 0) {
    ++reverseFinishedCount;
    std::function<void()> done = onReverseFinished;
    done();
  }
  isPlaying = false;
  SetToFrom();
}

void UITween::Pause() {
  tweener.Pause();
  isPlaying = false;
}

void UITween::Kill() {
  tweener.Kill();
  isPlaying = false;
}

void UITween::OnStart() {
  if (isStartPlay) Play();
}

void UITween::OnEnable() {
  if (!isEnablePlay) return;
  // Without this, state would still be 1 from an earlier play and Play would return at once.
  Reset();
  Play();
}

void UITween::OnDestroy() {
  isPlaying = false;
  tweener = Tween();
}

// ---- UITweenFade ----

void UITweenFade::OnCreate() {
  group_ = GetSceneObject()->GetComponent<engine::CanvasGroup>();
}

void UITweenFade::Play() {
  if (state == 1) return;
  // Looks again in case the canvas group was added after OnCreate.
  if (!group_) group_ = GetSceneObject()->GetComponent<engine::CanvasGroup>();
  UITween::Play();
}

void UITweenFade::Reset() {
  state = 0;
  if (group_) group_->alpha = from;
}

void UITweenFade::SetToFrom() {
  if (group_) group_->alpha = from;
}

void UITweenFade::SetToTo() {
  if (group_) group_->alpha = to;
}

Tween UITweenFade::TweenTo(bool towardsTo) {
  // Without a group there is nothing to fade; the completion by name still arrives for finite plays.
  if (!group_) {
    engine::Log::Error("UITweenFade on {} needs a canvas group on its object", Name());
    return Tween();
  }
  return Tweens::Fade(group_.Get(), towardsTo ? to : from, time);
}

// ---- UITweenPosition ----

void UITweenPosition::Kill() {
  UITween::Kill();
  // Ends at `to` in both directions, so killing a reverse play also jumps there.
  GetTransform()->SetLocalPosition(to);
}

void UITweenPosition::SetToFrom() {
  GetTransform()->SetLocalPosition(from);
}
void UITweenPosition::SetToTo() {
  GetTransform()->SetLocalPosition(to);
}

Tween UITweenPosition::TweenTo(bool towardsTo) {
  return Tweens::LocalMove(GetTransform(), towardsTo ? to : from, time);
}

// Rewrites from and to in place, so each further call would push an anchored slide out by the
// offset again.
void UITweenPosition::AdjustForWideScreen() {
  const std::optional<Quillmore::ScreenResolutionValues> sr = Quillmore::ScreenResolutionReads::Read();
  if (!sr || !(static_cast<float>(sr->scaleWidth) > static_cast<float>(sr->designWidth))) return;
  auto* scaler = GetSceneObject()->GetComponentInParent<engine::CanvasScaler>(true);
  if (!scaler || sr->designHeight <= 0) return;
  // With scaleWidth 1600, designWidth 1280, designHeight 720 and bangOffset 30 this is 320 x 1.5 /
  // 3 + 30 = 190.
  const float offset = static_cast<float>(sr->scaleWidth - sr->designWidth) *
                           (1080.0f / static_cast<float>(sr->designHeight)) / 3.0f +
                       static_cast<float>(sr->bangOffset);
  engine::Transform* self = GetTransform();
  const engine::Vector3 remembered = self->Position();
  // A stand-in under the scaler measures the move in the canvas's own horizontal axis.
  engine::SceneObject* stand = engine::SceneObject::Create(Name(), scaler->GetTransform());
  auto shift = [&](engine::Vector3& value) {
    self->SetLocalPosition(value);
    stand->GetTransform()->SetPosition(self->Position());
    engine::Vector3 local = stand->GetTransform()->LocalPosition();
    if (anchor == Edge::Left) local.x -= offset;
    if (anchor == Edge::Right) local.x += offset;
    stand->GetTransform()->SetLocalPosition(local);
    self->SetPosition(stand->GetTransform()->Position());
    value = self->LocalPosition();
  };
  shift(from);
  shift(to);
  // shift used the object itself as its probe, so its own position has to be put back.
  self->SetPosition(remembered);
  engine::DestroyImmediate(stand);
}

// ---- UITweenRotation ----

void UITweenRotation::SetToFrom() {
  GetTransform()->SetLocalEulerAngles(from);
}
void UITweenRotation::SetToTo() {
  GetTransform()->SetLocalEulerAngles(to);
}

Tween UITweenRotation::TweenTo(bool towardsTo) {
  return Tweens::LocalRotate(GetTransform(), towardsTo ? to : from, time);
}

// ---- UITweenScale ----

void UITweenScale::SetToFrom() {
  GetTransform()->SetLocalScale(from);
}
void UITweenScale::SetToTo() {
  GetTransform()->SetLocalScale(to);
}

Tween UITweenScale::TweenTo(bool towardsTo) {
  return Tweens::Scale(GetTransform(), towardsTo ? to : from, time);
}
