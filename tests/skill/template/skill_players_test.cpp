/*
 * Runs the skill parts that play particles and sounds, frame by frame, and checks what they leave
 * in the effect pool and in a list of requested sound clips. The fixture sets up one caster, a
 * table of skill templates that all use the same effect asset, a stub camera and a clip loader
 * that only records. A test starts a template with Play, advances frames with Step, then reads
 * Effects(), sounds and the parts' destroyed flags. Timing expectations rest on a frame of 1/30 s
 * at fight speed 1, and live effects add up within a test unless it despawns them.
 */
#include "skill/template/skill_players.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/facade.h"
#include "core/sound_manager.h"
#include "engine/core/promise.h"
#include "engine/pool/spawn_pool.h"
#include "fight/fight_camera.h"
#include "fight/scene_component.h"
#include "foundation/config/user_config.h"
#include "skill/skill_const.h"
#include "skill/skill_effect_cache.h"
#include "support/vector_expect.h"
#include "template_skill_fixture.h"

namespace zr5::test {
namespace {

using engine::Handle;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

// Stand-ins of the effects library's end-of-life and fight-speed components, found by their simple names.
class StandInAutoDestroy : public engine::Component {
  ZR5_TYPE(StandInAutoDestroy, engine::Component, "Tests.ParticleParentAutoDestroy")
};
class StandInSpeedDeal : public engine::Component {
  ZR5_TYPE(StandInSpeedDeal, engine::Component, "Tests.ParticleSpeedDeal")
};

// The battle scene's anchors as the camera holds them.
class StubCamera : public FightCamera {
 public:
  void BackToIdleCameraSate() override {}
  void Clear() override {}
  void RecordCurCameraData() override {}
  SceneComponent* BattleScene() const override { return scene.Get(); }
  engine::Component* CameraCtrl() const override { return nullptr; }
  // Set by the camp-centre test alone; BattleScene() hands out whatever this handle currently
  // points to.
  Handle<SceneComponent> scene;
};

nlohmann::json Effect(const std::string& name) {
  return {{"asset", name}};
}

class SkillPlayersTest : public TemplateSkillTest {
 protected:
  // The base fixture comes first, then the component types, the hooks and the templates, so that a
  // test body can start a skill straight away. The caster stands at (1, 0, 0) with its "AtkPoint"
  // child one unit above it.
  void SetUp() override {
    TemplateSkillTest::SetUp();
    engine::TypeRegistry::Register<StandInAutoDestroy>();
    engine::TypeRegistry::Register<StandInSpeedDeal>();
    Config::User_Config::isSound = 1;
    Config::User_Config::SoundVolumn = 0.5f;
    // Notes the requested path as name plus extension and resolves at once with a null clip, so
    // tests can compare sounds without any audio file being loaded.
    Brimwick::SoundManager::clipLoader.Install([this](SceneObject*, std::string name, std::string extension) {
      sounds.push_back(name + "." + extension);
      engine::Promise<std::shared_ptr<engine::AudioClip>> none;
      none.Resolve(nullptr);
      return none;
    });
    Brimwick::AppFacade::Instance().AddManager<Brimwick::SoundManager>();
    FightCamera::provider.Install([this]() -> FightCamera* { return &camera; });
    // Each entry maps a template name to its parts, the "Skill" part first. Fields left out matter
    // as much as those given: "none" has no particleNums, the first part of "centre" has no
    // posType, and "onHit" names no sound extension. "sound" gives a minPitch above its maxPitch,
    // which the pitch test reads back.
    Templates(
        {
            {"start",
             Json::array({Part("Skill"), Part("SkillPlayStartParticle", {{"particle", Effect("fire")},
                                                                         {"delay", 1},
                                                                         {"mountOfStartGo", "AtkPoint"},
                                                                         {"distance", {0, 1, 0}}})})},
            {"follow", Json::array({Part("Skill"),
                                    Part("SkillPlayStartParticle", {{"particle", Effect("fire")},
                                                                    {"mountOfStartGo", "AtkPoint"},
                                                                    {"distance", {0, 1, 0}},
                                                                    {"particleMoveWithParent", true}})})},
            {"targets",
             Json::array({Part("Skill"), Part("SkillPlayTargetParticle",
                                              {{"particle", Effect("fire")}, {"posOffset", {0, 0, 1}}})})},
            {"area",
             Json::array({Part("Skill"), Part("SkillPlayAreaRandomParticle", {{"particle", Effect("fire")},
                                                                              {"particleNums", 3},
                                                                              {"duration", 0.2},
                                                                              {"radius", 0.5},
                                                                              {"mountOfStartGo", "AtkPoint"},
                                                                              {"distance", {0, 2, 0}}})})},
            {"slowArea",
             Json::array(
                 {Part("Skill"), Part("SkillPlayAreaRandomParticle",
                                      {{"particle", Effect("fire")}, {"particleNums", 1}, {"delay", 1}})})},
            {"none", Json::array({Part("Skill"),
                                  Part("SkillPlayAreaRandomParticle", {{"particle", Effect("fire")}})})},
            {"centre",
             Json::array(
                 {Part("Skill"), Part("SkillPlayPositionParticle", {{"particle", Effect("fire")}}),
                  Part("SkillPlayPositionParticle", {{"particle", Effect("fire")}, {"posType", 2}}),
                  Part("SkillPlayPositionParticle", {{"particle", Effect("fire")}, {"posType", 0}})})},
            {"onHit", Json::array({Part("Skill"),
                                   Part("SkillEventPlayTargetParticle",
                                        {{"particle", Effect("fire")}, {"delay", 0.2}}),
                                   Part("SkillEventPlayPositionParticle", {{"particle", Effect("fire")}}),
                                   Part("SkillEventPlayYuLeiParticle", {{"particle", Effect("fire")}}),
                                   Part("SkillPlayTargetSound", {{"sounds", {"boom"}}})})},
            {"sound", Json::array({Part("Skill"), Part("SkillPlayStartSound", {{"sounds", {"swing"}},
                                                                               {"minPitch", 1.5},
                                                                               {"maxPitch", 1.2},
                                                                               {"extension", "wav"}})})},
            {"mixed",
             Json::array({Part("Skill"), Part("SkillPlayStartParticle", {{"particle", Effect("fire")}}),
                          Part("SkillEventPlayPositionParticle", {{"particle", Effect("fire")}}),
                          Part("SkillPlayTargetSound", {{"sounds", {"boom"}}})})},
            {"dark",
             Json::array({Part("Skill"), Part("SkillPlayStartParticle",
                                              {{"particle", Effect("fire")}, {"enableParticle", false}})})},
        },
        {"fire"});
    caster = Unit(101, "Self_101", {1, 0, 0});
    caster->charData->camp = 1;
    atk = SceneObject::Create("AtkPoint", caster->GetTransform())->GetTransform();
    atk->SetLocalPosition({0, 1, 0});
    Step();
  }
  // Both hooks are reached through statics and capture this fixture, so they are dropped here;
  // left installed, they would point at a dead object in the next test.
  void TearDown() override {
    FightCamera::provider.Reset();
    Brimwick::SoundManager::clipLoader.Reset();
    TemplateSkillTest::TearDown();
  }

