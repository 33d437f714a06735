/*
 * Keeps a unit's head bar and its pop-up canvas over the unit's head mount, and pools the bars.
 * Both components hold a ScreenFollowState and share the same helpers: a refresh finds the mount,
 * projects it through a cached camera and writes a local position. RefreshPosition also notices
 * that the unit's transform has gone, then clears and hides the component. Clear has to run before
 * a component serves another unit, because the mount and camera are cached until then. Pop-up
 * labels are spawned from the shared pop-up pool into one of four layers and handed back by Clear.
 */
#include "fight/head_info.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/render/screen.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "fight/fight_camera.h"
#include "fight/scene_entity.h"
#include "fight/skill_damage.h"
#include "resources/resource_manager.h"
#include "ui/panels/atlas_name.h"
#include "ui/panels/panel_manager.h"

using engine::Handle;
using engine::SceneObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

// ---- the pool ----

namespace {
std::unique_ptr<HeadInfoCachePool>& CacheSlot() {
  static std::unique_ptr<HeadInfoCachePool> slot = [] {
    // The initializer runs once, so one listener is added however often the pool is rebuilt. The
    // listener calls CacheSlot again only at reset time, when the static is already complete.
    engine::Engine::AddResetListener([] { CacheSlot().reset(); });
    return std::unique_ptr<HeadInfoCachePool>();
  }();
  return slot;
}
}  // namespace

// The pool is built on first use and again after a reset. The slot is filled before OnInit runs,
// so a nested call would get this same object rather than build a second one.
HeadInfoCachePool* HeadInfoCachePool::cache() {
  std::unique_ptr<HeadInfoCachePool>& slot = CacheSlot();
  if (!slot) {
    slot = std::make_unique<HeadInfoCachePool>();
    slot->OnInit();
  }
  return slot.get();
}

void HeadInfoCachePool::OnInit() {
  CacheControl::OnInit();
  headInfoPool = std::make_unique<Quillmore::PoolCache::CachePoolAsync>(
      "HeadInfo", SkillDamage::Instance()->HeadInfoPanel.Get(), kLimitCount, true,
      engine::SpawnType::OutOfScreen);
}

void HeadInfoCachePool::Destroy() {
  CacheControl::Destroy();
  // Resetting the pointer afterwards makes a second Destroy skip the pool.
  if (headInfoPool) headInfoPool->Destroy(false);
  headInfoPool.reset();
}

// ---- following the unit ----

namespace {

void TakeHalfScreen(ScreenFollowState& f) {
  f.halfScreen = Vector2(static_cast<float>(engine::Screen::Width() / 2),
                         static_cast<float>(engine::Screen::Height() / 2));
}

// A cached camera that has gone with its scene is taken afresh: the bars outlive scenes in their pool.
engine::Camera* CachedCamera(ScreenFollowState& f) {
  // isGetCam is set only when a main camera was found, so a scene without one is asked again at
  // the next call.
  if (!f.isGetCam || !f.MCamera) {
    f.MCamera = engine::Camera::Main();
    f.isGetCam = static_cast<bool>(f.MCamera);
  }
  return f.MCamera.Get();
}

// Storing null makes the next CachedCamera call look up the main camera, which is how Clear drops
// the old one.
void StoreCamera(ScreenFollowState& f, engine::Camera* camera) {
  f.MCamera = camera;
  f.isGetCam = camera != nullptr;
}

// The mount is looked up once and kept in the caller's handle. The cached mount wins even if
// `unit` differs, so the handle must be nulled when the unit changes; both Clear methods do that.
engine::Transform* FindHeadPoint(Handle<Transform>& headPoint, const SceneEntity* unit) {
  if (!headPoint && unit && unit->skillCom)
    headPoint = unit->skillCom->GetTransformNode(SkillComponent::HEADPOINT);
  return headPoint.Get();
}

// Steps 5 to 8 of the follow: the mount's screen point as whole canvas units from the screen centre.
void Place(const engine::Component& owner, ScreenFollowState& f, const Transform* head, Vector3 offsetPos) {
  // The offset is added in world space before projection, so its size on screen depends on the
  // camera.
  f.cameraOffset = head->Position() + offsetPos;
  engine::Camera* camera = CachedCamera(f);
  Transform* t = f.rectTran.Get();
  if (!camera || !t) return;
  const Vector3 screen = camera->WorldToScreenPoint(f.cameraOffset);
  f.screenPos = Vector2(screen.x, screen.y);
  if (!f.isGetTrans) {
    // The root canvas maps the screen: a canvas nested in a template covers only its own rectangle.
    engine::Canvas* canvas = engine::Canvas::Of(owner.GetSceneObject());
    if (canvas) canvas = canvas->RootCanvas();
    auto* rect = canvas ? dynamic_cast<engine::RectTransform*>(canvas->GetTransform()) : nullptr;
    if (!rect) {
      // Without a canvas rectangle the raw screen point is used. isGetTrans stays false, so the
      // next refresh searches for the canvas again.
      t->SetLocalPosition(Vector3(screen.x, screen.y, 0));
      return;
    }
    const engine::Rect r = rect->GetRect();
    // Canvas units per screen pixel, computed once and then reused: a canvas 960 wide on a screen
    // 1920 wide gives 0.5.
    f.screenResolution = Vector2(r.width / static_cast<float>(engine::Screen::Width()),
                                 r.height / static_cast<float>(engine::Screen::Height()));
    f.canvasRectTrans = rect;
    f.isGetTrans = true;
  }
  // With a half screen of (960, 540) and a scale of 0.5, the point (1203, 700) becomes (121.5, 80)
  // and is stored as (121, 80). Floor rounds down on the left side too, so -121.5 becomes -122.
  t->SetLocalPosition(Vector3(std::floor((screen.x - f.halfScreen.x) * f.screenResolution.x),
                              std::floor((screen.y - f.halfScreen.y) * f.screenResolution.y), 0));
}

void SetSprite(engine::Image* image, SceneObject* owner, const std::string& name, const char* atlas) {
  if (!image) return;
  image->sprite = Quillmore::Resources::ResourceManager::LoadSpriteFromAtlasBundle(
                      owner ? owner : image->GetSceneObject(), name, atlas)
                      .get();
}

}  // namespace

