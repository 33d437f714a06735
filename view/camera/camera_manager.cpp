/*
 * Moves the battle camera between a free pose kept by the controller and timelines that steer it
 * through the virtual-camera brain. Init has to finish first, at the end of its frame, because it
 * fills the handles and the director list that the later calls read. A skill shot then goes
 * through ChangeCameraState, perhaps StartCameraShake, and ends in BackToIdleCameraSate or
 * OnStoppedBackTimeLine. The kind in curCameraType links these steps: the shake and the mute in
 * BackToIdleCameraSate find their director by it.
 */
#include "view/camera/camera_manager.h"

#include <utility>

#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/event_system.h"
#include "fight/fight_manager.h"
#include "fight/role_manager.h"
#include "fight/scene_entity.h"
#include "skill/skill_component.h"

namespace {

// Matches by substring, so a stream named "Vistrel Track (1)" counts as well.
bool IsVistrel(const engine::OutputBinding& binding) {
  return binding.streamName.find(CameraManager::kVistrelTrack) != std::string::npos;
}

}  // namespace

void CameraManager::Init(std::function<void()> afterInit) {
  StartRoutine(Binding(std::move(afterInit)));
}

// The callback is taken by value so that it lives in the coroutine's frame; a reference would
// dangle once Init returns while this waits for the end of the frame.
engine::Routine CameraManager::Binding(std::function<void()> afterInit) {
  co_await engine::EndOfFrame{};
  engine::Camera* cam = engine::Camera::Main();
  mainCamera = cam;
  // Without a main camera the handles below all become empty, which also drops those of a previous
  // scene.
  engine::SceneObject* camObject = cam ? cam->GetSceneObject() : nullptr;
  cameraCtrl = camObject ? camObject->GetComponent<CameraController>() : nullptr;
  sceneComponent = camObject ? camObject->GetComponent<SceneComponent>() : nullptr;
  vistrelBrain = camObject ? camObject->GetComponent<engine::VirtualCameraBrain>() : nullptr;
  SceneComponent* scene = sceneComponent.Get();
  if (!scene) {
    engine::Log::Error("CameraManager.Init: the main camera carries no battle scene anchors");
  } else {
    // A repeated Init first unhooks the previous director; left hooked, one stop could run
    // OnStopBattleStart twice.
    if (battleStartDirector_) battleStartDirector_->stopped.Remove(battleStartToken_);
    engine::SceneObject* start = scene->battleStartTimeLine.Get();
    battleStartDirector_ = start ? start->GetComponent<engine::TimelineDirector>() : nullptr;
    if (engine::TimelineDirector* director = battleStartDirector_.Get()) {
      // The listener holds a handle instead of a bare this, so a stop that comes after the manager
      // is gone does nothing.
      engine::Handle<CameraManager> self(this);
      battleStartToken_ = director->stopped.Add([self](engine::TimelineDirector* d) {
        if (CameraManager* m = self.Get()) m->OnStopBattleStart(d);
      });
      // The opening's tracks keep their mute state, while the skill tracks below start muted until
      // ChangeCameraState opens the one it needs.
      BindVistrelTracks(*director, false);
    }
    if (engine::Transform* opening = SkillRootFind("chushijingtou"))
      if (auto* vcam = opening->GetSceneObject()->GetComponent<engine::VirtualCamera>())
        vcam->Follow = scene->worldCenter;
    // Rebuilt from empty because a director's position is its kind's value; with entries left
    // over, BuffSkill would no longer find its director at index 4.
    directors_.clear();
    if (engine::SceneObject* skills = scene->usualSkillAttackTimeLine.Get())
      for (engine::TimelineDirector* d : skills->GetComponentsInChildren<engine::TimelineDirector>(true)) {
        // Hold keeps the timeline on its last frame, so the shot's final pose stands until a
        // return method ends it.
        d->extrapolationMode = engine::DirectorWrapMode::Hold;
        BindVistrelTracks(*d, true);
        directors_.emplace_back(d);
      }
  }
  // Runs even when the scene anchors are missing, so a caller waiting for it can go on.
  if (afterInit) afterInit();
}