  // A target with a model (unless `model` is false) carrying "HurtPoint" at (0, 1, 0).
  SceneEntity* Target(int id, Vector3 at, bool model = true) {
    SceneEntity* unit = Unit(id, "Player_" + std::to_string(id), at);
    if (model) {
      // The model hangs under the unit, so an effect placed on "HurtPoint" can be traced back to
      // its target with IsChildOf.
      SceneObject* m = SceneObject::Create("model", unit->GetTransform());
      SceneObject::Create("HurtPoint", m->GetTransform())->GetTransform()->SetLocalPosition({0, 1, 0});
      unit->model = m;
    }
    return unit;
  }
  // Starts a template at (7, 0, 7) and passes on the hit kind in the same call. Kind 1 is the hit
  // that sets off the event parts, kind 2 leaves them waiting for a later SetSkillInfo, and kind 3
  // clears the hit and ends them. The returned pointer is only good while the skill lives, so
  // tests that step past its end watch it through a Handle.
  Skill* Play(const std::string& name, int kind = 2, std::vector<std::vector<int>> groups = {}) {
    Skill* skill = Caster(caster)->StartSkill(++lastId, name, 0, {7, 0, 7}, false, groups, {});
    // EXPECT rather than ASSERT, because a gtest ASSERT needs a function returning void; the null
    // check below keeps the helper from using a failed start.
    EXPECT_NE(skill, nullptr) << name;
    if (skill) Caster(caster)->SetSkillInfo(skill, kind, false);
    return skill;
  }
  // The live effects of the skill-effect pool.
  static std::vector<Transform*> Effects() {
    engine::SpawnPool* pool = engine::SpawnPools::Find("SkillEffect");
    std::vector<Transform*> out;
    if (!pool) return out;
    for (const auto& [name, templates] : pool->TemplatePools())
      for (Transform* t : templates->Spawned()) out.push_back(t);
    return out;
  }

