/*
 * Checks the eases and paths that flights follow, and then the skill parts that move effects or
 * the caster. The fixture places two units with mounts one unit up, so a straight flight runs from
 * (0, 1, 0) to (0, 1, 10). A test plays a template, steps through the start and the flight, and
 * compares positions, end and number of hits. A HitCounter in the templates never ends, which
 * keeps the skill object and its finished movers readable. Effects lists what is still spawned
 * from the shared pool and so shows whether a flight gave its effect back.
 */
#include "skill/template/skill_movers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/pool/spawn_pool.h"
#include "skill/skill_effect_cache.h"
#include "skill/template/skill_path.h"
#include "support/vector_expect.h"
#include "template_skill_fixture.h"
#include "view/effects/effect_lifetime.h"

namespace zr5::test {
namespace {

using engine::Handle;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

// Counts the hit messages the skill object hears; it never ends, so the skill stays to be looked at.
class HitCounter : public SkillBase {
  ZR5_TYPE(HitCounter, SkillBase, "Tests.HitCounter")

 public:
  // The event reaches the part by its method name, so it has to be described here to be counted.
  static void Describe(engine::TypeBuilder<HitCounter>& t) {
    t.Method("ApplyTargetEvent", &HitCounter::ApplyTargetEvent);
  }
  void ApplyTargetEvent() { ++applied; }
  int applied = 0;
};

nlohmann::json Effect(const std::string& name) {
  return {{"asset", name}};
}

TEST(SkillPathTest, EasesByTheirStoredNumbers) {
  struct Case {
    EaseType ease;
    float t, expected;
  };
  // At 0.5 easeInQuad gives 0.5 * 0.5 = 0.25 and easeOutQuad 1 - 0.25 = 0.75. Results stay put
  // beyond the ends: the spring at 1.5 gives 1 and the unknown number 77 at -1 gives 0. Punch
  // comes out linear, 0.4 for 0.4.
  for (const Case& c :
       {Case{EaseType::linear, 0.3f, 0.3f}, Case{EaseType::easeInQuad, 0.5f, 0.25f},
        Case{EaseType::easeOutQuad, 0.5f, 0.75f}, Case{EaseType::easeInCubic, 0.5f, 0.125f},
        Case{EaseType::easeInSine, 1, 1}, Case{EaseType::easeOutBounce, 1, 1}, Case{EaseType::spring, 0, 0},
        Case{EaseType::spring, 1, 1}, Case{EaseType::spring, 1.5f, 1}, Case{EaseType::punch, 0.4f, 0.4f},
        Case{EaseType::punch, 1.4f, 1}, Case{static_cast<EaseType>(77), -1, 0}}) {
    EXPECT_NEAR(SkillPath::Ease(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;
  }
  // The spring overshoots before it settles.
  EXPECT_GT(SkillPath::Ease(EaseType::spring, 0.5f), 1.0f);
}

// The number of points picks the kind of curve: one stands still, two make a line, three a
// quadratic, four a cubic, and five a spline. For the quadratic at 0.5 the height is half the
// control point's 4, so 2.
TEST(SkillPathTest, PathsOfOneToManyPoints) {
  using SkillPath::PointOnPath;
  ExpectVectorNear(PointOnPath({{1, 2, 3}}, 0.7f), {1, 2, 3}, 1e-6f);
  ExpectVectorNear(PointOnPath({{0, 0, 0}, {10, 0, 0}}, 0.25f), {2.5f, 0, 0}, 1e-5f);
  // The ease is applied to the time first: 0.5 becomes 0.25, a quarter of the line.
  ExpectVectorNear(PointOnPath({{0, 0, 0}, {10, 0, 0}}, 0.5f, EaseType::easeInQuad), {2.5f, 0, 0}, 1e-5f);
  // Quadratic: the control point pulls the middle half way.
  ExpectVectorNear(PointOnPath({{0, 0, 0}, {5, 4, 0}, {10, 0, 0}}, 0.5f), {5, 2, 0}, 1e-5f);
  // Cubic.
  ExpectVectorNear(PointOnPath({{0, 0, 0}, {0, 4, 0}, {10, 4, 0}, {10, 0, 0}}, 0.5f), {5, 3, 0}, 1e-5f);
  // A spline through five points walked by length: the inner points at their share of the length.
  const std::vector<Vector3> five{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {6, 0, 0}, {10, 0, 0}};
  // The points lie at lengths 0, 1, 3, 6 and 10, so 0.6 of the path is the fourth point. Equal
  // time per segment would put it elsewhere: 0.6 of four segments is 2.4, between the third and
  // fourth.
  ExpectVectorNear(PointOnPath(five, 0.1f), {1, 0, 0}, 1e-4f);
  ExpectVectorNear(PointOnPath(five, 0.6f), {6, 0, 0}, 1e-4f);
  ExpectVectorNear(PointOnPath(five, 1), {10, 0, 0}, 1e-4f);
  ExpectVectorNear(PointOnPath(five, 0), {0, 0, 0}, 1e-4f);
  EXPECT_NEAR(SkillPath::PathLength(five), 10, 1e-3f);
  EXPECT_NEAR(SkillPath::PathLength({{0, 0, 0}, {0, 0, 0}, {4, 0, 0}}), 4, 1e-3f);
  EXPECT_EQ(SkillPath::PathLength({{1, 1, 1}}), 0);
  ExpectVectorNear(PointOnPath({}, 0.5f), {0, 0, 0}, 0);
}

class SkillMoversTest : public TemplateSkillTest {
 protected:
  void SetUp() override {
    TemplateSkillTest::SetUp();
    engine::TypeRegistry::Register<ParticleDieDeal>();
    engine::TypeRegistry::Register<HitCounter>();
    const Json fire = Effect("fire");
    // Fields left out keep their defaults: "zero" gives no time and "arc" no start mount.
    // sendTargetEvent is set in "inSpeed", "speedAdd", "toPosition" and "curveTime", which several
    // hit counts below depend on.
    Templates(
        {
            {"inTime", Json::array({Part("Skill"),
                                    Part("SkillMoveToTargetInTime", {{"particle", fire},
                                                                     {"mountOfStartGo", "AtkPoint"},
                                                                     {"mountOfTargetGo", "HurtPoint"},
                                                                     {"time", 2}}),
                                    Part("Tests.HitCounter")})},
            {"inSpeed", Json::array({Part("Skill"),
                                     Part("SkillMoveToTargetInSpeed", {{"particle", fire},
                                                                       {"mountOfStartGo", "AtkPoint"},
                                                                       {"mountOfTargetGo", "HurtPoint"},
                                                                       {"speed", 30},
                                                                       {"sendTargetEvent", true}}),
                                     Part("Tests.HitCounter")})},
            {"speedAdd",
             Json::array({Part("Skill"),
                          Part("SkillMoveToTargetInSpeedAdd", {{"flyParticle", fire},
                                                               {"targetParticle", Effect("spark")},
                                                               {"mountOfStartGo", "AtkPoint"},
                                                               {"mountOfTargetGo", "HurtPoint"},
                                                               {"speedAdd", 10},
                                                               {"sendTargetEvent", true}}),
                          Part("Tests.HitCounter")})},
            {"toPosition", Json::array({Part("Skill"),
                                        Part("SkillMoveToPositionInSpeed", {{"particle", fire},
                                                                            {"mountOfStartGo", "AtkPoint"},
                                                                            {"speed", 60},
                                                                            {"sendTargetEvent", true}}),
                                        Part("Tests.HitCounter")})},
            {"arc", Json::array({Part("Skill"), Part("Tests.HitCounter"),
                                 Part("SkillMoveToPositionInTime", {{"particle", fire},
                                                                    {"time", 1},
                                                                    {"pathMiddleOffset", {0, 4, 0}},
                                                                    {"pathEndOffset", {0, 1, 0}}})})},
            {"curveSpeed", Json::array({Part("Skill"),
                                        Part("SkillCurveToTargetInSpeed", {{"particle", fire},
                                                                           {"mountOfStartGo", "AtkPoint"},
                                                                           {"mountOfTargetGo", "HurtPoint"},
                                                                           {"speed", 30},
                                                                           {"deviationDegree", {0, 30, 0}}}),
                                        Part("Tests.HitCounter")})},
            {"curveTime", Json::array({Part("Skill"),
                                       Part("SkillCurveToTargetInTime", {{"particle", fire},
                                                                         {"mountOfStartGo", "AtkPoint"},
                                                                         {"mountOfTargetGo", "HurtPoint"},
                                                                         {"time", 1},
                                                                         {"deviationDegree", {0, 45, 0}},
                                                                         {"sendTargetEvent", true}}),
                                       Part("Tests.HitCounter")})},
            {"out",
             Json::array({Part("Skill"), Part("Tests.HitCounter"),
                          Part("SkillPlayerMoveToPosistionInTime", {{"time", 0.5}, {"easeType", 1}})})},
            {"back", Json::array({Part("Skill"), Part("Tests.HitCounter"),
                                  Part("SkillPlayerMoveBackInTime", {{"time", 0.5}})})},
            {"slow",
             Json::array({Part("Skill"), Part("Tests.HitCounter"),
                          Part("SkillMoveToTargetInTime", {{"particle", fire}, {"delay", 1}, {"time", 1}}),
                          Part("SkillPlayerMoveToPosistionInTime", {{"delay", 1}, {"time", 5}})})},
            {"zero", Json::array({Part("Skill"), Part("Tests.HitCounter"),
                                  Part("SkillMoveToTargetInTime", {{"particle", fire}})})},
            {"dark",
             Json::array({Part("Skill"), Part("Tests.HitCounter"),
                          Part("SkillMoveToTargetInSpeed", {{"particle", fire}, {"enableParticle", false}}),
                          Part("SkillCurveToTargetInTime", {{"particle", fire}, {"enableParticle", false}}),
                          Part("SkillPlayerMoveBackInTime", {{"time", 1}, {"enableParticle", false}})})},
        },
        {"fire", "spark"});
    caster = Unit(101, "Self_101", {0, 0, 0});
    atk = SceneObject::Create("AtkPoint", caster->GetTransform())->GetTransform();
    atk->SetLocalPosition({0, 1, 0});
    target = Unit(201, "Player_201", {0, 0, 10});
    SceneObject* model = SceneObject::Create("model", target->GetTransform());
    hurt = SceneObject::Create("HurtPoint", model->GetTransform())->GetTransform();
    hurt->SetLocalPosition({0, 1, 0});
    target->model = model;
    Step();
  }

  // Casts on unit 201 with the skill position (6, 0, 0) and 201 as the one hit group. feedback
  // true is a cast the server confirms; movePos is where the caster movers go out to.
  Skill* Play(const std::string& name, int kind = 2, bool feedback = false, Vector3 movePos = {}) {
    Skill* skill = Caster(caster)->StartSkill(++lastId, name, 201, {6, 0, 0}, feedback, {{201}}, movePos);
    EXPECT_NE(skill, nullptr) << name;
    if (skill) Caster(caster)->SetSkillInfo(skill, kind, false);
    return skill;
  }
  template <typename T>
  static T* PartOf(Skill* skill) {
    return skill->GetSceneObject()->GetComponent<T>();
  }
  static HitCounter* Hit(Skill* skill) { return PartOf<HitCounter>(skill); }
  static std::vector<Transform*> Effects() {
    engine::SpawnPool* pool = engine::SpawnPools::Find("SkillEffect");
    std::vector<Transform*> out;
    if (!pool) return out;
    // Walks the pools of all templates, as flight and target effects come from different ones;
    // effects handed back are not in Spawned.
    for (const auto& [name, templates] : pool->TemplatePools())
      for (Transform* t : templates->Spawned()) out.push_back(t);
    return out;
  }
  // The distance of p from the line through a and b.
  static float OffLine(Vector3 p, Vector3 a, Vector3 b) {
    const Vector3 d = (b - a).Normalized();
    const Vector3 v = p - a;
    // Takes away the share of v along the line and measures the rest. For p = (3, 4, 0) and a line
    // along x from the origin, 3 is removed and 4 remains.
    return (v - d * Vector3::Dot(v, d)).Magnitude();
  }

  SceneEntity* caster = nullptr;
  SceneEntity* target = nullptr;
  Transform* atk = nullptr;
  Transform* hurt = nullptr;
  int lastId = 0;
};

TEST_F(SkillMoversTest, ATimedFlightFollowsAWalkingTargetAndGoesBackToThePoolWithoutAHit) {
  Skill* skill = Play("inTime");
  auto* mover = PartOf<SkillMoveToTargetInTime>(skill);
  Step();  // the start step
  ASSERT_EQ(mover->state, SkillMoveState::move);
  const Vector3 start = atk->Position();
  Transform* effect = mover->particleGo.Get();
  ASSERT_NE(effect, nullptr);
  // 59 frames are 1.97 s, just short of the 2 s flight, so the mover must still be running
  // throughout.
  for (int f = 0; f < 59; ++f) {
    // Moved before the step so that the mover sees this frame's position, which the checks below
    // also use.
    target->GetTransform()->SetLocalPosition(target->GetTransform()->LocalPosition() + Vector3(0.1f, 0, 0));
    Step();
    ASSERT_FALSE(mover->destroyed) << "frame " << f;
    EXPECT_LT(OffLine(effect->Position(), start, hurt->Position()), 1e-3f) << "frame " << f;
    // The share of the way covered equals the share of time used, measured against the target's
    // place of this frame: at curTime 1 the effect is half way to wherever the mount is.
    EXPECT_NEAR(Vector3::Distance(start, effect->Position()) / Vector3::Distance(start, hurt->Position()),
                mover->curTime / 2, 1e-3f);
  }
  EXPECT_EQ(Effects().size(), 1u);
  Step(2);  // 2 s of flight, give or take the rounding of the frames' sum
  // The mover can still be read after its end because HitCounter holds the skill object.
  EXPECT_TRUE(mover->destroyed);
  EXPECT_TRUE(Effects().empty()) << "returned to the pool";
  EXPECT_EQ(Hit(skill)->applied, 0);
}

TEST_F(SkillMoversTest, SpeedMoversHitUnlessTheServerConfirmsTheCast) {
  Skill* plain = Play("inSpeed");
  // Confirmed by the server: the mover flies and ends as usual but sends no hit of its own.
  Skill* confirmed = Play("inSpeed", 2, true);
  // 0.67 s at 30 per second covers 20 units, twice the distance between the mounts.
  Step(20);  // 9 units at 30 per second
  for (Skill* s : {plain, confirmed}) EXPECT_TRUE(PartOf<SkillMoveToTargetInSpeed>(s)->destroyed);
  EXPECT_EQ(Hit(plain)->applied, 1);
  EXPECT_EQ(Hit(confirmed)->applied, 0);
  ASSERT_EQ(Effects().size(), 2u) << "both effects are left where they arrived";
  for (Transform* e : Effects()) ExpectVectorNear(e->Position(), hurt->Position(), 0.011f);

  // To the skill's position: a confirmed cast marks the message instead.
  Skill* to = Play("toPosition", 2, true);
  Skill* toPlain = Play("toPosition");
  Step(10);
  EXPECT_TRUE(PartOf<SkillMoveToPositionInSpeed>(to)->sendMessage);
  EXPECT_EQ(Hit(to)->applied, 0);
  EXPECT_EQ(Hit(toPlain)->applied, 1);
  EXPECT_FALSE(PartOf<SkillMoveToPositionInSpeed>(toPlain)->sendMessage);
}

TEST_F(SkillMoversTest, TheCurveAtSpeedHitsEvenWhenItsMessageWasSwitchedOff) {
  Skill* skill = Play("curveSpeed", 0);  // kind 0 clears sendTargetEvent
  auto* mover = PartOf<SkillCurveToTargetInSpeed>(skill);
  // The flag is seen to be off before the flight, so the hit counted at the end does not depend on
  // it.
  EXPECT_FALSE(mover->sendTargetEvent);
  Step(2);
  Transform* effect = mover->particleGo.Get();
  ASSERT_NE(effect, nullptr);
  float highest = 0;
  for (int f = 0; f < 60 && !mover->destroyed; ++f) {
    Step();
    if (!mover->destroyed) highest = std::max(highest, effect->Position().y);
  }
  EXPECT_TRUE(mover->destroyed);
  // Both mounts are at height 1, so a straight flight would never rise above that.
  EXPECT_GT(highest, 2.0f) << "the path bends upwards";
  EXPECT_EQ(Hit(skill)->applied, 1);
}

TEST_F(SkillMoversTest, TheAcceleratingFlightCoversHalfTheGrowthTimesTheTimeSquared) {
  target->GetTransform()->SetLocalPosition({0, 0, 40});
  Skill* skill = Play("speedAdd");
  auto* mover = PartOf<SkillMoveToTargetInSpeedAdd>(skill);
  Step();  // the start step
  Transform* effect = mover->particleGo.Get();
  ASSERT_NE(effect, nullptr);
  auto* end = effect->GetSceneObject()->GetComponent<ParticleDieDeal>();
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->cachePool, &SkillEffectCache::SkillEffectPool());
  const Handle<Transform> flying(effect);
  const Vector3 start = atk->Position();
  const float h = 1.0f / 30;
  int n = 0;
  while (!mover->destroyed && n < 200) {
    Step();
    ++n;
    if (!mover->destroyed) {
      // 5 is half of speedAdd: after 30 frames, t = 1 s, the effect has flown 5 units, after 60
      // frames 20.
      EXPECT_NEAR(Vector3::Distance(start, effect->Position()), 5 * (n * h) * (n * h), 1e-3f);
    }
  }
  ASSERT_TRUE(mover->destroyed);
  // 40 units to fly, arriving within 1 of the mount.
  EXPECT_GE(5 * (n * h) * (n * h), 39 - 1e-3f);
  EXPECT_LT(5 * ((n - 1) * h) * ((n - 1) * h), 39);
  Step();
  EXPECT_FALSE(flying) << "the effect plays its end (without an animator it goes at once)";
  EXPECT_EQ(Hit(skill)->applied, 1);
  // The target effect under the target's mount.
  int onTarget = 0;
  for (Transform* e : Effects())
    if (e->Parent() == hurt) {
      ++onTarget;
      EXPECT_EQ(e->LocalPosition(), Vector3::Zero);
    }
  EXPECT_EQ(onTarget, 1);
}

TEST_F(SkillMoversTest, FightSpeedTwoZeroesStartedDelaysAndDoublesTheCasterMoversCountdown) {
  FightManager::Instance()->fightSpeed(2);  // the frame's delta doubles too
  Skill* skill = Play("slow");
  auto* flight = PartOf<SkillMoveToTargetInTime>(skill);
  auto* mover = PartOf<SkillCasterMover>(skill);
  // Already 0 before any step: the delay is dropped when the cast starts, not counted down.
  EXPECT_EQ(flight->delay, 0);
  Step();
  EXPECT_EQ(flight->state, SkillMoveState::move);
  // 1 s counted by 1/30 * 2 * 2 per frame.
  Step(6);
  // Seven frames of 0.133 s make 0.93 s, still within the 1 s delay; nine make 1.2 s. Counted at
  // single or double speed, the delay would last 30 or 15 frames.
  EXPECT_EQ(mover->state, SkillMoveState::delay);
  Step(2);
  EXPECT_NE(mover->state, SkillMoveState::delay);
}

TEST_F(SkillMoversTest, TheTimedCurveRisesAQuarterOfTheLineAtHalfTime) {
  Skill* skill = Play("curveTime");
  auto* mover = PartOf<SkillCurveToTargetInTime>(skill);
  Step();
  Transform* effect = mover->particleGo.Get();
  ASSERT_NE(effect, nullptr);
  const Vector3 a = atk->Position(), b = hurt->Position();
  Step(15);  // half a second of flight
  ASSERT_NEAR(mover->curTime, 0.5f, 1e-4f);
  // Here that is (0, 1, 5) raised by 10 / 4, so (0, 3.5, 5). A quadratic curve leaving at 45
  // degrees has its control point half the line's length above the middle and passes half way up
  // to it.
  ExpectVectorNear(effect->Position(), (a + b) / 2 + Vector3(0, Vector3::Distance(a, b) / 4, 0), 1e-3f);
  Step(15);
  EXPECT_TRUE(mover->destroyed);
  EXPECT_EQ(Hit(skill)->applied, 1);
}

TEST_F(SkillMoversTest, TheArcToThePositionIsAFixedCurveUnderTheFightsEffectHolder) {
  Transform* holder = SceneObject::Create("otherSkillEffect")->GetTransform();
  // The holder has to be in place before the cast, as the spawned effect is parented to it.
  FightManager::Instance()->otherEffectParent = holder;
  Skill* skill = Play("arc");
  auto* mover = PartOf<SkillMoveToPositionInTime>(skill);
  Step();
  Transform* effect = mover->particleGo.Get();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->Parent(), holder);
  ASSERT_EQ(mover->path.size(), 3u);
  ExpectVectorNear(mover->path[0], {0, 1, 0}, 1e-5f);  // the default mount "AtkPoint"
  // The middle lies half way between the start and the bare skill position, then takes its own
  // offset: (3, 0.5, 0) + (0, 4, 0). The end offset does not enter, or y would be 5.
  ExpectVectorNear(mover->path[1], {3, 4.5f, 0}, 1e-5f);
  ExpectVectorNear(mover->path[2], {6, 1, 0}, 1e-5f);
  Step(15);
  // At half time that is (3, 2.75, 0): a quarter of each end's height 1 and half of 4.5.
  ExpectVectorNear(effect->Position(), SkillPath::PointOnPath(mover->path, 0.5f), 1e-3f);
  Step(15);
  EXPECT_TRUE(mover->destroyed);
  EXPECT_TRUE(Effects().empty());
}

TEST_F(SkillMoversTest, TheCasterGoesOutAndComesBackExactlyToItsStart) {
  caster->GetTransform()->SetLocalPosition({1, 0, 1});
  Skill* out = Play("out", 2, false, {4, 0, 7});
  ExpectVectorNear(out->orgPos, {1, 0, 1}, 0);
  Step();
  Vector3 last;
  // last is taken before every step, so after the loop it holds the place from before the ending
  // frame.
  while (!PartOf<SkillCasterMover>(out)->destroyed) {
    last = caster->GetTransform()->LocalPosition();
    Step();
  }
  // The ending frame does not move the caster, so the outward mover stops a little short of (4, 0,
  // 7).
  ExpectVectorNear(caster->GetTransform()->LocalPosition(), last, 0);
  EXPECT_GT(Vector3::Distance(last, {4, 0, 7}), 0) << "kept at its last moving frame";
  EXPECT_LT(Vector3::Distance(last, {4, 0, 7}), 0.1f);

  Skill* back = Play("back", 2, false, {4, 0, 7});
  Step(30);
  EXPECT_TRUE(PartOf<SkillCasterMover>(back)->destroyed);
  // Compared without tolerance: the way back lands on the start exactly, unlike the way out.
  EXPECT_EQ(caster->GetTransform()->LocalPosition(), back->orgPos);
}

TEST_F(SkillMoversTest, NoTimeEndsInTheFirstMovingFrameAndEffectsOffEndAtOnce) {
  Skill* zero = Play("zero");
  auto* mover = PartOf<SkillMoveToTargetInTime>(zero);
  // The first step starts the flight and the second is its first moving frame, where a time of
  // zero is already used up.
  Step();
  EXPECT_EQ(mover->state, SkillMoveState::move);
  Step();
  EXPECT_TRUE(mover->destroyed);
  EXPECT_TRUE(Effects().empty());

  Skill* dark = Play("dark");
  // No step has run since Play: with enableParticle off these two end while the cast is being
  // started.
  EXPECT_TRUE(PartOf<SkillMoveToTargetInSpeed>(dark)->destroyed);
  EXPECT_TRUE(PartOf<SkillCurveToTargetInTime>(dark)->destroyed);
  EXPECT_FALSE(PartOf<SkillCasterMover>(dark)->destroyed) << "the caster movers do not check it";
  Step(40);
  EXPECT_TRUE(PartOf<SkillCasterMover>(dark)->destroyed);
  EXPECT_TRUE(Effects().empty());
}

TEST_F(SkillMoversTest, WithoutAMainTargetTheMoversEndAtTheStartAndSendTheirOwnHits) {
  struct Case {
    std::string name;
    int hits;
    // Only the accelerating flight's end puts its hit effect on the group's targets; no flight is spawned.
    std::size_t effects;
  };
  // The "inTime" template does not ask for hits. "curveSpeed" does not either, but its mover sends
  // one when it ends, just as after a full flight.
  for (const Case& c : {Case{"inTime", 0, 0}, Case{"inSpeed", 1, 0}, Case{"speedAdd", 1, 1},
                        Case{"curveSpeed", 1, 0}, Case{"curveTime", 1, 0}}) {
    engine::SpawnPool* pool = engine::SpawnPools::Find("SkillEffect");
    // Effects left by the previous case would otherwise be counted in this one.
    if (pool) pool->DespawnAll();
    // Target id 0 names no main target, while the hit group still holds 201; that is where
    // "speedAdd" puts its effect.
    Skill* skill = Caster(caster)->StartSkill(++lastId, c.name, 0, {}, false, {{201}}, {});
    ASSERT_NE(skill, nullptr);
    Caster(caster)->SetSkillInfo(skill, 2, false);
    Step();
    EXPECT_EQ(Hit(skill)->applied, c.hits) << c.name;
    // Three parts less the mover make two. An end at the start followed by another on the next
    // frame would leave 1.
    EXPECT_EQ(skill->componentCount(), 2) << c.name << " ended once";
    const std::vector<Transform*> effects = Effects();
    EXPECT_EQ(effects.size(), c.effects) << c.name;
    for (Transform* e : effects) EXPECT_EQ(e->Parent(), hurt) << c.name;
  }
}

}  // namespace
}  // namespace zr5::test