// Needs vistrelBrain to be set already, which is why Binding fetches the brain before it touches a
// director.
void CameraManager::BindVistrelTracks(engine::TimelineDirector& director, bool muteThem) {
  engine::TimelineAsset* asset = director.playableAsset.Get();
  if (!asset) return;
  int index = 0;
  for (const engine::OutputBinding& binding : asset->outputs()) {
    if (IsVistrel(binding)) {
      director.SetGenericBinding(binding.sourceObject.Get(), vistrelBrain.Get());
      if (muteThem)
        if (engine::TrackAsset* track = asset->GetOutputTrack(index)) track->muted = true;
    }
    // Counts every output, matching or not, because GetOutputTrack takes the position among all of
    // them. With outputs animation, Vistrel Track, audio, the track to mute is number 1, not 0.
    ++index;
  }
}

void CameraManager::afterLoading(std::function<void()> afterLoading) {
  StartRoutine(AfterFrame(std::move(afterLoading)));
}

engine::Routine CameraManager::AfterFrame(std::function<void()> action) {
  co_await engine::EndOfFrame{};
  if (action) action();
}

void CameraManager::ShowHideBaseLights(bool show) {
  if (SceneComponent* scene = sceneComponent.Get()) scene->ShowHideBaseLights(show);
}

void CameraManager::SetBrainEnabled(bool enabled) {
  if (engine::VirtualCameraBrain* brain = vistrelBrain.Get()) brain->SetEnabled(enabled);
}

void CameraManager::SetDragLock(bool locked) {
  if (CameraController* ctrl = cameraCtrl.Get()) ctrl->SetCameraDragLock(locked);
}

void CameraManager::PlayBattleStartTimeLine(std::function<void()> action) {
  _fightStartEndAction = std::move(action);
  SetBrainEnabled(true);
  SetDragLock(true);
  SceneComponent* scene = sceneComponent.Get();
  engine::SceneObject* start = scene ? scene->battleStartTimeLine.Get() : nullptr;
  if (!start) return;
  // OnStopBattleStart leaves this object inactive, so a replay has to activate it before the
  // director can play.
  start->SetActive(true);
  if (engine::TimelineDirector* director = start->GetComponent<engine::TimelineDirector>()) {
    director->Pause();
    director->time = 0;
    director->Play();
  }
}

void CameraManager::OnStopBattleStart(engine::TimelineDirector* /*director*/) {
  // The brain goes off before the pose is recorded and drag is unlocked last, so neither the brain
  // nor the player moves the camera while the controller records it.
  SetBrainEnabled(false);
  if (CameraController* ctrl = cameraCtrl.Get()) ctrl->RecordSceneCamera();
  SetDragLock(false);
  if (SceneComponent* scene = sceneComponent.Get())
    if (scene->battleStartTimeLine) scene->battleStartTimeLine->SetActive(false);
  // Taken out before the call: the action may start the next battle-start timeline.
  std::function<void()> action = std::move(_fightStartEndAction);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly; otherwise a
  // later stop might call the old action again.
  _fightStartEndAction = nullptr;
  if (action) action();
}

void CameraManager::PlayVictoryTimeLine(std::function<void()> /*action*/) {
  SetDragLock(true);
  // Nothing hooked here turns the brain off again; that is left to a later call such as Clear.
  SetBrainEnabled(true);
  SceneComponent* scene = sceneComponent.Get();
  engine::SceneObject* victory = scene ? scene->victoryTimeLine.Get() : nullptr;
  if (!victory) return;
  victory->SetActive(true);
  if (engine::TimelineDirector* director = victory->GetComponent<engine::TimelineDirector>()) {
    director->Pause();
    director->time = 0;
    director->Play();
  }
}

engine::TimelineDirector* CameraManager::DirectorAt(int index) const {
  // Covers the empty list before Init as well as None, whose value 5 lies past the end of a list
  // of five directors. An entry whose director has been destroyed also gives null.
  if (index < 0 || index >= static_cast<int>(directors_.size())) return nullptr;
  return directors_[static_cast<std::size_t>(index)].Get();
}

engine::Transform* CameraManager::FindUnder(engine::TimelineDirector* director, std::string_view path) const {
  return director ? director->GetTransform()->Find(path) : nullptr;
}

