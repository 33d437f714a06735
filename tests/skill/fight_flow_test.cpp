// One scripted attack end to end in real LuaJIT: the scripts' FightData and FightLogic are fixture scripts,
// the battle scene a template of anchors, the units made by the role manager from the unit template and
// the hero model, the attack ordered by the scripts through FightManager.DoOperation.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "core/sound_manager.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/tween/tween.h"
#include "fight/fight_lua.h"
#include "fight/fight_manager.h"
#include "fight/scene_component.h"
#include "fight/time_scale_manager.h"
#include "foundation/config/app_const.h"
#include "foundation/config/user_config.h"
#include "skill/events/event_math.h"
#include "skill/events/move_events.h"
#include "skill/skill_const.h"
#include "skill/skill_data.h"
#include "skill/skill_effect_cache.h"
#include "skill_hero.h"
#include "support/lua_eval.h"
#include "support/temp_package.h"

namespace zr5::test {
namespace {

using Brimwick::AppFacade;
using Brimwick::LuaManager;
using engine::Vector3;

// Skill 1 on a 30-frame attack clip: a sound, a run to the target and back, a hit effect on the targets
// for 0.5 s, two counted damage points and one that says not to play, a hit-stop and its end, and a
// projectile that flies 0.3 s and makes the last damage point when it lands.
constexpr const char* kTimeline = R"({"SkillList": [
  {"Id": 1, "Blocks": [
    {"AniName": "attack.QVAni", "Events": [
      {"FrameId": 0, "EventName": "PlayAudio", "StrParam0": "slash"},
      {"FrameId": 1, "EventName": "MoveToTarget", "DoubleParams0": 3, "DoubleParams1": 0},
      {"FrameId": 2, "EventName": "PlayEffect", "StrParam0": "Effect/hit", "DoubleParams0": 2, "DoubleParams1": 0.5},
      {"FrameId": 5, "EventName": "UseSkill"},
      {"FrameId": 6, "EventName": "TimeScaleEffect", "DoubleParams0": 0.5},
      {"FrameId": 8, "EventName": "TimeScaleEffect", "DoubleParams0": 1},
      {"FrameId": 10, "EventName": "UseSkill", "BoolParams0": true},
      {"FrameId": 11, "EventName": "UseSkill", "BoolParams0": false},
      {"FrameId": 12, "EventName": "Trajectory", "StrParam0": "Effect/arrow", "DoubleParams0": 0.3},
      {"FrameId": 20, "EventName": "GoBack", "DoubleParams0": 3},
      {"FrameId": 29, "EventName": "BeHurtAct"}]}]}
]})";

// The hooks append what they receive to tables, so a test can compare the calls and their order as
// one joined string. Place always asks for model 1001. Attack returns isPlaying as it stands right
// after DoOperation, which tells the test whether the attack started.
constexpr const char* kScripts = R"(
  function Main() end
  FightData = { added = {}, deleted = {} }
  function FightData.AddFighter(u) table.insert(FightData.added, u.id) end
  function FightData.DeleteFighter(id) table.insert(FightData.deleted, id) end
  FightLogic = { damage = {}, entities = {} }
  function FightLogic.AddFighterEntity(u) table.insert(FightLogic.entities, u.id) end
  function FightLogic.UseSkillDoDamage(i, n) table.insert(FightLogic.damage, i .. "," .. n) end
  function Place(id, camp, x, z)
    RoleManager.GetInstance():AddFighter(id, "1001", camp, {x = x, y = 0, z = z}, {x = 0, y = 0, z = 0},
      {x = 1, y = 1, z = 1})
  end
  function Attack()
    FightManager.DoOperation(RoleManager.GetSceneEntityById(101),
      { targetList = { 201 }, enemyList = { 201 }, skillIndex = 1 })
    return FightManager.isPlaying
  end
  function Damage() return table.concat(FightLogic.damage, " ") end
  LiLianPanel = { ended = {} }
  function LiLianPanel.CreateFighterEnd(id) table.insert(LiLianPanel.ended, id) end
)";

