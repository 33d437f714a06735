/*
 * Plays a label's move, scale and fade lists as chains of tweens, each step starting the next from
 * its own completion. A chain's lists are copied once into a shared read-only record that the
 * callbacks keep alive, so a running chain does not read the item's own vectors. Objects are held
 * by handle and tested again when a tween ends. Move and scale both lead to one ending, which
 * fades the root graphic, clears the item and despawns it, while the fade chain only changes
 * alpha.
 */
#include "fight/pop_up.h"

#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/math/random.h"
#include "engine/tween/tween.h"
#include "fight/fight_manager.h"
#include "fight/skill_damage.h"
#include "resources/resource_manager.h"
#include "ui/panels/atlas_name.h"

using engine::Ease;
using engine::Handle;
using engine::SceneObject;
using engine::Vector3;

namespace {

// Lets the lists of one chain differ in length: with three times and one height, steps 1 and 2
// still run and rise by 0.
template <typename T>
T At(const std::vector<T>& list, int index, T fallback) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : fallback;
}

Ease EaseAt(const std::vector<Ease>& list, int index) {
  return At(list, index, Ease::Linear);
}

void SetAlpha(engine::Graphic* graphic, float alpha) {
  engine::Color color = graphic->color;
  color.a = alpha;
  graphic->color = color;
}

}  // namespace

// ---- the label item ----

void PopUpGoScript::SetLabelInfo(const std::string& text) {
  if (label) label->text = text;
}

void PopUpGoScript::SetObjChange(const std::string& hurt, const std::string& hurtType) {
  if (label) label->text = hurt;
  if (!damageType) return;
  damageType->text = hurtType;
  // Measured after the new number is set, since the kind's place depends on its width: a width of
  // 100 gives x = 60, and no label gives -40.
  const float width = label ? label->preferredWidth() : 0;
  damageType->GetTransform()->SetLocalPosition(Vector3(width + 40 - 80, 6, 0));
}

void PopUpGoScript::SetBuffState(const std::string& buffstr, const std::string& buffstr1, bool) {
  if (icon)
    icon->sprite = Quillmore::Resources::ResourceManager::LoadSpriteFromAtlasBundle(icon->GetSceneObject(),
                                                                                    buffstr, AtlasName::Fight)
                       .get();
  if (label) label->text = buffstr1;
}

void PopUpGoScript::Clear() {
  if (label) label->text.clear();
  if (damageType) damageType->text.clear();
  GetTransform()->SetLocalPosition(Vector3(20000, 20000, 20000));
  engine::Tweens::Kill(GetTransform());
  // The fades target the graphics, not the transform: a fade chain or a second ending left running would
  // act on the item after it went back to the pool, when it may already show another label.
  for (engine::Graphic* graphic : GetSceneObject()->GetComponents<engine::Graphic>())
    engine::Tweens::Kill(graphic);
}

// The offset is added to wherever the item stands, so it must be placed afresh before each call:
// placed at (50, -50) with offset (0, 30), it starts from (50, -20).
void PopUpGoScript::PopUp() {
  engine::Transform* t = GetTransform();
  Vector3 at = t->LocalPosition();
  at.x += offset.x;
  at.y += offset.y;
  t->SetLocalPosition(at);
  // The move times go before the scale times; both are float lists, so a swap would still compile.
  FightManager::ShowHpText(GetSceneObject(), scaleList, moveTime, scaleTime, height, dir, moveEaseTypes,
                           scaleEaseTypes, colorTime, colorList, colorEaseTypes, totalScale);
}

// A text set before the item is disabled is lost and has to be set again.
void PopUpGoScript::OnDisable() {
  if (label) label->text.clear();
}

// ---- the chains ----

struct PopUpTextAndImg::Move {
  // Entry i of each list describes step i; the times alone decide how many steps there are.
  std::vector<float> times;
  std::vector<float> heights;
  std::vector<RangeDefine> dirs;
  std::vector<Ease> eases;
};

struct PopUpTextAndImg::Scale {
  std::vector<Vector3> paths;
  std::vector<float> times;
  std::vector<Ease> eases;
  float totalScale = 1;
};

