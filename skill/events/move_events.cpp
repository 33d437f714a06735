/*
 * Moves and turns the acting unit for skill events. The handlers work out a destination or an
 * angle from the scene's slots, the camps and the main target, then hand the motion to a tween or
 * to the jump routine. That motion runs on without the handler, which is why most handlers mark
 * themselves dead first and why the callbacks hold handles instead of raw pointers. The reset turn
 * is the exception and stays alive until its tween completes.
 */
#include "skill/events/move_events.h"

#include <cmath>
#include <memory>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/math/math.h"
#include "engine/tween/tween.h"
#include "fight/role_manager.h"
#include "fight/scene_component.h"
#include "fight/scene_entity.h"
#include "foundation/scene/ienumerator_tool.h"
#include "skill/events/event_math.h"

namespace Zal::Skill {
namespace {

// Accepts a null unit, so callers may look up the target first and test both afterwards. A target
// id of 0 means no target, and an id that no longer resolves also gives null.
SceneEntity* MainTarget(const SceneEntity* unit) {
  if (!unit || !unit->skillCom || unit->skillCom->targetId == 0) return nullptr;
  return RoleManager::GetSceneEntityById(unit->skillCom->targetId);
}

void WarnNoTarget(const SceneEntity* unit) {
  engine::Log::Warning("id:{0} skill:{1} - 旋转操作,无攻击对象,请检查!", unit ? unit->id : 0,
                       unit && unit->skillCom ? unit->skillCom->targetId : 0);
}

// The unit's assigned place in the scene, which can differ from where its transform is now; the
// world origin when there is no scene.
engine::Vector3 SlotPos(int id) {
  const SceneComponent* scene = SceneComponent::Current();
  return scene ? scene->GetPlayerPos(id) : engine::Vector3::Zero;
}

engine::Vector3 CasterPos(int camp) {
  const SceneComponent* scene = SceneComponent::Current();
  const engine::Transform* caster = scene ? scene->GetCampCasterTransform(camp) : nullptr;
  return caster ? caster->Position() : engine::Vector3::Zero;
}

// A move over `frames` frames of 1/30 s; none or fewer lands at once.
void MoveOver(engine::Transform* t, engine::Vector3 to, double frames) {
  if (frames <= 0) {
    t->SetPosition(to);
    return;
  }
  // Example: 15 frames take 0.5 s.
  engine::Tweens::Move(t, to, engine::Math::Narrow(frames / 30.0));
}

// A turn that adds `delta` in world axes over `seconds` with a linear ease; `done` runs at its end.
engine::Tween TurnBy(engine::Transform* t, engine::Vector3 delta, float seconds, std::function<void()> done) {
  // The tween may outlive the transform, so the setter resolves a handle at each step.
  engine::Handle<engine::Transform> handle(t);
  // The tween keeps its one setter, so the turn so far can be the setter's own.
  engine::Tween tween =
      engine::Tweens::Value(t, 0, 1, seconds, [handle, delta, applied = 0.0f](float v) mutable {
        // Applies just the part added since the last step. With a delta of 90, values 0.25 and
        // then 1 turn by 22.5 and then 67.5, so other rotation applied meanwhile is kept.
        if (engine::Transform* target = handle.Get())
          target->Rotate(delta * (v - applied), engine::Transform::Space::World);
        applied = v;
      });
  tween.SetEase(engine::Ease::Linear);
  if (done) tween.OnComplete(std::move(done));
  return tween;
}

engine::Routine JumpRoutine(engine::Handle<SceneEntity> unit, engine::Vector3 p0, engine::Vector3 p1,
                            engine::Vector3 p2, float seconds, std::function<void(float)> progress) {
  float factor = 0;
  co_await engine::NextFrame{};
  // Ends only once factor has passed 1. The position uses the clamped value, so the last step
  // lands exactly on p2, while progress receives the unclamped factor and may see a little more
  // than 1.
  while (factor <= 1) {
    // Example: a jump of 0.5 s with frames of 0.1 s advances by 0.2 a frame.
    factor += engine::Time::DeltaTime() / seconds;
    if (progress) progress(factor);
    if (SceneEntity* u = unit.Get())
      u->Trans->SetPosition(BesselFunction(p0, p1, p2, std::clamp(factor, 0.0f, 1.0f)));
    co_await engine::NextFrame{};
  }
}

// This is the curve's control point, not its top. With both ends at y 0 and a height of 4 it lies
// at y 2, and the curve passes its midpoint at y 1, a quarter of the height.
engine::Vector3 ArcMiddle(engine::Vector3 p0, engine::Vector3 p2, double height) {
  return {(p0.x + p2.x) / 2, engine::Math::Narrow((p0.y + p2.y + height) / 2), (p0.z + p2.z) / 2};
}

}  // namespace

// Returns the routine's id, or -1 when the unit lands at once and no routine runs. In that case
// progress is never called.
int StartJump(SceneEntity* unit, engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, double frames,
              std::function<void(float)> progress) {
  if (frames <= 0) {
    if (unit) unit->Trans->SetPosition(p2);
    return -1;
  }
  return IEnumeratorTool::StartCoroutine(
      JumpRoutine(unit, p0, p1, p2, engine::Math::Narrow(frames / 30.0), std::move(progress)));
}

namespace {
// The handler's Factor follows its jump while the handler lives (the registry may drop it mid-jump).
template <typename H>
std::function<void(float)> FactorOf(H* handler) {
  // Reset before the jump starts, so a jump that lands at once leaves Factor at 0.
  handler->Factor = 0;
  return [h = engine::Handle<H>(handler)](float factor) {
    if (H* live = h.Get()) live->Factor = factor;
  };
}
}  // namespace

void SkillEvent_MoveToTarget::DoNew(SceneEntity* selfFSM) {
  // Set first so that each early return below also leaves the handler dead.
  SetDead(true);
  if (!selfFSM) return;
  const int mode = engine::Math::TruncToInt(eventData->DoubleParams1);
  needReset = mode == 1 || mode == 2;
  engine::Transform* t = selfFSM->Trans.Get();
  // Stops a running tween before a new one starts, so two do not pull on the same transform. It
  // comes before the target check, so a missing target still halts the old move.
  engine::Tweens::Kill(t);
  engine::Vector3 to = engine::Vector3::Zero;
  const int camp = selfFSM->charData->camp;
  if (mode == 0) {
    const SceneEntity* target = MainTarget(selfFSM);
    if (!target) {
      WarnNoTarget(selfFSM);
      return;
    }
    // Measured between slots, not present positions. From (0, 0, 0) to a target slot at (0, 0, 5)
    // the unit stops at (0, 0, 4).
    to = ApproachPoint(SlotPos(selfFSM->id), SlotPos(target->id));
  } else if (mode == 1) {
    to = CasterPos(camp);
  } else if (mode == 2) {
    to = CasterPos(camp == 1 ? 2 : 1);
  }
  MoveOver(t, to, eventData->DoubleParams0);
}

void SkillEvent_GoBack::DoNew(SceneEntity* selfFSM) {
  SetDead(true);
  if (!selfFSM) return;
  engine::Tweens::Kill(selfFSM->Trans.Get());
  MoveOver(selfFSM->Trans.Get(), SlotPos(selfFSM->id), eventData->DoubleParams0);
}

void SkillEvent_JumpToTarget::DoNew(SceneEntity* selfFSM) {
  SetDead(true);
  const SceneEntity* target = MainTarget(selfFSM);
  if (!selfFSM || !target) {
    WarnNoTarget(selfFSM);
    return;
  }
  newHeroFsm = selfFSM;
  selfPos = SlotPos(selfFSM->id);
  // The jump begins at the slot, so a unit standing elsewhere is put there by the routine's first
  // steps.
  targetPos = ApproachPoint(selfPos, SlotPos(target->id));
  centerPos = ArcMiddle(selfPos, targetPos, eventData->DoubleParams1);
  id = StartJump(selfFSM, selfPos, centerPos, targetPos, eventData->DoubleParams0, FactorOf(this));
}

void SkillEvent_JumpBack::DoNew(SceneEntity* selfFSM) {
  SetDead(true);
  if (!selfFSM) return;
  newHeroFsm = selfFSM;
  // Unlike the jump to the target, this starts from where the unit is now and ends at its slot.
  selfPos = selfFSM->Trans->Position();
  targetPos = SlotPos(selfFSM->id);
  centerPos = ArcMiddle(selfPos, targetPos, eventData->DoubleParams1);
  id = StartJump(selfFSM, selfPos, centerPos, targetPos, eventData->DoubleParams0, FactorOf(this));
}

void SkillEvent_RotateToTarget::DoNew(SceneEntity* selfFSM) {
  SetDead(true);
  const SceneEntity* target = MainTarget(selfFSM);
  if (!selfFSM || !target) {
    WarnNoTarget(selfFSM);
    return;
  }
  engine::Transform* t = selfFSM->Trans.Get();
  // The angle is measured from the camp's reference direction and added to the present yaw, so the
  // unit must be facing along that reference beforehand. For camp 1, a target straight along +x
  // gives 90 and one along -x gives -90.
  const float angle = SignedAngle(CampReference(selfFSM->charData->camp),
                                  GroundDirection(t->Position(), target->Trans->Position()));
  const float seconds = engine::Math::Narrow(eventData->DoubleParams0);
  if (seconds > 0)
    TurnBy(t, {0, angle, 0}, seconds, nullptr);
  else
    t->SetEulerAngles(t->EulerAngles() + engine::Vector3(0, angle, 0));
}

void SkillEvent_RotateReset::DoNew(SceneEntity* selfFSM) {
  if (!selfFSM || !selfFSM->skillCom) return;
  engine::Transform* t = selfFSM->Trans.Get();
  engine::Vector3 delta = selfFSM->skillCom->GetDefaultDir() - t->EulerAngles();
  // Takes the shorter way round. A default yaw of 0 and a present yaw of 270 give -270, which
  // becomes 90; a difference of 340 becomes -20.
  if (std::abs(delta.y) > 180) delta.y = -(360 - std::abs(delta.y)) * (delta.y > 0 ? 1.0f : -1.0f);
  engine::Handle<SkillEvent_RotateReset> self(this);
  // The handler is marked dead when the turn completes, not here.
  TurnBy(t, delta, engine::Math::Narrow(eventData->DoubleParams0), [self] {
    if (SkillEvent_RotateReset* handler = self.Get()) handler->SetDead(true);
  });
}

}  // namespace Zal::Skill