// ---- the head bar ----

void HeadInfo::OnCreate() {
  follow.rectTran = GetTransform();
}

void HeadInfo::OnStart() {
  // The half size has to be taken before the first refresh, which subtracts it.
  TakeHalfScreen(follow);
  RefreshPosition();
}

engine::Camera* HeadInfo::m_Cam() {
  return CachedCamera(follow);
}

void HeadInfo::m_Cam(engine::Camera* camera) {
  StoreCamera(follow, camera);
}

// A bar without a unit is left untouched. One whose unit is set but whose transform has gone is
// cleared and hidden, and since Clear nulls `self`, later refreshes stop at the first test.
void HeadInfo::RefreshPosition() {
  if (!self) return;
  if (!selfTrans) {
    Clear();
    GetSceneObject()->SetActive(false);
    return;
  }
  if (const Transform* head = FindHeadPoint(HeadPoint, self.Get())) Place(*this, follow, head, offsetPos);
}

// Moves the health slider at once and lets the red slider trail behind it after a loss. A bar
// whose unit has gone returns itself to the pool instead.
void HeadInfo::UpdateHp(float hp, bool bhp) {
  if (!self) {
    if (Quillmore::PoolCache::CachePoolAsync* pool = HeadInfoCachePool::cache()->HeadInfoPool())
      pool->Despawn(GetTransform());
    return;
  }
  engine::Slider* hpBar = hpSlider.Get();
  if (!hpBar) return;
  hpstart = bhp;
  // The old value must be read before the slider is overwritten, because the size of the drop
  // decides whether a trail runs and for how long.
  const float old = hpBar->Value();
  fValue = hp;
  hpBar->SetValue(fValue);
  engine::Slider* red = redSlider.Get();
  if (!red) return;
  // A gain, an unchanged value or bhp being false moves the red slider straight to the new value.
  if (!hpstart || old - fValue <= 0) {
    // A trail still running would pull the red slider back down after it showed the new value.
    engine::Tweens::Kill(red);
    red->SetValue(fValue);
    return;
  }
  // The duration grows with the drop and is held within the interval. With a speed of 2 and limits
  // of 0.2 and 1, a drop of 0.3 takes 0.6, one of 0.05 is raised to 0.2 and one of 0.9 is cut to
  // 1.
  float duration = std::min((old - fValue) * speed, interval.max);
  duration = std::max(duration, interval.min);
  // The trail never runs upward: a red slider already below the new value stays where it is.
  const float target = fValue > red->Value() ? red->Value() : fValue;
  engine::Tweens::Kill(red);
  Handle<engine::Slider> redHandle(red);
  // The trail starts from where the red slider stands, so a second hit continues the first one. If
  // red has reached 0.9 when health drops from 0.7 to 0.5, it runs from 0.9 to 0.5. The slider is
  // also the tween's key, which Kill uses, and the callbacks hold handles because the slider may
  // go before the tween ends.
  engine::Tweens::Value(red, red->Value(), target, duration,
                        [redHandle](float v) {
                          if (redHandle) redHandle->SetValue(v);
                        })
      .SetDelay(delay)
      .SetEase(engine::Ease::Linear)
      .OnComplete([redHandle, hpHandle = hpSlider] {
        // Ends on the health slider's value at that moment rather than on the target computed at
        // the start.
        if (redHandle && hpHandle) redHandle->SetValue(hpHandle->Value());
      });
}

