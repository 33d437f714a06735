#pragma once
// Pop-up labels of the fight: the label item component on the root of every label template, with the
// parameters of its three tween chains (move, scale, fade), and the chains themselves. A label item comes
// from the pop-up pool (SkillDamage), is placed and labelled by a show operation of the fight manager, then
// PopUp() starts its chains; the first of the move and scale chains to end fades the item out for 0.3 s and
// returns it to the pool, cleared. Main thread only; the chains go on inside the tween runner's update.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/value.h"
#include "engine/math/vector.h"
#include "engine/tween/ease.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

// A pair of floats; a new one holds 0 and 0.
struct RangeDefine {
  float min = 0;
  float max = 0;
};

// As a value a Vector2 (min, max), so templates give a range as two numbers.
template <>
struct engine::ValueTraits<RangeDefine> {
  static Value ToValue(const RangeDefine& r) { return Vector2(r.min, r.max); }
  static bool FromValue(const Value& v, RangeDefine& out) {
    const Vector2* p = v.Ptr<Vector2>();
    if (!p) return false;
    out = {p->x, p->y};
    return true;
  }
};

// Carries the label's object through the scale chain.
struct ScaleEndObj {
  engine::Handle<engine::SceneObject> go;
  int nowScaleNo = 0;
};

class PopUpGoScript : public engine::Component {
  ZR5_TYPE(PopUpGoScript, engine::Component, "PopUpGoScript")

 public:
  static void Describe(engine::TypeBuilder<PopUpGoScript>& t) {
    t.Field("label", &PopUpGoScript::label)
        .Field("icon", &PopUpGoScript::icon)
        .Field("state", &PopUpGoScript::state)
        .Field("damageType", &PopUpGoScript::damageType)
        .Field("moveTime", &PopUpGoScript::moveTime)
        .Field("height", &PopUpGoScript::height)
        .Field("dir", &PopUpGoScript::dir)
        .Field("moveEaseTypes", &PopUpGoScript::moveEaseTypes)
        .Field("scaleTime", &PopUpGoScript::scaleTime)
        .Field("scaleList", &PopUpGoScript::scaleList)
        .Field("scaleEaseTypes", &PopUpGoScript::scaleEaseTypes)
        .Field("colorTime", &PopUpGoScript::colorTime)
        .Field("colorList", &PopUpGoScript::colorList)
        .Field("colorEaseTypes", &PopUpGoScript::colorEaseTypes)
        .Field("offset", &PopUpGoScript::offset)
        .Field("totalScale", &PopUpGoScript::totalScale);
  }

  engine::Handle<engine::Text> label;
  // The buff icon of buff notices.
  engine::Handle<engine::Image> icon;
  // A further picture of the template; nothing sets it.
  engine::Handle<engine::Image> state;
  // The damage kind beside the number (debuff labels).
  engine::Handle<engine::Text> damageType;
  // Move steps: seconds (a step of 0 ends the chain), upward offset, sideways offset range, ease.
  std::vector<float> moveTime;
  std::vector<float> height;
  std::vector<RangeDefine> dir;
  std::vector<engine::Ease> moveEaseTypes;
  // Scale steps: seconds, target scale (times totalScale), ease.
  std::vector<float> scaleTime;
  std::vector<engine::Vector3> scaleList;
  std::vector<engine::Ease> scaleEaseTypes;
  // Fade steps: seconds, alpha from min to max, ease.
  std::vector<float> colorTime;
  std::vector<RangeDefine> colorList;
  std::vector<engine::Ease> colorEaseTypes;
  // Added to the local position when the item pops up.
  engine::Vector2 offset{0, 0};
  // Factor on every scale target; each show operation sets it.
  float totalScale = 1;

  void SetLabelInfo(const std::string& text);
  // The number and its damage kind, the kind placed right of the number.
  void SetObjChange(const std::string& hurt, const std::string& hurtType);
  // The icon from the fight atlas and the label; `showup` has no effect.
  void SetBuffState(const std::string& buffstr, const std::string& buffstr1, bool showup);
  // Empties the texts, parks the item at (20000, 20000, 20000) and kills its tweens: those of its
  // transform and the fades of its own graphics, so that no chain acts on it once it serves another label.
  void Clear();
  // Adds the offset to the local position and starts the chains with the item's lists.
  void PopUp();

 protected:
  void OnDisable() override;
};

// The chains of a label item (see Algorithms of the fight canvas): a missing list entry means 0 (a move
// offset, a height, an alpha), (1, 1, 1) (a scale) or a linear ease.
class PopUpTextAndImg {
 public:
  PopUpTextAndImg() = delete;

  static void ShowHpText(engine::SceneObject* go, const std::vector<engine::Vector3>& scalePaths,
                         const std::vector<float>& mTimes, const std::vector<float>& sTimes,
                         const std::vector<float>& mHeight, const std::vector<RangeDefine>& mDir,
                         const std::vector<engine::Ease>& ease, const std::vector<engine::Ease>& sease,
                         const std::vector<float>& cTimes, const std::vector<RangeDefine>& mColor,
                         const std::vector<engine::Ease>& cEase, float totalScale);
  // Move step `index` (from 1); `dwon` has no effect.
  static void OnMoveEnd(engine::SceneObject* go, const std::vector<float>& mTimes,
                        const std::vector<float>& moveHeight, const std::vector<RangeDefine>& mDir,
                        const std::vector<engine::Ease>& mEase, int index, bool dwon);
  // Scale step `index` (from 1) of the record's object.
  static void OnScaleEnd(const ScaleEndObj& obj, const std::vector<engine::Vector3>& scalePaths,
                         const std::vector<float>& mTimes, const std::vector<engine::Ease>& sEase, int index,
                         float totalScale);
  // Fade step `index` (from 1) of the item's graphic; the fade chain never ends the item.
  static void OnAlphaEnd(engine::Graphic* item, const std::vector<float>& cTimes,
                         const std::vector<RangeDefine>& mColor, const std::vector<engine::Ease>& mEase,
                         int index);
  // The ending: a 0.3 s fade-out of the root's image or text, then OnAllEnd.
  static void OnAnimationEnd(engine::SceneObject* go);
  // Clears the item and returns it to the pop-up pool.
  static void OnAllEnd(engine::SceneObject* go);

  // The fade-out of the ending, in seconds.
  static constexpr float kEndFade = 0.3f;

 private:
  struct Move;
  struct Scale;
  struct Fade;
  static void MoveStep(const std::shared_ptr<const Move>& m, engine::SceneObject* go, int index);
  static void ScaleStep(const std::shared_ptr<const Scale>& s, const ScaleEndObj& obj, int index);
  static void FadeStep(const std::shared_ptr<const Fade>& f, engine::Graphic* item, int index);
};