// Runs units and skills through the managers and scripts that a fight uses. SetUp installs the
// hooks, the script file and the pool templates; PlaceUnits then fills attacker and target, which
// stay null until it is called. RunAttack or a test's own loop steps the engine until isPlaying
// falls.
class FightFlowTest : public SkillHeroTest {
 protected:
  void SetUp() override {
    IEnumeratorTool::ResetForTests();
    Zal::Skill::RegisterSkillEventTypes();
    Brimwick::AppConst::AssetBundleMode = false;
    Brimwick::AppConst::LuaBundleMode = false;
    Config::User_Config::isSound = 1;
    Config::User_Config::SoundVolumn = 0.5f;
    // Stands in for loading audio: it notes the requested name with its extension and answers at
    // once with a null clip, so the tests need no sound files and can compare the list of
    // requests.
    Brimwick::SoundManager::clipLoader.Install(
        [this](engine::SceneObject*, std::string name, std::string extension) {
          sounds.push_back(name + "." + extension);
          engine::Promise<std::shared_ptr<engine::AudioClip>> none;
          none.Resolve(nullptr);
          return none;
        });
    // The binding hook and Main.lua have to be in place before InitStart, since the script uses
    // RoleManager and FightManager and the tests call its functions.
    LuaManager::stateHooks.Install({[](engine::LuaState& l) { Brimwick::BindFight(l); }});
    package.Folder().Write("package/Brimwick/Lua/Main.lua", kScripts);
    sound = AppFacade::Instance().AddManager<Brimwick::SoundManager>();
    lua = AppFacade::Instance().AddManager<LuaManager>();
    lua->InitStart(nullptr);
    ASSERT_NE(lua->mainLua(), nullptr);
    FightManager::Instance();
    scene = MakeBattleScene();
    MakeTemplate({{"idle.QVAni", 20, 0}, {"attack.QVAni", 30, 0}, {"hurt.QVAni", 10, 0}}, kTimeline);
    // The unit template: the role manager's units come from this pool entry, and charEntity has to
    // be linked here so that a spawned unit finds its holder.
    engine::SceneObject* entity = engine::SceneObject::CreatePrototype("fightEntity");
    auto* holder = entity->AddComponent<CharacterEntity>();
    entity->AddComponent<SceneEntity>()->charEntity = holder;
    RoleManager::Instance()->Cache->NormalPool()->SpawnPrefabPool(entity);
    for (const char* effect : {"hit", "arrow"})
      SkillEffectCache::SkillEffectPool().SpawnPrefabPool(engine::SceneObject::CreatePrototype(effect));
  }
  // The fighters, the scene list, isPlaying, the fight speed and the hit-stop requests live in
  // statics or singletons. A test that stops in the middle of an attack would hand them to the
  // next one, so they are reset here, and the base class goes last.
  void TearDown() override {
    RoleManager::Instance()->Clear();
    RoleManager::sceneList.clear();
    FightManager::Instance()->fightSpeed(1);
    FightManager::isPlaying = false;
    TimeScaleManager::Instance().Reset();
    SkillEffectCache::cache()->Destroy();
    Brimwick::SoundManager::clipLoader.Reset();
    LuaManager::stateHooks.Reset();
    engine::Tweens::KillAll();
    SkillHeroTest::TearDown();
  }

  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Step(1.0f / 30);
  }
  engine::LuaState& L() { return *lua->mainLua(); }

  // Places 101 and 201 on their anchors and waits for both models.
  void PlaceUnits() {
    L().GetFunction("Place").Call(101, 1, 1.0, 0.0);
    L().GetFunction("Place").Call(201, 2, 1.0, 10.0);
    // The models attach some frames after Place, so the units are looked up again before each
    // step, for at most 10 steps.
    for (int i = 0; i < 10; ++i) {
      attacker = RoleManager::GetSceneEntityById(101);
      target = RoleManager::GetSceneEntityById(201);
      if (attacker && target && attacker->skillCom && target->skillCom) return;
      Step();
    }
    // FAIL leaves only this helper, and the calling test goes on with whatever pointers were
    // found.
    FAIL() << "the units' models never attached";
  }

  // Runs the attack to its end; the number of steps it took.
  int RunAttack() {
    EXPECT_TRUE(L().GetFunction("Attack").Call<bool>());
    int steps = 0;
    // The limit of 300 steps, 10 s at 1/30 s each, ends the loop for an attack that never
    // finishes.
    while (FightManager::isPlaying && steps < 300) {
      Step();
      ++steps;
    }
    return steps;
  }

  TempPackage package;
  LuaManager* lua = nullptr;
  Brimwick::SoundManager* sound = nullptr;
  SceneComponent* scene = nullptr;
  SceneEntity* attacker = nullptr;
  SceneEntity* target = nullptr;
  std::vector<std::string> sounds;
};

