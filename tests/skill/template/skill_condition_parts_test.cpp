/*
 * Plays small skill templates frame by frame and checks when their parts let the skill object go.
 * Three of the tests share one flow: SetUp stores the templates, Play starts one on the caster and
 * passes on its cast info, and Lifetime steps until the skill is gone. The object lives until its
 * counted parts have ended, so its lifetime shows when a part finished. The beam test builds its
 * objects by hand and needs no skill.
 */
#include "skill/template/skill_condition_parts.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "foundation/config/user_config.h"
#include "template_skill_fixture.h"
#include "view/camera/fov_scale.h"

namespace zr5::test {
namespace {

using engine::Handle;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using engine::Vector3;

class SkillConditionPartsTest : public TemplateSkillTest {
 protected:
  void SetUp() override {
    TemplateSkillTest::SetUp();
    engine::TypeRegistry::Register<FovScale>();
    Templates({
        {"chant", Json::array({Part("Skill"), Part("SkillIntonateStillToTarget")})},
        {"hold", Json::array({Part("Skill"), Part("SkillDrawHurt", {{"delay", 2}})})},
        {"holdAndWait",
         Json::array({Part("Skill"), Part("SkillDrawHurt", {{"delay", 0.5}}), Part("Tests.TestHitPart")})},
        {"fov",
         Json::array(
             {Part("Skill"),
              Part("SkillFovScale",
                   {{"delay", 0.1}, {"fov", 40}, {"toTime", 0.2}, {"stayTime", 0.1}, {"resetTime", 0.2}})})},
    });
    caster = Unit(101, "Self_101", {1, 0, 0});
    Step();
  }
  void TearDown() override {
    // The setting is static and the field of view test leaves it at 1, so it is put back before
    // the next test.
    Config::User_Config::blockShakeCamera = 0;
    TemplateSkillTest::TearDown();
  }
  // Starts the template under a fresh id and then passes the cast info, without which the parts
  // are not counted. As used below, kind 1 brings the hit, 3 the clear, and 2 starts the skill
  // with neither.
  Skill* Play(const std::string& name, int kind = 2) {
    Skill* skill = Start(Caster(caster), ++lastId, name);
    EXPECT_NE(skill, nullptr) << name;
    if (skill) Caster(caster)->SetSkillInfo(skill, kind, false);
    return skill;
  }
  // Steps until the skill object is gone; the seconds of game time that took (-1: not within `limit`).
  float Lifetime(Skill* skill, int limit = 300) {
    // The handle turns false once the skill is destroyed; the raw pointer could not be tested
    // after that.
    Handle<Skill> h(skill);
    for (int i = 1; i <= limit; ++i) {
      Step();
      if (!h) return i / 30.0f;
    }
    // Below zero, so a check for a lifetime above 0 also fails on a timeout.
    return -1;
  }

  SceneEntity* caster = nullptr;
  int lastId = 0;
};

TEST_F(SkillConditionPartsTest, TheChantSucceedsWhenTheCasterStandsStillAndFailsOnceItMoves) {
  struct Case {
    const char* what;
    float speed;
    float move;  // how far the caster moves after the second frame
    const char* line;
    float endsBy;  // seconds of game time
  } cases[] = {
      {"still for its second", 1, 0, "Intonate success，send msg to server", 1.05f},
      {"moved by 0.1", 1, 0.1f, "Intonate fail", 0.2f},
      {"a moved of less than 1e-5 counts as still", 1, 1e-6f, "Intonate success，send msg to server", 1.05f},
      {"at fight speed 2 the wait is gone", 2, 0, "Intonate success，send msg to server", 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FightManager::Instance()->fightSpeed(c.speed);
    LogCapture log;
    Handle<Skill> skill(Play("chant"));
    Step(2);
    // The caster is not put back between cases; what counts is the change. At x near 1 a step of
    // 1e-6 is still a real change in a float, so the third case does test the threshold.
    caster->GetTransform()->SetPosition(caster->GetTransform()->Position() + Vector3(c.move, 0, 0));
    const float lived = Lifetime(skill.Get());
    EXPECT_GT(lived, 0);
    // The two frames stepped before Lifetime are added back, and one frame of slack is allowed.
    // For endsBy 1.05 that admits 30 more frames (1 + 0.067 is below 1.083) but not 31.
    EXPECT_LE(lived + 2 / 30.0f, c.endsBy + 1 / 30.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Log, c.line));
    EXPECT_EQ(log.Contains("Intonate fail") + log.Contains("Intonate success"), 1) << "one outcome";
  }
  FightManager::Instance()->fightSpeed(1);

  // Never started: no caster is known at its first frame, so it fails.
  LogCapture log;
  Handle<Skill> unstarted(Start(Caster(caster), ++lastId, "chant"));
  Step();
  EXPECT_TRUE(log.Contains(LogLevel::Log, "Intonate fail"));
  EXPECT_TRUE(unstarted->skillbase().empty()) << "not counted, so the object stays";
}

TEST_F(SkillConditionPartsTest, TheHitHolderKeepsTheSkillForItsDelayAfterTheHitAndAClearEndsItAtOnce) {
  Skill* held = Play("hold", 2);
  Step(10);
  ASSERT_TRUE(Handle<Skill>(held)) << "no hit yet";
  Caster(caster)->SetSkillInfo(held, 1, false);
  const float after = Lifetime(held);
  EXPECT_GE(after, 2.0f);
  EXPECT_LE(after, 2.0f + 2 / 30.0f);

  EXPECT_GT(Lifetime(Play("hold", 3), 3), 0) << "the clear ends it: gone at the next fixed step";

  // A clear between the hit and the delayed end: the part ends once, so the skill waits for its other
  // part instead of going early.
  Skill* both = Play("holdAndWait", 2);
  // Called on the part itself and not through SetSkillInfo, so the TestHitPart beside it hears
  // neither event.
  both->GetSceneObject()->GetComponent<SkillDrawHurt>()->ApplyTargetEvent();
  both->GetSceneObject()->GetComponent<SkillDrawHurt>()->ClearTargetEvent();
  // Skill itself is counted, so the three parts drop to two when the holder ends.
  EXPECT_EQ(both->componentCount(), 2);
  // One second, well past the 0.5 s delay: a second end from the pending hit would have lowered
  // the count to 1 by now.
  Step(30);
  EXPECT_TRUE(Handle<Skill>(both));
  EXPECT_EQ(both->componentCount(), 2);
  Caster(caster)->SetSkillInfo(both, 1, false);
  EXPECT_GT(Lifetime(both, 3), 0);
}

TEST_F(SkillConditionPartsTest, TheFieldOfViewPulseRunsOnTheCasterOnlyWhenCameraEffectsAreOn) {
  SceneObject* cameraObject = SceneObject::Create("Main Camera");
  cameraObject->SetTag("MainCamera");
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->fieldOfView = 60;

  // 0 keeps the pulse from starting and 1 lets it run.
  Config::User_Config::blockShakeCamera = 0;
  EXPECT_GT(Lifetime(Play("fov"), 3), 0) << "the part still finishes";
  EXPECT_EQ(caster->GetSceneObject()->GetComponent<FovScale>(), nullptr);
  Step(10);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60);