  StubCamera camera;
  SceneEntity* caster = nullptr;
  Transform* atk = nullptr;
  std::vector<std::string> sounds;
  // Raised before each start, including the one that bypasses Play, so no two skills of a test
  // share an id.
  int lastId = 0;
};

TEST_F(SkillPlayersTest, TheCountdownFollowsTheFightSpeedAndTheStretchedDelayIsSetAtTheStart) {
  FightManager::Instance()->fightSpeed(2);  // also doubles the frame's delta
  Skill* skill = Play("start");
  Handle<Skill> alive(skill);
  // At speed 2 a frame covers 2/30 s and the 1 s delay shrinks to 0.5 s. Seven frames give 0.467
  // s, just short of it; the eighth gives 0.533 s and the effect appears.
  Step(7);  // 7 frames: 0.47 s of game time
  EXPECT_TRUE(Effects().empty());
  Step();
  ASSERT_EQ(Effects().size(), 1u) << "1 s at fight speed 2: after 0.5 s of game time";
  // The skill outlives its last part by a frame, so one more step is needed before the handle goes
  // empty.
  Step();
  EXPECT_FALSE(alive);

  Play("slowArea");  // a stretched delay of 1 s is 0 at speed 2
  Step();
  // The first skill's effect is still live in the pool, so one new effect makes two.
  EXPECT_EQ(Effects().size(), 2u);
}

TEST_F(SkillPlayersTest, TheStartEffectTakesTheMountsPlaceOrFollowsIt) {
  Play("start");
  // Thirty frames add up to the 1 s delay on paper; the 31st keeps float rounding from deciding
  // the result.
  Step(31);
  ASSERT_EQ(Effects().size(), 1u);
  Transform* free = Effects()[0];
  // Had the template's distance (0, 1, 0) been applied, the effect would stand one unit above the
  // mount.
  ExpectVectorNear(free->Position(), atk->Position(), 1e-5f);  // distance only applies to a child
  EXPECT_NE(free->Parent(), atk);
  EXPECT_NE(free->GetSceneObject()->GetComponent<StandInAutoDestroy>(), nullptr);
  EXPECT_NE(free->GetSceneObject()->GetComponent<StandInSpeedDeal>(), nullptr);

  Play("follow");
  Step();
  ASSERT_EQ(Effects().size(), 2u);
  // Either effect may be listed first, so the new one is whichever is not the earlier one.
  Transform* child = Effects()[0] == free ? Effects()[1] : Effects()[0];
  EXPECT_EQ(child->Parent(), atk);
  EXPECT_EQ(child->LocalPosition(), Vector3(0, 1, 0));

  // Made with effects off, a part ends at once and plays nothing.
  Skill* dark = Play("dark");
  // Checked before any step: the part is already ended when the start returns.
  EXPECT_TRUE(dark->GetSceneObject()->GetComponent<SkillPlayStartParticle>()->destroyed);
  Step(3);
  EXPECT_EQ(Effects().size(), 2u);
}

// Four targets cover the cases: 201 and 203 have an active model, 202 has none, and 204 has one
// that is switched off. Only the first two get an effect, parented to their "HurtPoint" with
// posOffset as its local position.
TEST_F(SkillPlayersTest, TargetEffectsGoOnTargetsWithAnActiveModel) {
  SceneEntity* a = Target(201, {0, 0, 10});
  Target(202, {2, 0, 10}, false);
  SceneEntity* c = Target(203, {4, 0, 10});
  SceneEntity* d = Target(204, {6, 0, 10});
  d->model->SetActive(false);
  Play("targets", 2, {{201, 202, 203, 204}});
  Step();
  const std::vector<Transform*> effects = Effects();
  ASSERT_EQ(effects.size(), 2u);
  for (Transform* e : effects) {
    EXPECT_EQ(e->GetSceneObject()->GetComponent<StandInSpeedDeal>(), nullptr);
    EXPECT_EQ(e->LocalPosition(), Vector3(0, 0, 1));
    EXPECT_TRUE(e->Parent()->GetSceneObject()->Name() == "HurtPoint");
  }
  // The two effects may come in either order, so each target is looked for under both.
  EXPECT_TRUE(effects[0]->Parent()->IsChildOf(a->GetTransform()) ||
              effects[1]->Parent()->IsChildOf(a->GetTransform()));
  EXPECT_TRUE(effects[0]->Parent()->IsChildOf(c->GetTransform()) ||
              effects[1]->Parent()->IsChildOf(c->GetTransform()));
}

TEST_F(SkillPlayersTest, TheAreaPartPlacesItsEffectsOneByOneThenEndsOnce) {
  Skill* skill = Play("area");
  // The count covers the Skill component itself plus its one player part.
  EXPECT_EQ(skill->componentCount(), 2);
  std::vector<int> frames;
  // Stops at the third effect or after 30 frames. A frame is noted once however many effects it
  // adds, so three entries also prove that no two effects appeared together.
  for (int f = 1; f <= 30 && Effects().size() < 3; ++f) {
    const std::size_t before = Effects().size();
    Step();
    if (Effects().size() > before) frames.push_back(f);
  }
  ASSERT_EQ(frames.size(), 3u);
  // 0.2 s is 6 frames of 1/30 s; one frame either way is allowed for rounding.
  EXPECT_NEAR(frames[1] - frames[0], 6, 1) << "0.2 s apart";
  EXPECT_NEAR(frames[2] - frames[1], 6, 1);
  for (Transform* e : Effects()) {
    EXPECT_EQ(e->Parent(), atk);
    // The height comes from the distance (0, 2, 0) alone; the radius of 0.5 spreads the effects
    // over x and z only.
    EXPECT_NEAR(e->LocalPosition().y, 2, 1e-6);
    EXPECT_LE(std::abs(e->LocalPosition().x), 0.5f);
    EXPECT_LE(std::abs(e->LocalPosition().z), 0.5f);
  }
  EXPECT_TRUE(skill->GetSceneObject()->GetComponent<SkillPlayAreaRandomParticle>()->destroyed);
  // From 2 down to 1. A part that reported its end twice would pull the count to 0.
  EXPECT_EQ(skill->componentCount(), 1) << "ended once";

  Skill* none = Play("none");
  Handle<Skill> h(none);
  // With no effects to place, the part ends on its first frame and the skill is gone a frame
  // later.
  Step();
  EXPECT_TRUE(none->GetSceneObject()->GetComponent<SkillPlayAreaRandomParticle>()->destroyed);
  Step();
  EXPECT_FALSE(h);
  EXPECT_EQ(Effects().size(), 3u);
}

TEST_F(SkillPlayersTest, PositionEffectsStandAtTheCampCentres) {
  SceneObject* battle = SceneObject::Create("battle");
  auto* scene = battle->AddComponent<SceneComponent>();
  scene->campCenter1 = SceneObject::Create("camp1", battle->GetTransform())->GetTransform();
  scene->campCenter2 = SceneObject::Create("camp2", battle->GetTransform())->GetTransform();
  scene->campCenter1->SetLocalPosition({3, 0, 1});
  scene->campCenter2->SetLocalPosition({3, 0, 9});
  camera.scene = scene;
  Transform* holder = SceneObject::Create("otherSkillEffect")->GetTransform();
  // The holder sits at the origin, and effects placed on a camp centre are parented to it, so
  // their local positions can be compared with the centres' coordinates.
  FightManager::Instance()->otherEffectParent = holder;

  struct Case {
    int camp;
    Vector3 own, other;
  };
  // The same two centres swap roles with the caster's camp: for camp 1 its own is (3, 0, 1), for
  // camp 2 it is (3, 0, 9). The checks ask that both places occur among the three effects, not
  // which part chose which.
  for (const Case& c : {Case{1, {3, 0, 1}, {3, 0, 9}}, Case{2, {3, 0, 9}, {3, 0, 1}}}) {
    caster->charData->camp = c.camp;
    const std::size_t before = Effects().size();
    Play("centre");
    Step();
    std::vector<Transform*> effects = Effects();
    ASSERT_EQ(effects.size(), before + 3) << c.camp;
    std::vector<Vector3> places;
    for (Transform* e : effects)
      if (e->Parent() == holder) places.push_back(e->LocalPosition());
    EXPECT_NE(std::find(places.begin(), places.end(), c.own), places.end()) << c.camp;
    EXPECT_NE(std::find(places.begin(), places.end(), c.other), places.end()) << c.camp;
    for (Transform* e : effects) {
      EXPECT_EQ(e->Parent(), holder);
      EXPECT_EQ(e->GetSceneObject()->GetComponent<StandInSpeedDeal>(), nullptr);
    }
    for (Transform* e : effects) SkillEffectCache::SkillEffectPool().Despawn(e);
  }
}

// Plays "onHit" once per camp, since the four strike places come from a different list for each:
// LIST1 for camp 2 and LIST0 for camp 1.
TEST_F(SkillPlayersTest, TheHitPlaysTheEventPartsAfterTheirDelay) {
  struct Case {
    int camp;
    const std::array<Vector3, 4>& strikes;
  };
  for (const Case& c :
       {Case{2, SkillConst::SKILL_YULEI_TARGET_LIST1}, Case{1, SkillConst::SKILL_YULEI_TARGET_LIST0}}) {
    caster->charData->camp = c.camp;
    Target(201, {0, 0, 10});
    Target(202, {2, 0, 10});
    Target(203, {4, 0, 10});
    sounds.clear();
    Skill* skill = Play("onHit", 1, {{201, 202, 203}});  // the hit at once
    Step();
    // Position and strike effects at once; the target effects (delay 0.2) later; two sounds.
    std::vector<Vector3> at;
    for (Transform* e : Effects()) at.push_back(e->Position());
    // Four strikes plus one position effect at the skill's (7, 0, 7). The count is of the whole
    // pool, so it holds for the second camp only because the first round despawns its effects.
    ASSERT_EQ(at.size(), 5u) << c.camp;
    for (const Vector3& strike : c.strikes)
      EXPECT_NE(std::find(at.begin(), at.end(), strike), at.end()) << c.camp;
    EXPECT_NE(std::find(at.begin(), at.end(), Vector3(7, 0, 7)), at.end());
    // Three targets but two sounds, as the sound part covers only the first two places of the
    // group. The extension falls back to "ogg" when the template gives none.
    EXPECT_EQ(sounds, (std::vector<std::string>{"Sound/skill/boom.ogg", "Sound/skill/boom.ogg"}));
    Handle<Skill> h(skill);
    // Eight frames since the start make about 0.27 s, past the 0.2 s delay, so one effect for each
    // of the three targets joins the five.
    Step(7);
    EXPECT_EQ(Effects().size(), 8u);
    for (Transform* e : Effects()) EXPECT_NE(e->GetSceneObject()->GetComponent<StandInSpeedDeal>(), nullptr);
    Step();
    EXPECT_FALSE(h);
    for (Transform* e : Effects()) SkillEffectCache::SkillEffectPool().Despawn(e);
    // The next round creates targets with the same ids. The units are found by id, so they must be
    // destroyed before the entries are removed.
    for (int id : {201, 202, 203}) engine::Destroy(RoleManager::GetSceneEntityById(id)->GetSceneObject());
    for (int id : {201, 202, 203}) RoleManager::sceneEntities().Remove(id);
    Step();
  }
}

TEST_F(SkillPlayersTest, TargetSoundsTakeTheFirstTwoPlacesOfTheGroup) {
  SceneEntity* a = Target(201, {0, 0, 10});
  Target(202, {2, 0, 10});
  Target(203, {4, 0, 10});
  Skill* whole = Play("onHit", 2, {{201, 202, 203}});
  // The sounds are requested inside this call, so they are counted without a step.
  Caster(caster)->SetSkillInfo(whole, 1, false);
  EXPECT_EQ(sounds.size(), 2u);
  sounds.clear();
  Skill* gap = Caster(caster)->StartSkill(++lastId, "onHit", 0, {}, false, {{201, 202, 203}}, {});
  // No frame runs between the start and the hit, so the unit has to vanish at once rather than at
  // a later step. Its place in the group still counts: 202 is the second place and sounds, while
  // 203 is the third and stays silent.
  engine::DestroyImmediate(a->GetSceneObject());  // the first place is absent by the hit
  Caster(caster)->SetSkillInfo(gap, 1, false);
  EXPECT_EQ(sounds.size(), 1u) << "only the second place; the third stops the walk";
}

TEST_F(SkillPlayersTest, TheStartSoundRaisesItsPitchRangeToItsMinimum) {
  Skill* skill = Play("sound");
  Step();
  EXPECT_EQ(sounds, std::vector<std::string>{"Sound/skill/swing.wav"});
  auto* part = skill->GetSceneObject()->GetComponent<SkillPlayStartSound>();
  EXPECT_TRUE(part->destroyed);
  // The template's maximum of 1.2 lies below its minimum of 1.5, so the maximum is lifted to 1.5
  // and the range shrinks to a single value.
  EXPECT_FLOAT_EQ(part->maxPitch, 1.5f);
  EXPECT_FLOAT_EQ(part->minPitch, 1.5f);
}

TEST_F(SkillPlayersTest, AClearedHitEndsTheEventPartsWhileCountdownsPlayOn) {
  Target(201, {0, 0, 10});
  // Kind 3 ends both event parts within the call, while the start effect, which does not depend on
  // the hit, still plays on the next frame.
  Skill* skill = Play("mixed", 3, {{201}});
  EXPECT_TRUE(skill->GetSceneObject()->GetComponent<SkillEventPlayPositionParticle>()->destroyed);
  EXPECT_TRUE(skill->GetSceneObject()->GetComponent<SkillPlayTargetSound>()->destroyed);
  Handle<Skill> h(skill);
  Step();
  EXPECT_EQ(Effects().size(), 1u) << "the start effect only";
  EXPECT_TRUE(sounds.empty());
  Step();
  EXPECT_FALSE(h);

  // A hit cleared before its delayed effects played: none of them plays, and each part ended once.
  Skill* late = Play("onHit", 2, {{201}});
  Caster(caster)->SetSkillInfo(late, 1, false);
  // "onHit" begins with five components, the Skill and four parts. Only the sound part finishes
  // inside the hit call; the three particle parts are still waiting.
  EXPECT_EQ(late->componentCount(), 4) << "the target sound played at once";
  Caster(caster)->SetSkillInfo(late, 3, false);
  // The three waiting parts leave only the Skill component. A part counted twice would bring the
  // number below 1.
  EXPECT_EQ(late->componentCount(), 1);
  h = late;
  // Ten frames are about 0.33 s, longer than the 0.2 s delay, so a delayed effect that had
  // survived the clearing would show up here. The one effect left is from the "mixed" skill.
  Step(10);
  EXPECT_EQ(Effects().size(), 1u);
  EXPECT_FALSE(h);
}

}  // namespace
}  // namespace zr5::test