TEST_F(FightFlowTest, UnitsStandOnTheirAnchorsAndTheRegistryTellsTheScripts) {
  PlaceUnits();
  ASSERT_NE(attacker, nullptr);
  EXPECT_EQ(attacker->Trans->Position(), scene->GetPlayerPos(101));
  EXPECT_EQ(target->Trans->Position(), scene->GetPlayerPos(201));
  EXPECT_EQ(attacker->GetSceneObject()->Name(), "Player_101");
  EXPECT_EQ(attacker->charData->shape, "1001");
  EXPECT_EQ(target->charData->camp, 2);
  EXPECT_EQ(Eval<std::string>(L(), "table.concat(FightData.added, ',')"), "101,201");
  EXPECT_EQ(Eval<std::string>(L(), "table.concat(FightLogic.entities, ',')"), "101,201");
  EXPECT_EQ(RoleManager::fighters.size(), 2u);
  // Adding 101 again: the scripts hear its deletion before the new unit.
  L().GetFunction("Place").Call(101, 1, 1.0, 0.0);
  Step(3);
  EXPECT_EQ(Eval<std::string>(L(), "table.concat(FightData.deleted, ',')"), "101");
  EXPECT_EQ(Eval<std::string>(L(), "table.concat(FightData.added, ',')"), "101,201,101");
  RoleManager::Instance()->Clear();
  // Clear reports the two current units in the order 101, 201, behind the 101 already noted when
  // that id was replaced.
  EXPECT_EQ(Eval<std::string>(L(), "table.concat(FightData.deleted, ',')"), "101,101,201");
  EXPECT_TRUE(RoleManager::fighters.empty());
  EXPECT_EQ(RoleManager::GetSceneEntityById(201), nullptr);
}

TEST_F(FightFlowTest, AnAttackPlaysItsTimelineAndEndsInTheScriptsDamageCalls) {
  PlaceUnits();
  const Vector3 home = scene->GetPlayerPos(101);
  // The same helper gives the expected end of the run: from (1, 0, 0) toward (1, 0, 10), one unit
  // short, it is (1, 0, 9).
  const Vector3 approach = Zal::Skill::ApproachPoint(home, scene->GetPlayerPos(201));
  EXPECT_TRUE(L().GetFunction("Attack").Call<bool>());
  // Counted are the UseSkill events at frames 5 and 10 and the projectile at frame 12. The
  // UseSkill at frame 11 has BoolParams0 false and is left out; an event without that key, as at
  // frame 5, counts.
  EXPECT_EQ(FightManager::GetArtCount(), 3);
  int steps = 0, secondAt = -1, thirdAt = -1;
  bool sawEffect = false, sawApproach = false, sawHitStop = false;
  engine::Transform* hitNode = target->skillCom->GetTransformNode("StaticPoint");
  // The hung effect, the approach point and the hit-stop are over before the attack ends, so each
  // step samples them and the flags keep what was seen once.
  while (FightManager::isPlaying && steps < 300) {
    Step();
    ++steps;
    const std::string damage = Eval<std::string>(L(), "Damage()");
    // Each entry reads index,count, so "1,3 2,3" means that the first two of three damage points
    // were made. The guards on -1 keep the first step at which each text appears.
    if (secondAt < 0 && damage == "1,3 2,3") secondAt = steps;
    if (thirdAt < 0 && damage == "1,3 2,3 3,3") thirdAt = steps;
    sawEffect = sawEffect || hitNode->ChildCount() == 1;
    sawApproach = sawApproach || (attacker->Trans->Position() - approach).Magnitude() < 1e-4f;
    // The timeline sets the scale to 0.5 at frame 6 and back to 1 at frame 8, so 0.5 shows for a
    // few steps.
    sawHitStop = sawHitStop || std::abs(engine::Time::TimeScale() - 0.5f) < 1e-6f;
  }
  EXPECT_FALSE(FightManager::isPlaying);
  EXPECT_EQ(Eval<std::string>(L(), "Damage()"), "1,3 2,3 3,3");
  ASSERT_GT(secondAt, 0);
  // The last one lands 0.3 s after its launch, two frames after the second damage point.
  EXPECT_GE(thirdAt - secondAt, 9);
  EXPECT_TRUE(sawEffect) << "the hit effect hung on the target";
  EXPECT_EQ(hitNode->ChildCount(), 0) << "and went back to the pool after its 0.5 s";
  EXPECT_TRUE(sawApproach) << "the run ends one unit short of the target's slot";
  EXPECT_TRUE((attacker->Trans->Position() - home).Magnitude() < 1e-4f) << "and the unit went back";
  EXPECT_TRUE(sawHitStop);
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
  EXPECT_EQ(sounds, (std::vector<std::string>{"Sound/skill/slash.ogg"}));
}