void HeadInfo::InitHead() {
  const SceneEntity* unit = self.Get();
  if (!unit || !unit->charData) return;
  const EntityData& data = *unit->charData;
  SceneObject* owner = imgBlood ? imgBlood->GetSceneObject() : nullptr;
  SetSprite(imgBlood.Get(), owner,
            data.camp == 1 ? "ui_zhandou_wofangxuetiao02" : "ui_zhandou_wofangxuetiao04", AtlasName::Fight);
  SetPartnerGrade(data.grade);
  // A unit without partnerCamp keeps whatever camp images the bar already shows; the blood bar and
  // grade are set before this point.
  if (data.GetValueByKey("partnerCamp").IsNil()) return;
  // A partnerCamp of 3 selects "pic_tongyong_yuansu_xiao_03".
  SetSprite(imgCamp.Get(), owner,
            fmt::format("pic_tongyong_yuansu_xiao_0{0}", data.GetStringValue("partnerCamp")),
            AtlasName::Common);
  SetSprite(imgCampBg.Get(), owner, fmt::format("ui_zhandou_yuansu0{0}", 1), AtlasName::Fight);
}

void HeadInfo::SetPartnerGrade(int grade) {
  if (labGrade) labGrade->text = std::to_string(grade);
}

// Type 2 hides the bar, and any other value shows it, even if a refresh had hidden it.
void HeadInfo::SetHeadType(int type) {
  _headType = type;
  GetSceneObject()->SetActive(type != 2);
}

void HeadInfo::Clear() {
  // At most the first four buff entries are hidden, and empty ones are skipped.
  for (std::size_t i = 0; i < buffList.size() && i < 4; ++i)
    if (buffList[i]) buffList[i]->GetSceneObject()->SetActive(false);
  HeadPoint = nullptr;
  self = nullptr;
  selfTrans = nullptr;
  m_Cam(nullptr);
}

// ---- the pop-up canvas ----

void FightPopInfo::OnCreate() {
  follow.rectTran = GetTransform();
  TakeCameraCtrl();
}

void FightPopInfo::TakeCameraCtrl() {
  const FightCamera* camera = FightCamera::Get();
  cameraCtrl = camera ? camera->CameraCtrl() : nullptr;
  // The cast gives null when there is no controller or it is of another kind, and CameraShakes
  // then reports no shaking.
  shakeCtrl = dynamic_cast<const FightCameraCtrl*>(cameraCtrl.Get());
}

void FightPopInfo::OnStart() {
  TakeHalfScreen(follow);
  RefreshPosition();
}

engine::Camera* FightPopInfo::m_Cam() {
  return CachedCamera(follow);
}

void FightPopInfo::m_Cam(engine::Camera* camera) {
  StoreCamera(follow, camera);
}

bool FightPopInfo::CameraShakes() {
  // The controller lives on a battle scene's camera while the canvas lives in its pool for the run: once
  // that scene is gone, the next battle's controller is asked for.
  if (!cameraCtrl) TakeCameraCtrl();
  // The handle is tested before shakeCtrl, which points to the same controller, so shakeCtrl is
  // not used once that object has gone.
  return cameraCtrl && shakeCtrl && shakeCtrl->GetIsShakeCamera();
}

// Unlike the head bar, this tests only the transform, so a canvas that was never given a unit also
// clears and hides itself.
void FightPopInfo::RefreshPosition() {
  if (!selfTrans) {
    Clear();
    GetSceneObject()->SetActive(false);
    return;
  }
  // While the camera shakes the canvas holds its last position, since the projected point would
  // move with every shake.
  if (CameraShakes()) return;
  if (const Transform* head = FindHeadPoint(HeadPoint, self.Get())) Place(*this, follow, head, offsetPos);
}

