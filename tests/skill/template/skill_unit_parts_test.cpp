/*
 * Casts small skills assembled from JSON templates and steps the game frame by frame, 30 frames to
 * the second, to see when a part ends and what it leaves behind. The fixture's cast helper creates
 * a skill and then sets it up with a kind number, which decides whether its parts start, take a
 * hit or are cleared. Results are read from a part's destroyed flag, the phase number published on
 * the skill, and the log, where a hit reaction shows as a missing-clip message.
 */
#include "skill/template/skill_unit_parts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "fight/pose/ani_player.h"
#include "skill/skill_component.h"
#include "template_skill_fixture.h"

namespace zr5::test {
namespace {

using engine::SceneObject;

class SkillUnitPartsTest : public TemplateSkillTest {
 protected:
  // A part that outlasts the test, so that the skill stays to be looked at.
  static Json Keep() { return Part("Tests.TestWaitPart", {{"delay", 1000}}); }
  void SetUp() override {
    TemplateSkillTest::SetUp();
    // Every template pairs the part under test with the waiting part. The waiting part keeps the
    // component count above zero, so the skill and its ended part can still be read after the part
    // is over.
    Templates({
        {"phases",
         Json::array({Part("Skill"), Keep(), Part("SkillTargetDuanCount", {{"delays", {0.2, 0.5, 0.9}}})})},
        {"noPhases", Json::array({Part("Skill"), Keep(), Part("SkillTargetDuanCount")})},
        {"retreat", Json::array({Part("Skill"), Keep(), Part("SkillPlayHurtRetreat", {{"delay", 0.3}})})},
        {"byTime", Json::array({Part("Skill"), Keep(),
                                Part("SkillPlayTargetAnimateByTime", {{"delay", 0.1}, {"state", 5}})})},
        {"byTimeNone", Json::array({Part("Skill"), Keep(), Part("SkillPlayTargetAnimateByTime")})},
        {"attack", Json::array({Part("Skill"), Keep(), Part("SkillPlayTargetAnimate", {{"state", 2}})})},
        {"hurt",
         Json::array({Part("Skill"), Keep(),
                      Part("SkillPlayTargetAnimate", {{"state", 5}, {"delay", 0.2}, {"duanCnt", 1}})})},
        {"start", Json::array({Part("Skill"), Keep(), Part("SkillPlayStartAnimate", {{"delay", 0.5}})})},
    });
    caster = Unit(101, "Self_101");
    // Targets whose hit reaction shows in the log: their pose players have no hurt clip.
    for (int id : {201, 202, 203}) {
      SceneEntity* unit = Unit(id, "Player_" + std::to_string(id));
      SceneObject* model = SceneObject::Create("model", unit->GetTransform());
      model->AddComponent<QV::Ostrel::AniPlayer>();
      unit->model = model;
      unit->skillCom = std::make_unique<SkillComponent>(unit);
      unit->skillCom->Init(model->GetTransform());
    }
    Step();
  }

  // The groups are {201, 202} and {203, 201}, so a reaction played once on either group adds two
  // log entries. Kind 2 starts the parts. A failed cast is reported with EXPECT because gtest's
  // ASSERT macros cannot be used in a function that returns a value.
  Skill* Play(const std::string& name, int kind = 2) {
    Skill* skill = Caster(caster)->StartSkill(++lastId, name, 201, {}, false, {{201, 202}, {203, 201}}, {});
    EXPECT_NE(skill, nullptr) << name;
    if (skill) Caster(caster)->SetSkillInfo(skill, kind, false);
    return skill;
  }
  template <typename T>
  static T* PartOf(Skill* skill) {
    return skill->GetSceneObject()->GetComponent<T>();
  }
  // Hit reactions so far.
  static int Reactions(const engine::LogCapture& log) {
    int n = 0;
    for (const auto& e : log.Entries())
      if (e.message.find("No clip:hurt.QVAni") != std::string::npos) ++n;
    return n;
  }

  SceneEntity* caster = nullptr;
  int lastId = 0;
};

TEST_F(SkillUnitPartsTest, ThePhaseCountFollowsTheStretchedDelaysAndEndsWithTheLongest) {
  Skill* skill = Play("phases");
  auto* count = PartOf<SkillTargetDuanCount>(skill);
  std::vector<int> seen;  // the published phase after each of 30 frames
  // Stops as soon as the part ends, so the last value recorded is the one it left. The limit of 30
  // frames keeps a part that fails to end from looping forever.
  for (int f = 1; f <= 30 && !count->destroyed; ++f) {
    Step();
    seen.push_back(skill->curDuanCnt);
  }
  ASSERT_TRUE(count->destroyed);
  // 0.9 s at 30 frames per second is 27 frames; one frame either way allows for rounding in the
  // summed frame times.
  EXPECT_NEAR(static_cast<int>(seen.size()), 27, 1) << "ends at 0.9 s";
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const float t = static_cast<float>(i + 1) / 30;
    // The phase is the index of the last delay passed, so reaching 0.2 s still gives 0 and
    // reaching 0.5 s gives 1. Frames within 0.01 s of a change, such as frame 15 at exactly 0.5 s,
    // are left unchecked.
    if (t < 0.49f) {
      EXPECT_EQ(seen[i], 0) << t;
    } else if (t > 0.51f && t < 0.89f) {
      EXPECT_EQ(seen[i], 1) << t;
    }
  }
  EXPECT_EQ(seen.back(), 2);