TEST_F(FightFlowTest, AtFightSpeedTwoTheAttackTakesHalfTheTime) {
  PlaceUnits();
  const int normal = RunAttack();
  // Damage joins everything recorded so far, so the first run's entries must go before the second
  // run is compared.
  L().DoString("FightLogic.damage = {}");
  FightManager::Instance()->fightSpeed(2);
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 2.0f);
  const int fast = RunAttack();
  EXPECT_EQ(Eval<std::string>(L(), "Damage()"), "1,3 2,3 3,3");
  // At time scale 2 each step advances the fight by 2/30 s, hence half the steps. The tolerance of
  // one step covers an odd count and events that fall between two steps.
  EXPECT_NEAR(fast, normal / 2.0, 1.0);
}

TEST_F(FightFlowTest, ASecondOperationRunsEachEventOnceAndAnAttackerWithoutAModelStartsNothing) {
  PlaceUnits();
  EXPECT_TRUE(L().GetFunction("Attack").Call<bool>());
  // No step lies between the two orders, so the second arrives while the first still plays. If
  // both timelines ran, the damage text would hold more than three entries.
  EXPECT_TRUE(L().GetFunction("Attack").Call<bool>());
  int steps = 0;
  while (FightManager::isPlaying && steps++ < 300) Step();
  EXPECT_EQ(Eval<std::string>(L(), "Damage()"), "1,3 2,3 3,3");
  engine::LogCapture log;
  // Clear takes the model away while the unit object stays, which is the state DoOperation has to
  // refuse with an error and without raising isPlaying.
  attacker->Clear();
  FightManager::DoOperation(attacker, {201}, {201}, 1);
  EXPECT_FALSE(FightManager::isPlaying);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no loaded model"));
}

// Makes an event outside a timeline with its first two numbers. What they mean depends on the
// event: JumpToTarget takes 15 as frames and 4 as the arc height, while RotateReset takes 0.2 as
// seconds.
std::shared_ptr<Zal::Skill::G_SkillEvent> Event(std::string name, double d0, double d1 = 0) {
  auto e = std::make_shared<Zal::Skill::G_SkillEvent>();
  e->EventName = std::move(name);
  e->DoubleParams0 = d0;
  e->DoubleParams1 = d1;
  return e;
}

