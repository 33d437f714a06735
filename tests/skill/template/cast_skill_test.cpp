/*
 * Starts skills from templates on a casting unit and follows them until their objects are gone.
 * StartSkill creates the object, fills its record and enters it in curSkills under the id as text;
 * SetSkillInfo then counts and wires the parts, places the object and starts or messages the parts
 * according to the skill type. Each finished part lowers the count, and when only the root is left
 * the skill goes at a fixed step and its onDestory action clears the map entry. Destruction takes
 * effect with a later step, so tests hold a Handle and step before checking it.
 */
#include "skill/template/cast_skill.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log/log.h"
#include "skill/template/skill_delay_to_target.h"
#include "template_skill_fixture.h"

namespace zr5::test {
namespace {

using engine::Handle;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using engine::Vector3;

class CastSkillTest : public TemplateSkillTest {
 protected:
  void SetUp() override {
    TemplateSkillTest::SetUp();
    // The root and the waiting parts decide how long each template lives: bare has nothing to wait
    // for, long outlasts every test here, and rootless lacks the Skill component that StartSkill
    // needs.
    Templates({
        {"bare", Json::array({Part("Skill")})},
        {"wait", Json::array({Part("Skill"), Part("Tests.TestWaitPart", {{"delay", 0.1}})})},
        {"long", Json::array({Part("Skill"), Part("Tests.TestWaitPart", {{"delay", 100}})})},
        {"hit",
         Json::array({Part("Skill"), Part("SkillDelayToTarget", {{"delay", 0.1}, {"sendTargetEvent", true}}),
                      Part("Tests.TestHitPart")})},
        {"dark", Json::array({Part("Skill"), Part("Tests.TestWaitPart", {{"enableParticle", false}})})},
        {"rootless", Json::array({Part("Tests.TestWaitPart")})},
    });
    caster = Unit(101, "Self_101", {5, 0, 0});
    // Without this frame, skills would be placed at the scene root instead of under the caster.
    Step();  // the casting component takes its transform on its first frame
  }

