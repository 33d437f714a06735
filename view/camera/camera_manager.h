#pragma once
// CameraManager: the one object that knows the battle camera's parts, a component singleton. It binds the
// scene's main camera with its controller, battle anchors (SceneComponent) and virtual-camera brain, plays
// the battle-start and victory timelines, switches on the skill camera of a kind (VistrelMoveType) with
// its targets, shakes the current skill camera, brings the camera back to its idle pose, resets it all
// when a fight is left, and answers the drag logic's questions about the pointer and the user interface.
// The fight reaches it through FightCamera (fight/fight_camera.h). Main thread only.
//
// What the battle scene provides: on the main camera a CameraController, a SceneComponent and a
// virtual-camera brain; the SceneComponent's battleStartTimeLine and victoryTimeLine carry a timeline
// director each; usualSkillAttackTimeLine holds the skill cameras: its directors in hierarchy order
// (itself first, then its descendants depth first, inactive ones included) form the director list, whose
// index k is the kind of value k; below it "chushijingtou" (the opening shot) and "buff/CMDolly" (the buff
// kind's camera, with a camera-offset extension); below each director's object "TargetGroup" (slot 0 the
// attacker, then the targets) and "CMGroup" (the camera that shakes take). The outputs whose stream names
// contain "Vistrel Track" drive the virtual cameras. A unit is aimed at through its mount point "Bip001".

#include <functional>
#include <string_view>
#include <vector>

#include "engine/anim/timeline.h"
#include "engine/anim/virtual_camera.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/routine/routine.h"
#include "engine/ui/event_data.h"
#include "fight/fight_camera.h"
#include "fight/scene_component.h"
#include "foundation/services/singleton.h"
#include "view/camera/camera_controller.h"

class SceneEntity;

// The kinds of skill camera; the value is also the index of the kind's director in the director list.
enum class VistrelMoveType : int {
  MoveSingleSkill = 0,
  StaySingleSkill = 1,
  SpecialSkill = 2,
  AllSkill = 3,
  BuffSkill = 4,
  None = 5
};

class CameraManager : public Quillmore::Singleton<CameraManager>, public FightCamera {
  ZR5_TYPE(CameraManager, Quillmore::Singleton<CameraManager>, "CameraManager")

 public:
  static constexpr std::string_view kVistrelTrack = "Vistrel Track";

  static CameraManager* GetInstance() { return Instance(); }

  engine::Handle<engine::Camera> mainCamera;
  engine::Handle<engine::VirtualCameraBrain> vistrelBrain;
  // Held for the scripts; the system itself never uses it.
  engine::Handle<engine::SceneObject> cameraCenter;
  engine::Handle<CameraController> cameraCtrl;
  engine::Handle<SceneComponent> sceneComponent;
  VistrelMoveType curCameraType = VistrelMoveType::MoveSingleSkill;

  // Binds the main camera's parts at the end of this frame, mutes the skill cameras' outputs and then
  // calls afterInit (when given).
  void Init(std::function<void()> afterInit);
  // Calls the action (when given) at the end of this frame.
  void afterLoading(std::function<void()> afterLoading);
  void ShowHideBaseLights(bool show);
  // Plays the battle-start timeline from 0 with the brain on and drag locked; `action` (the last one
  // given) is called when it stops.
  void PlayBattleStartTimeLine(std::function<void()> action);
  void OnStopBattleStart(engine::TimelineDirector* director);
  // Plays the victory timeline from 0 with the brain on and drag locked; nothing hears its end, and the
  // action is neither kept nor called.
  void PlayVictoryTimeLine(std::function<void()> action);
  // Starts the skill camera of `cameraType` for the attacker and its targets; a kind without its target
  // group or (single-target kinds) without a target becomes None and plays nothing.
  void ChangeCameraState(VistrelMoveType cameraType, SceneEntity* attackHero);
  // Shakes the current skill camera (the controller calls `action` when the shake ends); with None only
  // calls `action`.
  void StartCameraShake(float time, float amplitude, float frequency, std::function<void()> action);
  // Ends the skill camera where it left the camera and clears FightManager::isPlaying.
  void BackToIdleCameraSate() override;
  // The skill system's return timeline stopped: ends the skill camera back at the previous pose.
  void OnStoppedBackTimeLine(engine::TimelineDirector* director);
  // Hooks OnStoppedBackTimeLine to the director's stopped event (what the skill system's return timeline
  // does); it removes itself when it runs.
  void ListenBackTimeLine(engine::TimelineDirector* director);
  // Leaving or resetting a fight: brain off, the battle-start end action dropped uncalled, the anchors'
  // timelines off, the shake stopped (its end action called) and the camera at its start pose.
  void Clear() override;

  void RecordCurCameraData() override;
  SceneComponent* BattleScene() const override { return sceneComponent.Get(); }
  engine::Component* CameraCtrl() const override { return cameraCtrl.Get(); }

  // Whether the pointer (the first touch, else the mouse) is over a UI element of the current event
  // system.
  static bool IsPointerOverUI();
  // The object that would handle events for the topmost UI element under the pointer (or that element
  // when nothing above it handles events); none when nothing is hit.
  static engine::SceneObject* GetClickUI();
  // The first result whose object is not none, else an empty result.
  static engine::RaycastResult FindFirstRaycast(const std::vector<engine::RaycastResult>& candidates);

  // The director list as bound at Init.
  const std::vector<engine::Handle<engine::TimelineDirector>>& Directors() const { return directors_; }
  // The director of a kind's index, or none.
  engine::TimelineDirector* DirectorAt(int index) const;
  // The object at `path` below a director's object, or below the usual-skill timeline object; none.
  engine::Transform* FindUnder(engine::TimelineDirector* director, std::string_view path) const;
  engine::Transform* SkillRootFind(std::string_view path) const;
  // Mutes or unmutes the output of the first "Vistrel Track" binding of the director at `index`.
  void SetFirstVistrelMuted(int index, bool muted);
  void SetBrainEnabled(bool enabled);
  void SetDragLock(bool locked);

 protected:
  void Init() override {}
  void OnDestroy() override;

 private:
  engine::Routine Binding(std::function<void()> afterInit);
  engine::Routine AfterFrame(std::function<void()> action);
  // Binds every "Vistrel Track" output of the director's asset to the brain; with muteThem mutes them.
  void BindVistrelTracks(engine::TimelineDirector& director, bool muteThem);
  static engine::Transform* AimOf(SceneEntity* unit);
  // Ends a return to idle: drag unlocked, the attack's flag cleared.
  void FinishIdle();

  std::function<void()> _fightStartEndAction;
  std::vector<engine::Handle<engine::TimelineDirector>> directors_;
  engine::Handle<engine::TimelineDirector> battleStartDirector_;
  engine::Event<engine::TimelineDirector*>::Token battleStartToken_ = 0;
  // The return directors this manager listens to, with their tokens.
  std::vector<
      std::pair<engine::Handle<engine::TimelineDirector>, engine::Event<engine::TimelineDirector*>::Token>>
      backTokens_;
};