TEST_F(FightFlowTest, AFifteenFrameJumpLandsAfterHalfASecondExactlyOnItsEndPoint) {
  PlaceUnits();
  // The event is fired directly and no operation names a target, so the main target is set by
  // hand.
  attacker->skillCom->SetAtkTargetIds({201});
  const Vector3 p0 = scene->GetPlayerPos(101);
  const Vector3 p2 = Zal::Skill::ApproachPoint(p0, scene->GetPlayerPos(201));
  Zal::Skill::SkillEventManager::Inst().DoEventNew(Event("JumpToTarget", 15, 4), attacker);
  auto jump = std::dynamic_pointer_cast<Zal::Skill::SkillEvent_JumpToTarget>(
      Zal::Skill::SkillEventManager::Inst().eventList.back());
  ASSERT_TRUE(jump);
  EXPECT_GE(jump->id, 0) << "the routine's id in the runner";
  EXPECT_EQ(jump->Factor, 0);
  // One step goes to the routine's start, which leaves 7 of 15 frames flown: a factor near 0.47,
  // in the middle of the arc.
  Step(8);
  const Vector3 mid = attacker->Trans->Position();
  EXPECT_GT(mid.y, 0.5f) << "an arc height of 4 lifts the middle";
  EXPECT_GT(jump->Factor, 0.2f);
  EXPECT_LT(jump->Factor, 0.8f);
  Step(8);  // the routine's start beat, then 15 steps of 1/30 s
  // The comparison is exact, although Factor may step past 1: the landing has to put the unit on
  // the end point itself, not on a point further along the curve.
  EXPECT_EQ(attacker->Trans->Position(), p2);
  EXPECT_GE(jump->Factor, 1) << "the landing step reaches 1";
  Step(3);
  EXPECT_EQ(attacker->Trans->Position(), p2);
  // Without a main target nothing moves and the warning names the unit.
  engine::LogCapture log;
  attacker->skillCom->targetId = 0;
  Zal::Skill::SkillEventManager::Inst().DoEventNew(Event("JumpToTarget", 15, 4), attacker);
  Zal::Skill::SkillEventManager::Inst().DoEventNew(Event("MoveToTarget", 6, 0), attacker);
  Step(20);
  EXPECT_EQ(attacker->Trans->Position(), p2);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "id:101 skill:0 - 旋转操作,无攻击对象,请检查!"));
  // A jump of 0 frames lands at once.
  Zal::Skill::SkillEventManager::Inst().DoEventNew(Event("JumpBack", 0, 4), attacker);
  // Checked without a step in between, so the landing has to happen while the event is being
  // fired.
  EXPECT_EQ(attacker->Trans->Position(), p0);
}

TEST_F(FightFlowTest, RotateResetTurnsTheShortWayAndIsDeadWhenTheTurnEnds) {
  PlaceUnits();
  // From 350 the short way to 0 is 10 degrees upward. Turning down through 180 would be 350
  // degrees.
  attacker->Trans->SetEulerAngles({0, 350, 0});
  Zal::Skill::SkillEventManager::Inst().DoEventNew(Event("RotateReset", 0.2), attacker);
  auto handler = Zal::Skill::SkillEventManager::Inst().eventList.back();
  float lowest = 360;
  for (int i = 0; i < 8; ++i) {
    Step();
    const float yaw = attacker->Trans->EulerAngles().y;
    // Yaws up to 1 are left out because they belong to the wrapped end of the turn near 0. What
    // remains shows whether the turn ever went below its start.
    if (yaw > 1) lowest = std::min(lowest, yaw);
  }
  EXPECT_GE(lowest, 349.9f) << "from 350 up through 360, never back through 180";
  const float yaw = attacker->Trans->EulerAngles().y;
  // The end may read as just above 0 or just below 360, which is the same facing, so both sides of
  // the wrap are accepted.
  EXPECT_TRUE(yaw < 1e-3f || yaw > 360 - 1e-3f) << yaw;
  EXPECT_TRUE(handler->IsDead());
}

TEST_F(FightFlowTest, HitStopRequestsNewestWinsOverTheSpeedRate) {
  // With this component in the scene a step brings the requests into Time, which is why each check
  // below comes after a Step.
  engine::SceneObject::Create("stops")->AddComponent<TimeScaleProcessor>();
  TimeScaleManager& m = TimeScaleManager::Instance();
  // The addresses of a and b serve as the keys of two requests; their values play no part.
  int a = 0, b = 0;
  m.StartTimeScale(&a, 0.5f);
  m.StartTimeScale(&b, 0.2f);
  Step();
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.2f);
  // Stopping the newest request brings back the one filed before it, here a's 0.5.
  m.StopTimeScale(&b);
  Step();
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.5f);
  // Once applied the flag is down: the fight speed set afterwards stays.
  FightManager::Instance()->fightSpeed(2);
  Step();
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 2.0f);
  m.StartTimeScale(&b, 0.2f);
  // a was filed first, at 0.5, so its return at 0.3 has to go ahead of b's 0.2 that was filed in
  // between. When a stops again, b's 0.2 applies.
  m.StartTimeScale(&a, 0.3f);
  Step();
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.3f) << "a filed again becomes the newest";
  m.StopTimeScale(&a);
  Step();
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.2f);
  int none = 0;
  // Stopping a key that was never filed has to leave b's request alone, as the 0.2 after the pause
  // shows.
  m.StopTimeScale(&none);
  // A pause gives 0 whatever is requested and keeps the requests, so ending it restores 0.2
  // without filing b again.
  m.DoPause(true);
  Step();
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.0f);
  m.DoPause(false);
  Step();
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.2f);
  m.StopTimeScale(&b);
  Step();
  // With no request left the scale falls back to 1, although the fight speed was set to 2 further
  // up.
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f) << "the speed rate";
}