  // At fight speed 1.5 the delays are stretched when started.
  FightManager::Instance()->fightSpeed(1.5f);
  Skill* fast = Play("phases");
  // At speed 1.5 each delay is halved rather than divided by the speed: 0.2 becomes 0.1, where a
  // division would give 0.133.
  const auto& delays = PartOf<SkillTargetDuanCount>(fast)->delays;
  ASSERT_EQ(delays.size(), 3u);
  EXPECT_NEAR(delays[0], 0.1f, 1e-6f);
  EXPECT_NEAR(delays[1], 0.25f, 1e-6f);
  EXPECT_NEAR(delays[2], 0.45f, 1e-6f);
  EXPECT_NEAR(PartOf<SkillTargetDuanCount>(fast)->maxDelay, 0.45f, 1e-6f);
}

TEST_F(SkillUnitPartsTest, APhaseCountNeverStartedOrWithoutDelaysWritesOnceAndEnds) {
  for (const auto& [name, kind] : std::vector<std::pair<std::string, int>>{{"phases", 1}, {"noPhases", 2}}) {
    Skill* skill = Play(name, kind);
    // No delay index here reaches 7, so reading 0 afterwards proves that the part wrote the value.
    skill->curDuanCnt = 7;
    Step();
    EXPECT_TRUE(PartOf<SkillTargetDuanCount>(skill)->destroyed) << name;
    EXPECT_EQ(skill->curDuanCnt, 0) << name;
  }
}

TEST_F(SkillUnitPartsTest, TheRetreatHoldsTheSkillForItsDelayAndRetreatTime) {
  Skill* skill = Play("retreat");
  auto* retreat = PartOf<SkillPlayHurtRetreat>(skill);
  int frames = 0;
  while (!retreat->destroyed && frames < 60) {
    Step();
    ++frames;
  }
  // The 0.3 s delay takes 9 frames; the other 6 or so are the retreat itself, about 0.2 s.
  EXPECT_NEAR(frames, 15, 1) << "about 0.5 s";
  EXPECT_EQ(caster->GetTransform()->LocalPosition(), engine::Vector3::Zero);
}

TEST_F(SkillUnitPartsTest, TimedHitReactionsPlayOnTheWholeGroupAndLogTheEndedFlag) {
  engine::LogCapture log;
  Skill* skill = Play("byTime");
  // Two frames are 0.067 s, short of the 0.1 s delay; two more make 0.133 s.
  Step(2);
  EXPECT_EQ(Reactions(log), 0);
  Step(2);
  EXPECT_EQ(Reactions(log), 2) << "both targets of group 0";
  EXPECT_TRUE(PartOf<SkillPlayTargetAnimateByTime>(skill)->destroyed);
  EXPECT_TRUE(log.Contains("=======333=======False"));
  EXPECT_TRUE(log.Contains("=======444=======True"));

  // Without a state nothing plays and nothing is logged.
  log.Clear();
  Skill* none = Play("byTimeNone");
  Step();
  EXPECT_TRUE(PartOf<SkillPlayTargetAnimateByTime>(none)->destroyed);
  EXPECT_EQ(Reactions(log), 0);
  EXPECT_FALSE(log.Contains("=======333======="));
}

TEST_F(SkillUnitPartsTest, OnlyTheHurtStatePlaysAndAHitAndACountdownPlayItOnce) {
  engine::LogCapture log;
  Skill* attack = Play("attack");
  Step();
  EXPECT_TRUE(PartOf<SkillPlayTargetAnimate>(attack)->destroyed);
  EXPECT_EQ(Reactions(log), 0);

  // The hit message schedules the reaction after the delay; the countdown would play it too.
  Skill* hurt = Play("hurt");
  auto* part = PartOf<SkillPlayTargetAnimate>(hurt);
  hurt->GetSceneObject()->SendMessage("ApplyTargetEvent");
  // Ten frames outlast the 0.2 s delay on both routes, so a second play would raise the count to
  // 4.
  Step(10);
  EXPECT_TRUE(part->destroyed);
  EXPECT_EQ(Reactions(log), 2) << "group 1 once";
  // The skill began with three components. A part that ended twice would have brought the count
  // down to 1.
  EXPECT_EQ(hurt->componentCount(), 2) << "ended once";

  // "ClearTargetEvent" ends it without playing.
  log.Clear();
  // Kind 3 clears the part during setup, so it is over before a frame has passed.
  Skill* cleared = Play("hurt", 3);
  EXPECT_TRUE(PartOf<SkillPlayTargetAnimate>(cleared)->destroyed);
  Step(10);
  EXPECT_EQ(Reactions(log), 0);
}

TEST_F(SkillUnitPartsTest, TheStartAnimationEndsWithItsCountdown) {
  FightManager::Instance()->fightSpeed(2);  // 0.5 s at twice the speed, frames twice as long
  Skill* skill = Play("start");
  // At speed 2 the delay is 0.25 s and a frame lasts 1/15 s: three frames make 0.2 s, four make
  // 0.267 s.
  Step(3);
  EXPECT_FALSE(PartOf<SkillPlayStartAnimate>(skill)->destroyed);
  Step(1);
  EXPECT_TRUE(PartOf<SkillPlayStartAnimate>(skill)->destroyed);
}

}  // namespace
}  // namespace zr5::test