  CastSkill* Cast() { return Caster(caster); }
  SceneEntity* caster = nullptr;
};

TEST_F(CastSkillTest, StartSkillFillsTheCastingRecordWithRegisteredUnitsOnly) {
  SceneEntity* a = Unit(201, "Player_201");
  SceneEntity* b = Unit(202, "Player_202");
  SceneEntity* c = Unit(203, "Player_203");
  // The target groups mix known ids, the unregistered 999 and an empty group.
  Skill* skill = Cast()->StartSkill(7, "bare", 201, {1, 2, 3}, true, {{202, 999, 203}, {}, {201}}, {4, 5, 6});
  ASSERT_NE(skill, nullptr);
  EXPECT_EQ(skill->GetSceneObject()->Name(), "7");
  EXPECT_EQ(Cast()->curSkills.at("7").Get(), skill->GetSceneObject());
  EXPECT_EQ(skill->startGo.Get(), caster);
  EXPECT_EQ(skill->targetGo.Get(), a);
  EXPECT_EQ(skill->targetPos, Vector3(1, 2, 3));
  // The origin is the caster's own position at the time of the call.
  EXPECT_EQ(skill->orgPos, Vector3(5, 0, 0));
  EXPECT_EQ(skill->movePos, Vector3(4, 5, 6));
  EXPECT_TRUE(skill->needFeedback);
  EXPECT_FALSE(skill->needDestoryCastSkill);
  EXPECT_TRUE(skill->onDestory);
  // Unknown ids are dropped inside a group, but empty groups stay, so the index of a group keeps
  // its meaning: the sizes are 2, 0 and 1.
  ASSERT_EQ(skill->targetGos.size(), 3u);
  ASSERT_EQ(skill->targetGos[0].size(), 2u) << "999 is not registered";
  EXPECT_EQ(skill->targetGos[0][0].Get(), b);
  EXPECT_EQ(skill->targetGos[0][1].Get(), c);
  EXPECT_TRUE(skill->targetGos[1].empty());
  EXPECT_EQ(skill->targetGos[2][0].Get(), a);
  EXPECT_EQ(skill->componentCount(), 0) << "not counted before SetSkillInfo";

  Skill* untargeted = Cast()->StartSkill(8, "bare", 999, {}, false, {}, {});
  ASSERT_NE(untargeted, nullptr);
  // An unregistered main target leaves the handle empty and does not stop the skill from being
  // created.
  EXPECT_FALSE(untargeted->targetGo);
  EXPECT_TRUE(untargeted->targetGos.empty());
}

TEST_F(CastSkillTest, StartSkillFailures) {
  LogCapture log;
  SceneObject* plain = SceneObject::Create("plain");
  // The object has no fight unit beside the casting component, so the call returns null before it
  // looks for a template.
  EXPECT_EQ(plain->AddComponent<CastSkill>()->StartSkill(1, "bare", 0, {}, false, {}, {}), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u) << "no unit: nothing logged";

  EXPECT_EQ(Start(Cast(), 1, "absent"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "找不到prefababsent"));
  log.Clear();
  EXPECT_EQ(Start(Cast(), 1, "rootless"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "rootless"));
  // Neither failed start may leave an entry behind.
  EXPECT_TRUE(Cast()->curSkills.empty());

  log.Clear();
  Cast()->SetSkillInfo(nullptr, 2, true);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no skill component found in "));
}

TEST_F(CastSkillTest, ASkillOfOnlyItsRootGoesAtTheNextFixedStep) {
  // Starts as true, so that reading false afterwards proves the action was called with
  // needDestoryCastSkill unset.
  bool flag = true;
  int calls = 0;
  Skill* skill = Start(Cast(), 3, "bare");
  Cast()->SetSkillInfo(skill, 2, false);
  // The root counts itself as a part, so one is the lowest count a skill is given and also the
  // count at which it ends.
  EXPECT_EQ(skill->componentCount(), 1);
  ASSERT_EQ(skill->skillbase().size(), 1u);
  EXPECT_EQ(skill->skillbase()[0].Get(), skill);
  EXPECT_EQ(skill->skill.Get(), skill) << "the root is wired as a part";
  // The casting component's own action still runs: it is called from the one it replaces.
  auto own = skill->onDestory;
  // Replacing the action without calling the old one would leave the entry in curSkills, since
  // that action removes it.
  skill->onDestory = [&, own](bool f) {
    flag = f;
    ++calls;
    own(f);
  };
  Handle<Skill> handle(skill);
  Step();
  EXPECT_FALSE(handle);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(flag);
  EXPECT_TRUE(Cast()->curSkills.empty());
  EXPECT_TRUE(caster->IsAlive());
}

TEST_F(CastSkillTest, PartsEndTheSkillOneByOneAtTheFightSpeed) {
  struct Case {
    float speed;
    int framesAlive;  // frames of 1/30 s after which the skill object still exists
  };
  // Delay 0.1 s: at speed 1 the part ends in the 3rd or 4th frame; at speed 2 its delay is 0 and it ends in
  // the first, the skill at the next fixed step.
  for (const Case& c : {Case{1, 2}, Case{2, 0}}) {
    FightManager::Instance()->fightSpeed(c.speed);
    Skill* skill = Start(Cast(), 4, "wait");
    Cast()->SetSkillInfo(skill, 5, false);
    // The root and the waiting part. When the wait is over the count falls to one and the skill
    // may go.
    EXPECT_EQ(skill->componentCount(), 2);
    Handle<Skill> handle(skill);
    // At speed 1, two frames are about 0.067 s of the 0.1 s delay, and three more bring it to
    // 0.167 s. At speed 2 the check comes before any step.
    Step(c.framesAlive);
    EXPECT_TRUE(handle) << c.speed;
    Step(3);
    EXPECT_FALSE(handle) << c.speed;
    EXPECT_TRUE(Cast()->curSkills.empty());
  }
}

TEST_F(CastSkillTest, SetSkillInfoTwiceCountsOnceAndRewiresStartsAndPlacesAgain) {
  Skill* skill = Start(Cast(), 5, "long");
  Cast()->SetSkillInfo(skill, 2, false);
  auto* part = skill->GetSceneObject()->GetComponent<TestWaitPart>();
  EXPECT_EQ(skill->componentCount(), 2);
  EXPECT_EQ(part->starts, 1);
  EXPECT_EQ(skill->GetTransform()->Parent(), caster->GetTransform());
  EXPECT_EQ(skill->GetTransform()->Position(), Vector3(5, 0, 0));

  // Undoes what the first call set up, so that each value checked below must come from the second
  // call.
  skill->GetTransform()->SetParent(nullptr);
  skill->GetTransform()->SetPosition({9, 9, 9});
  part->skill = nullptr;
  part->enableParticle = false;
  Cast()->SetSkillInfo(skill, 2, false);
  // The count is not taken again: adding the two parts a second time would give 4, and the skill
  // could never get down to one.
  EXPECT_EQ(skill->componentCount(), 2);
  // Starting is not guarded in the same way; a repeated call runs the start of the part again.
  EXPECT_EQ(part->starts, 2);
  EXPECT_EQ(part->skill.Get(), skill);
  EXPECT_TRUE(part->enableParticle);
  EXPECT_EQ(skill->GetTransform()->Parent(), caster->GetTransform());
  EXPECT_EQ(skill->GetTransform()->LocalPosition(), Vector3::Zero);
}

TEST_F(CastSkillTest, ACasterAddedThisFrameHasNoTransformYetSoTheSkillSitsAtTheSceneRoot) {
  SceneEntity* fresh = Unit(102, "Self_102", {3, 0, 3});
  Skill* skill = Start(Caster(fresh), 6, "long");
  Caster(fresh)->SetSkillInfo(skill, 2, false);
  EXPECT_EQ(skill->GetTransform()->Parent(), nullptr);
  // The unit stands at (3, 0, 3), but with no caster transform the skill gets neither its parent
  // nor its position.
  EXPECT_EQ(skill->GetTransform()->Position(), Vector3::Zero);
}

TEST_F(CastSkillTest, SkillTypesStartOrMessageTheParts) {
  // Type 0 silences the arrival message; a later type 1 releases the hit part.
  Skill* quiet = Start(Cast(), 10, "hit");
  Cast()->SetSkillInfo(quiet, 0, false);
  auto* delay = quiet->GetSceneObject()->GetComponent<SkillDelayToTarget>();
  auto* hit = quiet->GetSceneObject()->GetComponent<TestHitPart>();
  // The template sets this to true; type 0 switches it off on the instance before the delay runs
  // out.
  EXPECT_FALSE(delay->sendTargetEvent);
  EXPECT_EQ(quiet->componentCount(), 3);
  Step(10);
  EXPECT_TRUE(delay->destroyed);
  EXPECT_EQ(hit->applied, 0);
  // Three parts less the finished delay leave the root and the hit part, which waits for a message
  // that type 0 held back.
  EXPECT_EQ(quiet->componentCount(), 2) << "the hit part keeps the skill alive";
  Handle<Skill> handle(quiet);
  Cast()->SetSkillInfo(quiet, 1, false);
  EXPECT_EQ(hit->applied, 1);
  // Applying the hit gives back its count, so only the root remains and the next step removes the
  // skill.
  EXPECT_EQ(quiet->componentCount(), 1);
  Step();
  EXPECT_FALSE(handle);

  // Any other type starts the parts as authored: the delay part's own message ends the skill.
  Skill* loud = Start(Cast(), 11, "hit");
  Cast()->SetSkillInfo(loud, 2, false);
  EXPECT_TRUE(loud->GetSceneObject()->GetComponent<SkillDelayToTarget>()->sendTargetEvent);
  handle = loud;
  // The hit part disappears together with its skill, so the test reads a static counter, and
  // compares it with its earlier value because other skills raise it too.
  const int appliedBefore = TestHitPart::appliedInRun;
  Step(10);
  EXPECT_EQ(TestHitPart::appliedInRun - appliedBefore, 1);
  EXPECT_FALSE(handle);

  // Type 3: the hit will not happen; type 1 and 3 start nothing.
  Skill* cleared = Start(Cast(), 12, "hit");
  Cast()->SetSkillInfo(cleared, 3, false);
  hit = cleared->GetSceneObject()->GetComponent<TestHitPart>();
  EXPECT_EQ(hit->cleared, 1);
  EXPECT_EQ(hit->applied, 0);
  Step(10);
  EXPECT_FALSE(cleared->GetSceneObject()->GetComponent<SkillDelayToTarget>()->destroyed) << "never started";
  // Clearing the hit gives back one count. The delay part was not started and keeps its own, so
  // the object stays alive and can still be inspected after ten frames.
  EXPECT_EQ(cleared->componentCount(), 2);
}

TEST_F(CastSkillTest, TheCasterGoesWithTheSkillWhenAsked) {
  Skill* skill = Start(Cast(), 13, "bare");
  // Set before SetSkillInfo, because a skill with no other part may go at the very next fixed
  // step.
  skill->needDestoryCastSkill = true;
  Cast()->SetSkillInfo(skill, 2, false);
  Handle<SceneEntity> unit(caster);
  // The unit goes after its skill, so this waits one frame more than the test of the bare skill
  // does. The caster pointer is not used again afterwards.
  Step(2);
  EXPECT_FALSE(unit);
}

TEST_F(CastSkillTest, ASkillThatNeverEndsGoesWithItsCaster) {
  // A part made with effects off finishes before it is counted and never gives its count back.
  Skill* dark = Start(Cast(), 14, "dark");
  auto* part = dark->GetSceneObject()->GetComponent<TestWaitPart>();
  // Finished already when StartSkill returns, before any count exists that it could lower.
  EXPECT_TRUE(part->destroyed);
  Cast()->SetSkillInfo(dark, 2, false);
  // The finished part is counted all the same, so the count stays at 2 and the skill cannot end by
  // itself.
  EXPECT_EQ(dark->componentCount(), 2);
  Skill* waiting = Start(Cast(), 15, "long");
  Cast()->SetSkillInfo(waiting, 2, false);
  Handle<Skill> a(dark), b(waiting);
  Step(30);
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
  // Disabling the casting component (hiding its unit) destroys both.
  Cast()->SetEnabled(false);
  // The map is emptied within the call, while the objects disappear only with the following step.
  EXPECT_TRUE(Cast()->curSkills.empty());
  Step();
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);