TEST_F(FightFlowTest, AnchorsResolveByBattlePositionAndCamp) {
  EXPECT_EQ(scene->GetPlayerPos(201), Vector3(1, 0, 10));
  EXPECT_EQ(scene->GetPlayerPos(101), Vector3(1, 0, 0));
  EXPECT_EQ(scene->GetPlayerPos(106), Vector3(6, 0, 0));
  // An id is the camp times 100 plus a slot from 1 to 6. Here 100 and 200 have slot 0, 107 has
  // slot 7, and the rest name no camp; they give the zero vector and a null anchor.
  for (int bad : {200, 107, 100, 0, -5, 999}) {
    EXPECT_EQ(scene->GetPlayerPos(bad), Vector3::Zero) << bad;
    EXPECT_EQ(scene->GetPlayerRootTrans(bad), nullptr) << bad;
  }
  // Slots count from 1 and the lists from 0, so slot 3 is at index 2.
  EXPECT_EQ(scene->GetPlayerRootTrans(203), scene->ePosGoList[2].Get());
  // Anchors moved later are not reflected in the captured positions.
  scene->mPosGoList[0]->SetPosition({50, 0, 50});
  EXPECT_EQ(scene->GetPlayerPos(101), Vector3(1, 0, 0));
  // A camp that is neither 0 nor 1 resolves to side 2, even 3 and -1.
  for (int camp : {2, 3, -1}) {
    EXPECT_EQ(scene->GetCampCenterTransform(camp), scene->campCenter2.Get()) << camp;
    EXPECT_EQ(scene->GetCampCasterTransform(camp), scene->castCenter2.Get()) << camp;
  }
  EXPECT_EQ(scene->GetCampCenterTransform(0), scene->worldCenter.Get());
  EXPECT_EQ(scene->GetCampCasterTransform(1), scene->castCenter1.Get());
}

TEST_F(FightFlowTest, DeathHidesTheModelAfterTwoSecondsUnlessTheUnitRevives) {
  PlaceUnits();
  attacker->Dead();
  attacker->Dead();  // the first hide is replaced, not doubled
  // 45 steps are 1.5 s, short of the 2 s. The 60 steps after the revival pass the moment at which
  // the hide was due, so a hide still pending would show.
  Step(45);
  attacker->DoRelive();
  Step(60);
  EXPECT_TRUE(attacker->model->ActiveSelf());
  EXPECT_FALSE(attacker->isDead);
  attacker->Dead();
  // The hide is due after 60 steps: 58 must still show the model, and 62 must not.
  Step(58);
  EXPECT_TRUE(attacker->model->ActiveSelf());
  Step(4);
  EXPECT_FALSE(attacker->model->ActiveSelf());
  EXPECT_EQ(attacker->GetStatusEffParent(4), nullptr);
  EXPECT_EQ(attacker->GetStatusEffParent(1), attacker->skillCom->GetTransformNode("EffectPoint"));
}

// Skill 2: two blocks whose last events are at frames 12 and 30 and nothing to count; skill 3: a
// projectile with a flight time of 0 against no enemies, and a hit effect at the camp of a first target.
constexpr const char* kBudgetTimeline = R"({"SkillList": [
  {"Id": 2, "Blocks": [
    {"AniName": "attack.QVAni", "Events": [{"FrameId": 3, "EventName": "BeHurtAct"}, {"FrameId": 12, "EventName": "BeHurtAct"}]},
    {"AniName": "extenframe", "Events": [{"FrameId": 30, "EventName": "UseSkill", "BoolParams0": false}]},
    {"AniName": "extenframe"}]},
  {"Id": 3, "Blocks": [{"AniName": "attack.QVAni", "Events": [
    {"FrameId": 1, "EventName": "Trajectory", "StrParam0": "Effect/arrow", "DoubleParams0": 0},
    {"FrameId": 2, "EventName": "PlayEffect", "StrParam0": "Effect/hit", "DoubleParams0": 3, "DoubleParams1": 0.2}]}]}
]})";

