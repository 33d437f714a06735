// One frame of a fight of 12 to 96 units, half a side, each with a model of 40 bones, its pose player, its
// skill controller and skill player, every unit playing an attack whose frames run, jumps and turns it, hangs
// effects, launches a projectile and makes damage points, again and again. One engine step of 1/30 s per
// iteration, reported per frame against the 33 ms frame budget. Beside it, the bare engine step over the
// same object trees (units, models, bones, mount points) with no fight code on them.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"
#include "fight/character_entity.h"
#include "fight/fight_manager.h"
#include "fight/pose/ani_clip.h"
#include "fight/pose/ani_player.h"
#include "fight/pose/pose_types.h"
#include "fight/role_manager.h"
#include "fight/scene_component.h"
#include "fight/scene_entity.h"
#include "foundation/config/app_const.h"
#include "foundation/scene/ienumerator_tool.h"
#include "skill/events/skill_event_types.h"
#include "skill/skill_effect_cache.h"
#include "skill/skill_event_manager.h"
#include "skill/skill_player_process.h"

namespace {

using QV::Ostrel::AniClip;
using QV::Ostrel::AniPlayer;

constexpr int kBones = 40;
constexpr float kFrame = 1.0f / 30;
constexpr double kBudgetMs = 33.0;

constexpr const char* kTimeline =
    R"({"SkillList": [{"Id": 1, "Blocks": [{"AniName": "attack.QVAni", "Events": [
  {"FrameId": 0, "EventName": "RotateToTarget", "DoubleParams0": 0.1},
  {"FrameId": 1, "EventName": "JumpToTarget", "DoubleParams0": 8, "DoubleParams1": 2},
  {"FrameId": 4, "EventName": "PlayEffect", "StrParam0": "Effect/hit", "DoubleParams0": 2, "DoubleParams1": 0.4},
  {"FrameId": 6, "EventName": "UseSkill"},
  {"FrameId": 8, "EventName": "Trajectory", "StrParam0": "Effect/arrow", "DoubleParams0": 0.3},
  {"FrameId": 12, "EventName": "JumpBack", "DoubleParams0": 8, "DoubleParams1": 2},
  {"FrameId": 16, "EventName": "GoBack", "DoubleParams0": 4},
  {"FrameId": 20, "EventName": "RotateReset", "DoubleParams0": 0.1}]}]}]})";

std::shared_ptr<AniClip> MakeClip(const std::string& name, int frames) {
  auto clip = std::make_shared<AniClip>();
  clip->SetName(name);
  std::string path;
  for (int b = 0; b < kBones; ++b) {
    path += (b ? "/b" : "b") + std::to_string(b);
    clip->boneinfo.push_back(path);
  }
  for (int f = 0; f < frames; ++f) {
    auto frame = std::make_shared<QV::Ostrel::Frame>();
    frame->fid = f;
    for (int b = 0; b < kBones; ++b) {
      auto m = std::make_shared<QV::Ostrel::PoseBoneMatrix>();
      m->t = engine::Vector3(static_cast<float>(f), static_cast<float>(b), 0);
      m->r = engine::Quaternion::Euler(engine::Vector3(0, static_cast<float>(f * 3), 0));
      m->tag = QV::Ostrel::changetag::All;
      frame->bonesinfo.push_back(m);
    }
    clip->frames.push_back(std::move(frame));
  }
  return clip;
}

// A model tree: the bone chain and the mount points.
engine::SceneObject* MakeModel(engine::SceneObject* model) {
  engine::Transform* parent = model->GetTransform();
  for (int b = 0; b < kBones; ++b)
    parent = engine::SceneObject::Create("b" + std::to_string(b), parent)->GetTransform();
  for (const char* point : {"EffectPoint", "AtkPoint", "BehurtPoint", "StaticPoint", "HeadPoint"})
    engine::SceneObject::Create(point, model->GetTransform());
  return model;
}