engine::Transform* CameraManager::SkillRootFind(std::string_view path) const {
  const SceneComponent* scene = sceneComponent.Get();
  engine::SceneObject* root = scene ? scene->usualSkillAttackTimeLine.Get() : nullptr;
  return root ? root->GetTransform()->Find(path) : nullptr;
}

// A null unit or one without a skill component gives null, which leaves the target slot it is
// written to empty.
engine::Transform* CameraManager::AimOf(SceneEntity* unit) {
  return unit && unit->skillCom ? unit->skillCom->GetTransformNode(SkillComponent::CAMERAPOINT) : nullptr;
}

void CameraManager::SetFirstVistrelMuted(int index, bool muted) {
  engine::TimelineDirector* director = DirectorAt(index);
  engine::TimelineAsset* asset = director ? director->playableAsset.Get() : nullptr;
  if (!asset) return;
  int i = 0;
  for (const engine::OutputBinding& binding : asset->outputs()) {
    if (IsVistrel(binding)) {
      if (engine::TrackAsset* track = asset->GetOutputTrack(i)) track->muted = muted;
      // Stops at the first match, so further Vistrel tracks of the same director stay as they
      // were.
      return;
    }
    ++i;
  }
}

void CameraManager::ChangeCameraState(VistrelMoveType cameraType, SceneEntity* attackHero) {
  // Taken before the brain is switched on, so the recorded pose is the one from before the shot;
  // OnStoppedBackTimeLine returns to it.
  if (CameraController* ctrl = cameraCtrl.Get()) ctrl->RecordCurCameraData();
  const int index = static_cast<int>(cameraType);
  engine::TimelineDirector* director = DirectorAt(index);
  curCameraType = cameraType;
  if (!director) {
    // A scene without the kind's director has no such skill camera.
    engine::Log::Error("CameraManager.ChangeCameraState: the battle scene has no skill camera {0}", index);
    // None makes a following StartCameraShake call its action at once instead of looking for a
    // camera that does not exist.
    curCameraType = VistrelMoveType::None;
    return;
  }
  // A null attacker is allowed: it has no targets, so the single-target kinds end as None below.
  const SkillComponent* skills = attackHero ? attackHero->skillCom.get() : nullptr;
  auto targetGroup = [&]() -> engine::TargetGroup* {
    engine::Transform* t = FindUnder(director, "TargetGroup");
    return t ? t->GetSceneObject()->GetComponent<engine::TargetGroup>() : nullptr;
  };
  switch (cameraType) {
    case VistrelMoveType::AllSkill: {
      engine::TargetGroup* group = targetGroup();
      if (!group) {
        curCameraType = VistrelMoveType::None;
        return;
      }
      if (!group->targets.empty()) group->targets[0].target = AimOf(attackHero);
      // Slot 0 belongs to the attacker, so target i goes to slot i + 1: ids 7 and 9 fill slots 1
      // and 2, and in a group of two slots only 7 is placed. The sum is on the left because size()
      // - 1 would wrap around for an empty group.
      if (skills)
        for (std::size_t i = 0; i < skills->targetIds.size() && i + 1 < group->targets.size(); ++i)
          group->targets[i + 1].target = AimOf(RoleManager::GetSceneEntityById(skills->targetIds[i]));
      break;
    }
    case VistrelMoveType::BuffSkill: {
      const SceneComponent* scene = sceneComponent.Get();
      if (engine::Transform* dolly = SkillRootFind("buff/CMDolly"))
        if (auto* vcam = dolly->GetSceneObject()->GetComponent<engine::VirtualCamera>()) {
          // The scene needs no test here, since SkillRootFind could only find the dolly through
          // the same component. A missing dolly skips this aiming, but the director still plays.
          vcam->Follow = scene->worldCenter;
          vcam->LookAt = scene->GetCampCenterTransform(static_cast<int>(RoleManager::CampType::CAMP_MINE));
        }
      break;
    }
    case VistrelMoveType::MoveSingleSkill:
    case VistrelMoveType::StaySingleSkill:
    case VistrelMoveType::SpecialSkill: {
      engine::TargetGroup* group = targetGroup();
      if (!group) {
        curCameraType = VistrelMoveType::None;
        return;
      }
      if (!group->targets.empty()) group->targets[0].target = AimOf(attackHero);
      const int targetId = skills ? skills->targetId : 0;
      // Id 0 stands for no target. This leaves before any track is unmuted or the brain is
      // enabled, so the camera stays where it is.
      if (targetId == 0) {
        curCameraType = VistrelMoveType::None;
        return;
      }
      // A target id that names no unit leaves the slot empty.
      if (group->targets.size() > 1)
        group->targets[1].target = AimOf(RoleManager::GetSceneEntityById(targetId));
      break;
    }
    case VistrelMoveType::None:
      break;
  }
  // Reached only once the targets are in place, so the virtual camera takes over with its new aim.
  SetFirstVistrelMuted(index, false);
  // The role manager's head-bar switch (ShowHideHead(false, CAMP_ENEMY) for the buff kind) does nothing.
  SetBrainEnabled(true);
  // The directors sit on or below this object, which the return methods switch off, so it has to
  // be active again before Play.
  if (SceneComponent* scene = sceneComponent.Get())
    if (scene->usualSkillAttackTimeLine) scene->usualSkillAttackTimeLine->SetActive(true);
  // Stop and the reset to 0 make a repeated kind start over, even if its director still holds the
  // last frame of the previous shot.
  director->Stop();
  director->time = 0;
  director->Play();
}