TEST_F(FightFlowTest, CountsBudgetsAndFightSpeedListeners) {
  PlaceUnits();
  auto skills = Zal::Skill::ReadSkills(kBudgetTimeline, "1001");
  ASSERT_TRUE(skills);
  // Replaces the skills of the shared timeline for this unit, so ids 2 and 3 exist here and 9 does
  // not.
  attacker->skillCom->SkillPlayer()->SetGSkills(skills);
  engine::LogCapture log;
  // 84 is twice the sum of the blocks' last event frames, 12 + 30 = 42. The third block has no
  // events and adds nothing.
  EXPECT_EQ(FightManager::GetFrameMax(attacker, 2), 84);
  // A skill that the unit does not have gets the fixed budget of 400 frames.
  EXPECT_EQ(FightManager::GetFrameMax(attacker, 9), 400);
  EXPECT_EQ(FightManager::GetUseSkillCountBySkillActionIndex(attacker, 2), 0);
  EXPECT_EQ(FightManager::GetUseSkillCountBySkillActionIndex(attacker, 0), 0);
  // This has to come before the call for skill 9, which writes an error into the same capture.
  EXPECT_TRUE(log.Entries().empty()) << "a count of 0 and skill 0 are silent";
  EXPECT_EQ(FightManager::GetUseSkillCountBySkillActionIndex(attacker, 9), 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[策划][美术]:角色101，第9个动作没有配置飘字技能事件"));

  int calls = 0;
  float heard = 0;
  // The listener is shared because the fight manager recognises it by its pointer: adding it twice
  // still gives one call, and removing it once ends the calls.
  auto listener = std::make_shared<std::function<void(float)>>([&](float v) {
    ++calls;
    heard = v;
  });
  FightManager::AddFightSpeedEventListenr(listener);
  FightManager::AddFightSpeedEventListenr(listener);
  FightManager::Instance()->fightSpeed(2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(heard, 2.0f);
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 2.0f);
  FightManager::RemoveFightSpeedEventListenr(listener);
  FightManager::Instance()->fightSpeed(0);
  EXPECT_EQ(calls, 1);
  EXPECT_GT(FightManager::SpeedDivisor(), 0.0f) << "a speed of 0 divides as the smallest positive one";
  // Back to 1, so that the attack below runs at normal speed and not at 0.
  FightManager::Instance()->fightSpeed(1);

  // A projectile that flies no time against no enemies still makes its counted damage point; a camp effect
  // without a first target makes nothing, yet dies after its lifetime.
  FightManager::DoOperation(attacker, {}, {}, 3);
  // The projectile counts as a damage point even with no enemies, and the PlayEffect does not.
  EXPECT_EQ(FightManager::GetArtCount(), 1);
  int steps = 0;
  while (FightManager::isPlaying && steps++ < 300) Step();
  // Ten steps are 0.33 s, enough for the effect's 0.2 s lifetime should the attack end before it.
  Step(10);
  EXPECT_EQ(Eval<std::string>(L(), "Damage()"), "1,1");
  for (const auto& handler : Zal::Skill::SkillEventManager::Inst().eventList)
    EXPECT_TRUE(handler->IsDead()) << handler->GetType().FullName();
  EXPECT_EQ(scene->campCenter2->ChildCount(), 0);

  // Clearing between rounds keeps the units; leaving the fight removes them.
  FightManager::Instance()->Clear(false);
  EXPECT_TRUE(Zal::Skill::SkillEventManager::Inst().eventList.empty());
  EXPECT_NE(RoleManager::GetSceneEntityById(101), nullptr);
  FightManager::Instance()->Clear(true);
  EXPECT_EQ(RoleManager::GetSceneEntityById(101), nullptr);
  EXPECT_TRUE(RoleManager::fighters.empty());
}

TEST_F(FightFlowTest, AnIdleModeFighterReplacesARegisteredIdSilently) {
  PlaceUnits();
  engine::Transform* parent = engine::SceneObject::Create("guaji")->GetTransform();
  RoleManager::Instance()->AddGuaJiFighter(101, 1001, parent);
  // The idle unit reports through LiLianPanel.CreateFighterEnd once it is made, so the loop waits
  // for that entry, for at most 10 steps.
  for (int i = 0; i < 10 && Eval<int>(L(), "#LiLianPanel.ended") == 0; ++i) Step();
  EXPECT_EQ(Eval<std::string>(L(), "table.concat(LiLianPanel.ended, ',')"), "101");
  SceneEntity* idle = RoleManager::GetSceneEntityById(101);
  ASSERT_NE(idle, nullptr);
  // The lookup by id now gives the new unit, while the earlier one still exists under the attacker
  // pointer.
  EXPECT_NE(idle, attacker);
  EXPECT_EQ(idle->Trans->Parent(), parent);
  EXPECT_EQ(idle->charData->shape, "1001");
  EXPECT_TRUE(idle->skillCom);
  EXPECT_EQ(Eval<std::string>(L(), "table.concat(FightData.deleted, ',')"), "") << "no script call";
  EXPECT_EQ(RoleManager::fighters.size(), 2u) << "the earlier unit stays listed";
}

TEST(SkillConstTest, PlacesFacingsAndSizesOfBothSides) {
  // The lists are indexed by id less the first id of the side: 101 is index 0 on the left, 206 is
  // index 5 on the right. Rotations and scales hold the left side at 0 and the right side at 1.
  EXPECT_EQ(SkillConst::FIGHT_LEFT_POS_LIST[101 - 101], Vector3(100.7f, 0, 91.9f));
  EXPECT_EQ(SkillConst::FIGHT_ROTATIONS[0].y, 50);
  EXPECT_EQ(SkillConst::FIGHT_SCALES[0], 1.0f);
  EXPECT_EQ(SkillConst::FIGHT_RIGHT_POS_LIST[206 - 201], Vector3(111, 0, 130));
  EXPECT_EQ(SkillConst::FIGHT_ROTATIONS[1].y, 230);
  EXPECT_EQ(SkillConst::FIGHT_SCALES[1], 1.1f);
}

TEST(EntityDataTest, AbsentKeysGiveZeroesAndClearKeepsTheHitPoints) {
  EntityData d;
  // A fresh record starts at a rate of 0, while Clear below sets it to 1, so the two states are
  // not the same.
  EXPECT_EQ(d.hprate, 0.0f);
  EXPECT_EQ(d.GetIntValue("none"), 0);
  EXPECT_EQ(d.GetStringValue("none"), "");
  EXPECT_FALSE(d.GetBoolValue("none"));
  d.SetKeyValue("n", engine::Value(2.5));
  d.SetKeyValue("t", engine::Value(std::string("17")));
  d.SetKeyValue("bad", engine::Value(std::string("x")));
  // Values are converted on reading: 2.5 rounds to the even 2, the text "17" is parsed, and text
  // that is no number gives 0 instead of failing.
  EXPECT_EQ(d.GetIntValue("n"), 2) << "halves go to the even neighbour";
  EXPECT_EQ(d.GetIntValue("t"), 17);
  EXPECT_EQ(d.GetIntValue("bad"), 0);
  EXPECT_FLOAT_EQ(d.GetFloatValue("t"), 17.0f);
  d.hp = 40;
  d.hpMax = 90;
  d.camp = 2;
  d.name = "x";
  // Clear empties the camp, the name and the keyed values but leaves hp and hpMax, so a caller
  // that reuses the record has to set those two itself.
  d.Clear();
  EXPECT_EQ(d.hprate, 1.0f);
  EXPECT_EQ(d.hp, 40);
  EXPECT_EQ(d.hpMax, 90);
  EXPECT_EQ(d.camp, 0);
  EXPECT_EQ(d.name, "");
  EXPECT_TRUE(d.GetValueByKey("n").IsNil());
}

}  // namespace
}  // namespace zr5::test
