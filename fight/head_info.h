#pragma once
// The two screen-space companions of a fight unit on the fight canvas: its head bar (HeadInfo: the HP
// slider with a red slider trailing behind drops, grade, camp pictures, buff icons) and its pop-up canvas
// (FightPopInfo: four layers for its numbers, buff notices, skill names and rune names). Both are items of
// one pool, "HeadInfo" (HeadInfoCachePool); the unit spawns them, binds itself and sets the head height
// offset. After every frame's updates each moves to the screen point of the unit's "HeadPoint" mount, in
// whole canvas units from the screen centre. FightPosScript only holds battle anchors from scene data.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "fight/pop_up.h"
#include "resources/pool_cache/cache_control.h"
#include "resources/pool_cache/cache_pool_async.h"

class FightCameraCtrl;
class SceneEntity;

// The pool of head bars and pop-up canvases alike, under the fight canvas's head-info panel.
class HeadInfoCachePool : public Quillmore::PoolCache::CacheControl {
  ZR5_TYPE(HeadInfoCachePool, Quillmore::PoolCache::CacheControl, "HeadInfoCachePool")

 public:
  static inline constexpr int kLimitCount = 100;

  // Made and initialised on first use; an engine reset drops it.
  static HeadInfoCachePool* cache();
  // Registers with the cache manager and makes the pool "HeadInfo" (limit count 100, kept across scene
  // loads, parking out of screen) under the head-info panel.
  void OnInit() override;
  // Unregisters and destroys the pool, leaving its object.
  void Destroy() override;
  Quillmore::PoolCache::CachePoolAsync* HeadInfoPool() const { return headInfoPool.get(); }

 private:
  std::unique_ptr<Quillmore::PoolCache::CachePoolAsync> headInfoPool;
};

// State both companions keep to follow their unit on screen.
struct ScreenFollowState {
  engine::Handle<engine::Transform> rectTran;
  // Half the screen in whole pixels, taken when the component starts.
  engine::Vector2 halfScreen;
  // Canvas units per screen pixel.
  engine::Vector2 screenResolution{1, 1};
  // The canvas above, found once.
  engine::Handle<engine::RectTransform> canvasRectTrans;
  bool isGetTrans = false;
  engine::Handle<engine::Camera> MCamera;
  bool isGetCam = false;
  engine::Vector3 cameraOffset;
  engine::Vector2 screenPos;
};

class HeadInfo : public engine::Component {
  ZR5_TYPE(HeadInfo, engine::Component, "HeadInfo")

 public:
  static void Describe(engine::TypeBuilder<HeadInfo>& t) {
    t.Field("imgBlood", &HeadInfo::imgBlood)
        .Field("hpSlider", &HeadInfo::hpSlider)
        .Field("redSlider", &HeadInfo::redSlider)
        .Field("goCover", &HeadInfo::goCover)
        .Field("imgCamp", &HeadInfo::imgCamp)
        .Field("imgCampBg", &HeadInfo::imgCampBg)
        .Field("labGrade", &HeadInfo::labGrade)
        .Field("labHp", &HeadInfo::labHp)
        .Field("buffList", &HeadInfo::buffList)
        .Field("buffBoutList", &HeadInfo::buffBoutList)
        .Field("interval", &HeadInfo::interval)
        .Field("offsetPos", &HeadInfo::offsetPos)
        .Field("speed", &HeadInfo::speed)
        .Field("delay", &HeadInfo::delay);
  }

  static constexpr const char* kTemplate = "Prefab/Gui/fight/HeadInfo";

  engine::Handle<SceneEntity> self;
  engine::Handle<engine::Transform> selfTrans;
  engine::Handle<engine::Image> imgBlood;
  engine::Handle<engine::Slider> hpSlider;
  // Trails the HP slider down after a drop.
  engine::Handle<engine::Slider> redSlider;
  engine::Handle<engine::Transform> goCover;
  engine::Handle<engine::Image> imgCamp;
  engine::Handle<engine::Image> imgCampBg;
  engine::Handle<engine::Text> labGrade;
  engine::Handle<engine::Text> labHp;
  // The first four are the buff icons.
  std::vector<engine::Handle<engine::Image>> buffList;
  std::vector<engine::Handle<engine::Text>> buffBoutList;
  // The red slider's shortest and longest catch-up, in seconds.
  RangeDefine interval;
  // Added to the mount's position.
  engine::Vector3 offsetPos;
  engine::Handle<engine::Transform> HeadPoint;

  bool hpstart = false;
  float fValue = 0;
  // Red slider seconds per unit of HP drop, and its wait before moving.
  float speed = 10;
  float delay = 0.2f;
  int _headType = 0;
  ScreenFollowState follow;

  // The HP slider shows `hp` at once (its range decides the scale); with `bhp` a drop lets the red slider
  // trail after `delay`. Without a unit the bar goes back to its pool.
  void UpdateHp(float hp, bool bhp = true);
  // HP bar picture by camp, the grade, and the camp pictures when the record has "partnerCamp".
  void InitHead();
  void SetPartnerGrade(int grade);
  // Type 2 hides the bar; any other shows it.
  void SetHeadType(int type);
  // Hides the four buff icons and forgets the unit, its mount and the camera.
  void Clear();
  void RefreshPosition();