struct PopUpTextAndImg::Fade {
  std::vector<float> times;
  std::vector<RangeDefine> colors;
  std::vector<Ease> eases;
};

void PopUpTextAndImg::ShowHpText(SceneObject* go, const std::vector<Vector3>& scalePaths,
                                 const std::vector<float>& mTimes, const std::vector<float>& sTimes,
                                 const std::vector<float>& mHeight, const std::vector<RangeDefine>& mDir,
                                 const std::vector<Ease>& ease, const std::vector<Ease>& sease,
                                 const std::vector<float>& cTimes, const std::vector<RangeDefine>& mColor,
                                 const std::vector<Ease>& cEase, float totalScale) {
  if (!go) return;
  // Without any move time the item ends at once, whatever the scale and fade lists hold. A first
  // time of 0 instead skips only the move.
  if (mTimes.empty()) {
    OnAnimationEnd(go);
    return;
  }
  const bool moves = mTimes[0] != 0;
  if (moves) MoveStep(std::make_shared<const Move>(Move{mTimes, mHeight, mDir, ease}), go, 0);
  // Unequal scale lists, such as two targets and one time, drop the fade as well as the scale; the
  // item then lives as long as its move, or ends now if it has none.
  if (scalePaths.size() != sTimes.size()) {
    if (!moves) OnAnimationEnd(go);
    return;
  }
  const bool scales = !sTimes.empty() && sTimes[0] != 0;
  if (scales)
    ScaleStep(std::make_shared<const Scale>(Scale{scalePaths, sTimes, sease, totalScale}), ScaleEndObj{go, 0},
              0);
  else if (!moves)
    OnAnimationEnd(go);
  if (cTimes.empty() || cTimes[0] == 0) return;
  auto* graphic = go->GetComponent<engine::Graphic>();
  if (!graphic) {
    engine::Log::Error("MaskableGraphic is null {}", go->Name());
    return;
  }
  FadeStep(std::make_shared<const Fade>(Fade{cTimes, mColor, cEase}), graphic, 0);
}

void PopUpTextAndImg::OnMoveEnd(SceneObject* go, const std::vector<float>& mTimes,
                                const std::vector<float>& moveHeight, const std::vector<RangeDefine>& mDir,
                                const std::vector<Ease>& mEase, int index, bool) {
  MoveStep(std::make_shared<const Move>(Move{mTimes, moveHeight, mDir, mEase}), go, index);
}

void PopUpTextAndImg::OnScaleEnd(const ScaleEndObj& obj, const std::vector<Vector3>& scalePaths,
                                 const std::vector<float>& mTimes, const std::vector<Ease>& sEase, int index,
                                 float totalScale) {
  ScaleStep(std::make_shared<const Scale>(Scale{scalePaths, mTimes, sEase, totalScale}), obj, index);
}

void PopUpTextAndImg::OnAlphaEnd(engine::Graphic* item, const std::vector<float>& cTimes,
                                 const std::vector<RangeDefine>& mColor, const std::vector<Ease>& mEase,
                                 int index) {
  FadeStep(std::make_shared<const Fade>(Fade{cTimes, mColor, mEase}), item, index);
}

// Step 0 runs only with a time that is not 0 (ShowHpText checks); a later step of 0 or past the list ends
// the item.
void PopUpTextAndImg::MoveStep(const std::shared_ptr<const Move>& m, SceneObject* go, int index) {
  if (!go) return;
  const float time = At(m->times, index, 0.0f);
  if (time == 0) {
    OnAnimationEnd(go);
    return;
  }
  // A negative index does not get this far, because its time reads as 0.
  const RangeDefine dir = At(m->dirs, index, RangeDefine{});
  const float side =
      index < static_cast<int>(m->dirs.size()) ? engine::Random::Shared().Range(dir.min, dir.max) : 0;
  engine::Transform* t = go->GetTransform();
  // Each step starts where the last one stopped, so heights of 40 and 20 lift the label by 60 in
  // all.
  const Vector3 from = t->LocalPosition();
  const Vector3 to(from.x + side, from.y + At(m->heights, index, 0.0f), 0);
  engine::Tweens::LocalMove(t, to, time)
      .SetEase(EaseAt(m->eases, index))
      .OnComplete([m, item = Handle<SceneObject>(go), index] {
        if (!item) return;
        // With two times, step 0 finds 1 < 2 and goes on; step 1 finds 2 >= 2 and ends the item.
        if (index + 1 >= static_cast<int>(m->times.size()))
          OnAnimationEnd(item.Get());
        else
          MoveStep(m, item.Get(), index + 1);
      });
}