void CameraManager::StartCameraShake(float time, float amplitude, float frequency,
                                     std::function<void()> action) {
  engine::Log::Info("屏幕抖动");
  CameraController* ctrl = cameraCtrl.Get();
  // The action is called here too, so a sequence waiting for the shake to end continues when there
  // is nothing to shake.
  if (curCameraType == VistrelMoveType::None || !ctrl) {
    if (action) action();
    return;
  }
  // The buff kind carries its offset extension on the dolly below the skill root; the others use
  // the CMGroup below their own director, so AllSkill looks under director 3. If either is absent,
  // the controller is handed a null offset.
  engine::Transform* holder = curCameraType == VistrelMoveType::BuffSkill
                                  ? SkillRootFind("buff/CMDolly")
                                  : FindUnder(DirectorAt(static_cast<int>(curCameraType)), "CMGroup");
  engine::CameraOffsetExtension* offset =
      holder ? holder->GetSceneObject()->GetComponent<engine::CameraOffsetExtension>() : nullptr;
  ctrl->StartShakeCamera(offset, time, amplitude, frequency, std::move(action));
}

void CameraManager::FinishIdle() {
  SetDragLock(false);
  // The role manager's ShowHideHead(true, CAMP_ALL) does nothing.
  FightManager::isPlaying = false;
}

void CameraManager::BackToIdleCameraSate() {
  // Relies on curCameraType still naming the running shot. With None and five directors the index
  // 5 finds no director and nothing is muted.
  SetFirstVistrelMuted(static_cast<int>(curCameraType), true);
  SetBrainEnabled(false);
  if (SceneComponent* scene = sceneComponent.Get())
    if (scene->usualSkillAttackTimeLine) scene->usualSkillAttackTimeLine->SetActive(false);
  if (CameraController* ctrl = cameraCtrl.Get()) {
    // Recording first, with the brain already off, replaces the pose saved by ChangeCameraState,
    // so the next call settles on the present view. OnStoppedBackTimeLine leaves the recording out
    // and therefore goes back to the earlier pose.
    ctrl->RecordCurCameraData();
    ctrl->BackToPreviewCameraState();
  }
  FinishIdle();
}

void CameraManager::ListenBackTimeLine(engine::TimelineDirector* director) {
  if (!director) return;
  engine::Handle<CameraManager> self(this);
  const auto token = director->stopped.Add([self](engine::TimelineDirector* d) {
    if (CameraManager* m = self.Get()) m->OnStoppedBackTimeLine(d);
  });
  // The token is kept with a handle so that the listener can be removed both when it runs and in
  // OnDestroy, even if the director has been destroyed by then.
  backTokens_.emplace_back(director, token);
}