  // The cached camera, the main camera taken on first use (and again once a cached one is gone).
  engine::Camera* m_Cam();
  // Stores the camera; cached unless none.
  void m_Cam(engine::Camera* camera);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnLateUpdate() override { RefreshPosition(); }
};

class FightPopInfo : public engine::Component {
  ZR5_TYPE(FightPopInfo, engine::Component, "FightPopInfo")

 public:
  static void Describe(engine::TypeBuilder<FightPopInfo>& t) {
    t.Field("hpPopCvTrans", &FightPopInfo::hpPopCvTrans)
        .Field("buffPopCvTrans", &FightPopInfo::buffPopCvTrans)
        .Field("skillPopCvTrans", &FightPopInfo::skillPopCvTrans)
        .Field("runePopCvTrans", &FightPopInfo::runePopCvTrans)
        .Field("offsetPos", &FightPopInfo::offsetPos);
  }

  static constexpr const char* kTemplate = "Prefab/Gui/fight/FightPopInfo";
  // The step between successive numbers.
  static inline const engine::Vector3 HP_OFFSET{50, -50, 0};
  // Kept for the templates' sake; no operation applies it.
  static inline const engine::Vector3 HP_OFFSET_X{150, 0, 0};
  static constexpr int kSkillNameFont = 9;
  static constexpr int kRuneNameFont = 11;

  engine::Handle<SceneEntity> self;
  engine::Handle<engine::Transform> selfTrans;
  // The four layers.
  engine::Handle<engine::Transform> hpPopCvTrans;
  engine::Handle<engine::Transform> buffPopCvTrans;
  engine::Handle<engine::Transform> skillPopCvTrans;
  engine::Handle<engine::Transform> runePopCvTrans;
  engine::Vector3 offsetPos;
  engine::Handle<engine::Transform> HeadPoint;
  ScreenFollowState follow;
  // The battle camera's controller (a FightCameraCtrl), taken from the camera when the component wakes.
  engine::Handle<engine::Component> cameraCtrl;
  // The same controller as its interface, cast once when it is taken; read only while cameraCtrl lives.
  const FightCameraCtrl* shakeCtrl = nullptr;

  // A number on the HP layer at HP_OFFSET x order; font 2 shows `status` as its damage kind.
  void ShowFightPopUpText(const std::string& text, int fontIndex, int order, float factor,
                          const std::string& status = "");
  void ShowFightPopUpBuffText(const std::string& icon, const std::string& txtstr, int fontIndex, bool showUp,
                              float factor);
  void ShowFightPopUpSkillName(const std::string& txtstr, float factor);
  void ShowFightPopUpRuneName(const std::string& txtstr, float factor);
  // Forgets the unit and its mount, returns every item of the four layers to the pop-up pool and forgets
  // the camera.
  void Clear();
  // Stands still while the battle camera shakes.
  void RefreshPosition();

  engine::Camera* m_Cam();
  void m_Cam(engine::Camera* camera);

  // Returns every child of `parent` to the pop-up pool, cleared.
  static void ClearChilds(engine::Transform* parent);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnLateUpdate() override { RefreshPosition(); }

 private:
  // Spawns the label of `fontIndex` under `layer`, scaled by `factor`; none when it shows nothing.
  PopUpGoScript* Spawn(int fontIndex, engine::Transform* layer, float factor);
  bool CameraShakes();
  void TakeCameraCtrl();
};

// Battle anchors from scene data; nothing reads them.
class FightPosScript : public engine::Component {
  ZR5_TYPE(FightPosScript, engine::Component, "FightPosScript")

 public:
  static void Describe(engine::TypeBuilder<FightPosScript>& t) {
    t.Field("leftPosTransList", &FightPosScript::leftPosTransList)
        .Field("rightPosTransList", &FightPosScript::rightPosTransList)
        .Field("leftCampEffectPos", &FightPosScript::leftCampEffectPos)
        .Field("rightCampEffectPos", &FightPosScript::rightCampEffectPos)
        .Field("leftCamCastPos", &FightPosScript::leftCamCastPos)
        .Field("rightCampCastPos", &FightPosScript::rightCampCastPos)
        .Field("worldPosTrans", &FightPosScript::worldPosTrans)
        .Field("bossPosTrans", &FightPosScript::bossPosTrans);
  }

  std::vector<engine::Handle<engine::Transform>> leftPosTransList;
  std::vector<engine::Handle<engine::Transform>> rightPosTransList;
  engine::Handle<engine::Transform> leftCampEffectPos;
  engine::Handle<engine::Transform> rightCampEffectPos;
  engine::Handle<engine::Transform> leftCamCastPos;
  engine::Handle<engine::Transform> rightCampCastPos;
  engine::Handle<engine::Transform> worldPosTrans;
  engine::Handle<engine::Transform> bossPosTrans;
};