// Returns null whenever an item cannot be supplied, so each caller tests the result. Position and
// content are left to the caller, which must set them before PopUp.
PopUpGoScript* FightPopInfo::Spawn(int fontIndex, Transform* layer, float factor) {
  if (fontIndex < 0) return nullptr;
  if (fontIndex >= SkillDamage::kFontCount) {
    engine::Log::Error("pop-up font index {} has no label template", fontIndex);
    return nullptr;
  }
  Quillmore::PoolCache::CachePoolAsync* pool = SkillDamage::PopupCache::cache()->PopupPool();
  if (!pool || !layer) return nullptr;
  SceneObject* prefab = Quillmore::Resources::ResourceManager::LoadCachePrefabBundle(
      pool, SkillDamage::FontStringToPrefab[fontIndex]);
  if (!prefab) return nullptr;
  Transform* item = pool->Spawn(prefab, nullptr);
  if (!item) return nullptr;
  SceneObject* go = item->GetSceneObject();
  if (const int ui = Brimwick::PanelManager::LayerOf("UI"); ui >= 0) go->SetLayer(ui);
  item->SetParent(layer, true);
  item->SetLocalScale(Vector3(factor, factor, factor));
  return go->GetComponent<PopUpGoScript>();
}

void FightPopInfo::ShowFightPopUpText(const std::string& text, int fontIndex, int order, float factor,
                                      const std::string& status) {
  PopUpGoScript* item = Spawn(fontIndex, hpPopCvTrans.Get(), factor);
  if (!item) return;
  // Labels are spaced by multiples of HP_OFFSET: order 0 sits at the layer's origin and order 2
  // two offsets away.
  item->GetTransform()->SetLocalPosition(HP_OFFSET * static_cast<float>(order));
  // Font 2 takes both the text and the status; for other fonts the status is ignored.
  if (fontIndex == 2)
    item->SetObjChange(text, status);
  else if (!SkillDamage::ShowsOwnContent(fontIndex))
    item->SetLabelInfo(text);
  item->PopUp();
}

void FightPopInfo::ShowFightPopUpBuffText(const std::string& icon, const std::string& txtstr, int fontIndex,
                                          bool showUp, float factor) {
  PopUpGoScript* item = Spawn(fontIndex, buffPopCvTrans.Get(), factor);
  if (!item) return;
  item->GetTransform()->SetLocalPosition(Vector3::Zero);
  item->SetBuffState(icon, txtstr, showUp);
  item->PopUp();
}

void FightPopInfo::ShowFightPopUpSkillName(const std::string& txtstr, float factor) {
  PopUpGoScript* item = Spawn(kSkillNameFont, skillPopCvTrans.Get(), factor);
  if (!item) return;
  item->GetTransform()->SetLocalPosition(Vector3::Zero);
  item->SetLabelInfo(txtstr);
  item->PopUp();
}

void FightPopInfo::ShowFightPopUpRuneName(const std::string& txtstr, float factor) {
  PopUpGoScript* item = Spawn(kRuneNameFont, runePopCvTrans.Get(), factor);
  if (!item) return;
  item->GetTransform()->SetLocalPosition(Vector3::Zero);
  item->SetLabelInfo(txtstr);
  item->PopUp();
}

void FightPopInfo::ClearChilds(Transform* parent) {
  if (!parent) return;
  // Returned items leave the layer at once; anything the pool did not make is destroyed, so the loop goes
  // over a copy rather than waiting for the layer to empty.
  const std::vector<Transform*> children = parent->Children();
  // OnAllEnd takes items out of the layer, which would disturb a loop over the live child list.
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    PopUpTextAndImg::OnAllEnd((*it)->GetSceneObject());
}

// Drops the unit first, then returns the labels of all four layers, so a reused canvas starts with
// no label from its previous unit.
void FightPopInfo::Clear() {
  HeadPoint = nullptr;
  self = nullptr;
  selfTrans = nullptr;
  for (const Handle<Transform>* layer : {&hpPopCvTrans, &buffPopCvTrans, &skillPopCvTrans, &runePopCvTrans})
    ClearChilds(layer->Get());
  m_Cam(nullptr);
}