void CameraManager::OnStoppedBackTimeLine(engine::TimelineDirector* director) {
  engine::Log::Info("相机归位后进行下一步操作");
  SetBrainEnabled(false);
  if (SceneComponent* scene = sceneComponent.Get())
    if (scene->usualSkillAttackTimeLine) scene->usualSkillAttackTimeLine->SetActive(false);
  // Also sweeps out entries whose director is gone: from a destroyed one, A and B, a stop of A
  // leaves only B. A director registered twice loses both entries.
  std::erase_if(backTokens_, [director](const auto& entry) {
    if (!entry.first) return true;
    if (entry.first.Get() != director) return false;
    director->stopped.Remove(entry.second);
    return true;
  });
  // Mutes each track of the stopped director, not just the first Vistrel one, since this director
  // need not be in the skill list.
  if (engine::TimelineAsset* asset = director ? director->playableAsset.Get() : nullptr)
    for (int i = 0; i < asset->outputTrackCount(); ++i) asset->GetOutputTrack(i)->muted = true;
  if (CameraController* ctrl = cameraCtrl.Get()) ctrl->BackToPreviewCameraState();
  FinishIdle();
}

void CameraManager::Clear() {
  if (vistrelBrain && vistrelBrain->IsEnabled()) vistrelBrain->SetEnabled(false);
  // Dropped before the scene is reset, so if switching the timelines off raises a stop event,
  // OnStopBattleStart finds no action to call.
  _fightStartEndAction = nullptr;
  if (SceneComponent* scene = sceneComponent.Get()) scene->Reset();
  if (CameraController* ctrl = cameraCtrl.Get()) {
    ctrl->StopShakeCamera();
    ctrl->ResetSceneCamera();
  }
}

void CameraManager::RecordCurCameraData() {
  if (CameraController* ctrl = cameraCtrl.Get()) ctrl->RecordCurCameraData();
}

bool CameraManager::IsPointerOverUI() {
  const engine::EventSystem* events = engine::EventSystem::current();
  // Without an event system no element can be hit, so the pointer counts as free for dragging.
  if (!events) return false;
  // The first touch's finger; without a finger down, the mouse (a phone always has the finger).
  const int pointer = engine::Input::TouchCount() > 0 ? engine::Input::GetTouch(0).fingerId : -1;
  return events->IsPointerOverGameObject(pointer);
}

engine::SceneObject* CameraManager::GetClickUI() {
  const engine::EventSystem* events = engine::EventSystem::current();
  if (!events) return nullptr;
  engine::PointerEventData data;
  // Picks the pointer as IsPointerOverUI does, finger first and then the mouse as -1, so both
  // answer for the same pointer.
  if (engine::Input::TouchCount() > 0) {
    const engine::Touch touch = engine::Input::GetTouch(0);
    data.pointerId = touch.fingerId;
    data.position = touch.position;
  } else {
    const engine::Vector3 mouse = engine::Input::MousePosition();
    data.pointerId = -1;
    data.position = engine::Vector2(mouse.x, mouse.y);
  }
  std::vector<engine::RaycastResult> results;
  events->RaycastAll(data, results);
  // Takes the results in the order RaycastAll left them, skipping those without an object; an
  // empty list gives an empty result and so null below.
  const engine::RaycastResult first = FindFirstRaycast(results);
  engine::SceneObject* hit = first.gameObject.Get();
  if (!hit) return nullptr;
  engine::SceneObject* handler = engine::ExecuteEvents::GetEventHandler<engine::IEventSystemHandler>(hit);
  return handler ? handler : hit;
}

engine::RaycastResult CameraManager::FindFirstRaycast(const std::vector<engine::RaycastResult>& candidates) {
  for (const engine::RaycastResult& r : candidates)
    if (r.gameObject) return r;
  return engine::RaycastResult();
}

// The directors may outlive the manager, so its listeners are taken off those that still exist
// before the base class finishes the teardown.
void CameraManager::OnDestroy() {
  if (battleStartDirector_) battleStartDirector_->stopped.Remove(battleStartToken_);
  for (auto& [director, token] : backTokens_)
    if (director) director->stopped.Remove(token);
  backTokens_.clear();
  Quillmore::Singleton<CameraManager>::OnDestroy();
}