// Units 101.. on one side and 201.. on the other; those past the sixth slot stand at the origin.
int Id(int i, int count) {
  const int half = count / 2;
  return i < half ? 101 + i : 201 + (i - half);
}

struct Battle {
  Battle(bool fight, int count) {
    QV::Ostrel::RegisterPoseTypes();
    IEnumeratorTool::ResetForTests();
    Zal::Skill::RegisterSkillEventTypes();
    FightManager::SkillManagerInit();
    Brimwick::AppConst::AssetBundleMode = false;
    MakeScene();
    if (!fight) {
      for (int i = 0; i < count; ++i) {
        engine::SceneObject* unit = engine::SceneObject::Create("Player_" + std::to_string(Id(i, count)));
        MakeModel(engine::SceneObject::Create("1001", unit->GetTransform()));
      }
      return;
    }
    engine::SceneObject::Create("routines")->AddComponent<IEnumeratorTool>();
    clips = {MakeClip("idle.QVAni", 20), MakeClip("attack.QVAni", 30)};
    engine::SceneObject* model = MakeModel(engine::SceneObject::CreatePrototype("1001"));
    auto* player = model->AddComponent<AniPlayer>();
    for (const auto& clip : clips) player->Clips.emplace_back(clip.get());
    const std::string text(kTimeline);
    timeline = std::make_shared<engine::TextAsset>(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    model->AddComponent<SkillPlayer_TBS>()->SkillText = timeline.get();
    RoleManager::Instance()->Cache->NormalPool()->SpawnPrefabPool(model);
    for (const char* effect : {"hit", "arrow"})
      SkillEffectCache::SkillEffectPool().SpawnPrefabPool(engine::SceneObject::CreatePrototype(effect));
    const int half = count / 2;
    for (int i = 0; i < count; ++i) units.push_back(SpawnUnit(Id(i, count), i < half ? 1 : 2));
    for (int i = 0; i < 5 && !Ready(); ++i) engine::Engine::Get().Step(kFrame);
    for (int i = 0; i < count; ++i) Attack(units[i], Id(i < half ? i + half : i - half, count));
  }
  ~Battle() {
    RoleManager::sceneEntities().Clear();
    Zal::Skill::SkillEventManager::Inst().OnClear();
    SkillEffectCache::cache()->Destroy();
    engine::Tweens::KillAll();
    engine::Engine::Reset();
    IEnumeratorTool::ResetForTests();
  }

  void MakeScene() {
    engine::SceneObject* battle = engine::SceneObject::Create("battle");
    battle->SetActive(false);
    auto* scene = battle->AddComponent<SceneComponent>();
    auto anchor = [battle](const std::string& name, engine::Vector3 at) {
      engine::Transform* t = engine::SceneObject::Create(name, battle->GetTransform())->GetTransform();
      t->SetPosition(at);
      return t;
    };
    for (int i = 0; i < SceneComponent::kSlots; ++i) {
      scene->mPosGoList[i] = anchor("m" + std::to_string(i), {float(i * 2), 0, 0});
      scene->ePosGoList[i] = anchor("e" + std::to_string(i), {float(i * 2), 0, 10});
    }
    scene->campCenter1 = anchor("c1", {5, 0, 1});
    scene->campCenter2 = anchor("c2", {5, 0, 9});
    scene->otherEffectTrans = anchor("otherSkillEffect", {});
    battle->SetActive(true);
  }

  SceneEntity* SpawnUnit(int id, int camp) {
    engine::SceneObject* object = engine::SceneObject::Create("Player_" + std::to_string(id));
    auto* holder = object->AddComponent<CharacterEntity>();
    auto* unit = object->AddComponent<SceneEntity>();
    unit->id = id;
    unit->entityType = RoleManager::EntityType::EntityType_Fighter;
    unit->charData->camp = camp;
    unit->charEntity = holder;
    RoleManager::sceneEntities().Set(id, unit);
    unit->InitCharRes("RoleModels/Char/1001", [unit](CharacterEntity* loaded) {
      unit->model = loaded->MeshRoot()->GetSceneObject();
      unit->skillCom = std::make_unique<SkillComponent>(unit);
      unit->skillCom->Init(loaded->MeshRoot());
      unit->skillCom->OnIdle();
    });
    return unit;
  }
  bool Ready() const {
    for (const SceneEntity* u : units)
      if (!u->skillCom) return false;
    return true;
  }

  // Each unit attacks its opposite number over and over, its frames' events run for it.
  void Attack(SceneEntity* unit, int target) {
    if (!unit->skillCom) return;
    unit->skillCom->SetAtkTargetIds({target});
    unit->skillCom->SetAtkEnemyIds({target});
    SkillPlayerProcess* player = unit->skillCom->SkillPlayer();
    player->OnDoBlockEvent.Add(PlayerState(
        [unit](const Zal::Skill::G_SkillEventList* events) {
          for (const auto& e : *events) Zal::Skill::SkillEventManager::Inst().DoEventNew(e, unit);
        },
        nullptr));
    // The next attack starts on the next frame, as the scripts would order it.
    player->OnAllBlockEnd.Add(PlayerState(
        [this, player](const Zal::Skill::G_SkillEventList*) { ended.push_back(player); }, nullptr));
    player->NewPlaySkill(1, 0);
  }

  // One frame: the engine step, then the attacks that ended start again.
  void Frame() {
    engine::Engine::Get().Step(kFrame);
    if (ended.empty()) return;
    Zal::Skill::SkillEventManager::Inst().ClearDeadEvent();
    const std::vector<SkillPlayerProcess*> restart = std::move(ended);
    ended.clear();
    for (SkillPlayerProcess* player : restart) player->NewPlaySkill(1, 0);
  }

  std::vector<SkillPlayerProcess*> ended;
  std::vector<std::shared_ptr<AniClip>> clips;
  std::shared_ptr<engine::TextAsset> timeline;
  std::vector<SceneEntity*> units;
};

// The Time column is the cost of one frame; budget_ms is what a frame may take in all.
void Report(benchmark::State& state) {
  state.counters["budget_ms"] = kBudgetMs;
}

// The argument is the number of units; a frame should grow no faster than they do.
void BM_FightFrame(benchmark::State& state) {
  const int units = static_cast<int>(state.range(0));
  Battle battle(true, units);
  for (auto _ : state) battle.Frame();
  state.counters["live_handlers"] =
      static_cast<double>(Zal::Skill::SkillEventManager::Inst().eventList.size());
  state.counters["us_per_unit"] =
      benchmark::Counter(static_cast<double>(units),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  Report(state);
}
BENCHMARK(BM_FightFrame)->Arg(12)->Arg(24)->Arg(48)->Arg(96);

// The same frame late in a long fight: the second argument is the number of frames run before the timed
// ones (480,000 are 4.4 hours of play), so that what a fight keeps per frame, skill or routine would show
// against BM_FightFrame/12.
void BM_FightFrameLate(benchmark::State& state) {
  Battle battle(true, static_cast<int>(state.range(0)));
  for (std::int64_t i = 0; i < state.range(1); ++i) battle.Frame();
  for (auto _ : state) battle.Frame();
  state.counters["frames_before"] = static_cast<double>(state.range(1));
  Report(state);
}
BENCHMARK(BM_FightFrameLate)->Args({12, 480'000})->Iterations(60'000);

void BM_BareEngineStep(benchmark::State& state) {
  Battle battle(false, static_cast<int>(state.range(0)));
  for (auto _ : state) engine::Engine::Get().Step(kFrame);
  Report(state);
}
BENCHMARK(BM_BareEngineStep)->Arg(12)->Arg(96);

}  // namespace