// The last step's end runs the ending, as the move chain's does, so a label that scales in several steps
// without moving still goes back to the pool.
void PopUpTextAndImg::ScaleStep(const std::shared_ptr<const Scale>& s, const ScaleEndObj& obj, int index) {
  SceneObject* go = obj.go.Get();
  if (!go) return;
  const float time = At(s->times, index, 0.0f);
  if (time == 0) {
    OnAnimationEnd(go);
    return;
  }
  // The target is absolute, unlike a move's: an entry of 1.5 with a total scale of 2 goes to 3,
  // whatever the scale was before.
  const Vector3 to = At(s->paths, index, Vector3::One) * s->totalScale;
  engine::Tweens::Scale(go->GetTransform(), to, time)
      .SetEase(EaseAt(s->eases, index))
      .OnComplete([s, obj, index] {
        if (!obj.go) return;
        if (index + 1 >= static_cast<int>(s->times.size()))
          OnAnimationEnd(obj.go.Get());
        else
          ScaleStep(s, obj, index + 1);
      });
}

void PopUpTextAndImg::FadeStep(const std::shared_ptr<const Fade>& f, engine::Graphic* item, int index) {
  const float time = At(f->times, index, 0.0f);
  // Tested before the graphic, so a chain with no step left stops without logging an error.
  if (time == 0) return;
  if (!item) {
    engine::Log::Error("MaskableGraphic is null");
    return;
  }
  const RangeDefine alpha = At(f->colors, index, RangeDefine{});
  // Each step jumps to its own min first: after a step from 0 to 1, one from 0.5 to 0 starts at
  // 0.5. A missing range keeps the graphic at 0 for the whole step.
  SetAlpha(item, alpha.min);
  engine::Tweens::Fade(item, alpha.max, time)
      .SetEase(EaseAt(f->eases, index))
      .OnComplete([f, graphic = Handle<engine::Graphic>(item), index] {
        if (graphic && index + 1 < static_cast<int>(f->times.size())) FadeStep(f, graphic.Get(), index + 1);
      });
}

void PopUpTextAndImg::OnAnimationEnd(SceneObject* go) {
  if (!go) return;
  const Handle<SceneObject> item(go);
  if (auto* image = go->GetComponent<engine::Image>()) {
    engine::Tweens::Fade(image, 0, kEndFade).OnComplete([item, image = Handle<engine::Image>(image)] {
      // The fade left the picture at 0 and Clear does not touch alpha, so without this a reused
      // item could stay invisible.
      if (image) SetAlpha(image.Get(), 1);
      if (item) OnAllEnd(item.Get());
    });
  } else if (auto* text = go->GetComponent<engine::Text>()) {
    engine::Tweens::Fade(text, 0, kEndFade).OnComplete([item, text = Handle<engine::Text>(text)] {
      if (item) OnAllEnd(item.Get());
      if (text) SetAlpha(text.Get(), 1);
    });
  } else {
    // With nothing to fade there is no wait: the item may be back in the pool before this call
    // returns.
    OnAllEnd(go);
  }
}

void PopUpTextAndImg::OnAllEnd(SceneObject* go) {
  if (!go) return;
  // Clearing comes before the despawn, while the item is still out of the pool; afterwards it
  // could wipe a label already in use again. With no pool the item just stays cleared and parked.
  if (auto* script = go->GetComponent<PopUpGoScript>()) script->Clear();
  if (Quillmore::PoolCache::CachePoolAsync* pool = SkillDamage::PopupCache::cache()->PopupPool())
    pool->Despawn(go->GetTransform());
}