  Cast()->SetEnabled(true);
  Skill* again = Start(Cast(), 16, "long");
  Cast()->SetSkillInfo(again, 2, false);
  Handle<Skill> c(again);
  engine::Destroy(caster->GetSceneObject());
  Step();
  // The skill hangs under the caster's transform and is destroyed with that hierarchy, without
  // help from the map.
  EXPECT_FALSE(c) << "a child of its caster";
}

TEST_F(CastSkillTest, TheMapOnlyRefersToSkillObjects) {
  Skill* a = Start(Cast(), 20, "long");
  Skill* b = Start(Cast(), 21, "long");
  // Removes the entry alone and leaves the object; an id that is not in the map is ignored.
  Cast()->DestroySkill("20");
  Cast()->DestroySkill("absent");
  EXPECT_EQ(Cast()->curSkills.size(), 1u);
  Cast()->Recycle();
  // Recycle likewise forgets the entries without destroying what they refer to, as the two checks
  // after the step show.
  EXPECT_TRUE(Cast()->curSkills.empty());
  Step();
  EXPECT_TRUE(a->IsAlive());
  EXPECT_TRUE(b->IsAlive());
  Handle<Skill> ha(a), hb(b);
  Cast()->ClearAllSkill();
  Step();
  EXPECT_TRUE(ha) << "forgotten objects are not the caster's to clear";
  Skill* c = Start(Cast(), 22, "long");
  Handle<Skill> hc(c);
  // Unlike the two calls above, this destroys the objects, but only those that still have an
  // entry.
  Cast()->ClearAllSkill();
  EXPECT_TRUE(Cast()->curSkills.empty());
  Step();
  EXPECT_FALSE(hc);
}

TEST_F(CastSkillTest, ASecondSkillOfTheSameIdKeepsItsEntryWhenTheFirstEnds) {
  Skill* first = Start(Cast(), 30, "wait");
  Cast()->SetSkillInfo(first, 2, false);
  Skill* second = Start(Cast(), 30, "long");
  Cast()->SetSkillInfo(second, 2, false);
  // Both skills use the key 30, and the later start overwrites the entry while the first object
  // lives on without one.
  EXPECT_EQ(Cast()->curSkills.at("30").Get(), second->GetSceneObject());
  Handle<Skill> h(first);
  Step(10);
  EXPECT_FALSE(h);
  ASSERT_EQ(Cast()->curSkills.count("30"), 1u);
  // The ending skill may erase the entry only if it refers to itself. Erasing by id alone would
  // lose the running second skill, and ClearAllSkill could no longer reach it.
  EXPECT_EQ(Cast()->curSkills.at("30").Get(), second->GetSceneObject());
}

}  // namespace
}  // namespace zr5::test