  Config::User_Config::blockShakeCamera = 1;
  EXPECT_GT(Lifetime(Play("fov"), 3), 0) << "finished at once: the pulse runs on without it";
  auto* pulse = caster->GetSceneObject()->GetComponent<FovScale>();
  ASSERT_NE(pulse, nullptr);
  EXPECT_FLOAT_EQ(pulse->fov, 40);
  EXPECT_FLOAT_EQ(pulse->defaultFov, 60);
  // The pulse takes 0.1 + 0.2 + 0.1 + 0.2 = 0.6 s, or 18 frames. With the frames Lifetime stepped,
  // this looks at it around its narrowest, and the next 20 frames carry it past its end.
  Step(8);
  EXPECT_LT(camera->fieldOfView, 55);
  Step(20);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
  EXPECT_EQ(caster->GetSceneObject()->GetComponent<FovScale>(), nullptr) << "it removed itself";
}

TEST_F(SkillConditionPartsTest, TheBeamStretchesToItsTargetAndKeepsItsWaveScaleInStep) {
  engine::Shader* wave = engine::Shader::Register(SkillLineWave::kShader, {SkillLineWave::kWaveScale});
  auto material = std::make_shared<engine::Material>(wave);
  material->SetFloat(SkillLineWave::kWaveScale, 3);
  auto other = std::make_shared<engine::Material>(engine::Shader::StandardLit());
  other->SetFloat(SkillLineWave::kWaveScale, 3);

  SceneObject* beam = SceneObject::Create("beam");
  // Inactive while it is put together, so that scale, materials and target are all set before the
  // beam is switched on.
  beam->SetActive(false);
  beam->GetTransform()->SetLocalScale({1, 1, 10});
  beam->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
  SceneObject::Create("plain", beam->GetTransform())
      ->AddComponent<engine::MeshRenderer>()
      ->SetSharedMaterial(other);
  auto* line = beam->AddComponent<SkillLineWave>();
  SceneObject* target = SceneObject::Create("target");
  target->GetTransform()->SetPosition({20, 0, 0});
  line->target = target;
  beam->SetActive(true);
  ASSERT_EQ(line->lineWaves.size(), 1u) << "only the beam materials";
  // The offset is what the wave scale holds beyond a tenth of the beam's length: 3 - 1 = 2. Later
  // lengths add it back, so 20 units give 4 and 5 units give 2.5.
  EXPECT_FLOAT_EQ(line->lineWaves[0].offset, 3 - 0.1f * 10);

  Step();
  EXPECT_FLOAT_EQ(material->GetFloat(SkillLineWave::kWaveScale), 20 * 0.1f + (3 - 0.1f * 10));
  EXPECT_FLOAT_EQ(beam->GetTransform()->LocalScale().z, 20);
  EXPECT_NEAR(beam->GetTransform()->Forward().x, 1, 1e-5f) << "it looks at the target";
  EXPECT_FLOAT_EQ(other->GetFloat(SkillLineWave::kWaveScale), 3);

  target->GetTransform()->SetPosition({0, 0, 5});
  Step();
  EXPECT_FLOAT_EQ(material->GetFloat(SkillLineWave::kWaveScale), 5 * 0.1f + 2);
  EXPECT_FLOAT_EQ(line->lastDistance, 5);

  // Disabled, as a pooled effect is when despawned: the target is forgotten and nothing changes later.
  beam->SetActive(false);
  EXPECT_FALSE(line->target);
  EXPECT_FLOAT_EQ(line->distance, 0);
  beam->SetActive(true);
  target->GetTransform()->SetPosition({0, 0, 9});
  Step();
  // With no target the length stays at the last 5 and does not follow the object to 9.
  EXPECT_FLOAT_EQ(beam->GetTransform()->LocalScale().z, 5);
}

}  // namespace
}  // namespace zr5::test
