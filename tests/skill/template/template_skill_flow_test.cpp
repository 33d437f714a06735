// One template skill cast by the scripts as the fight scripts do, recorded frame by frame: a volley of
// three copies, a jittering bolt to the main target, the close-up camera flight, a hit report that the hit
// parts answer, and the skill object that goes once its last part is done; then the same cast at fight
// speed 2, where every duration that runs on game time takes half the frames.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/pool/spawn_pool.h"
#include "engine/render/line_renderer.h"
#include "skill/skill_effect_cache.h"
#include "skill/template/skill_condition_parts.h"
#include "skill/template/skill_lightning_parts.h"
#include "skill/template/skill_volley_movers.h"
#include "template_lua_fixture.h"

namespace zr5::test {
namespace {

using engine::Handle;
using engine::LineRenderer;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

constexpr const char* kScripts = R"(
  function Main() end
  FightLogic = { closeups = {} }
  function FightLogic.ShowHideTeXie(show) table.insert(FightLogic.closeups, tostring(show)) end
  function Closeups() return table.concat(FightLogic.closeups, " ") end
  -- The fight scripts' cast: start the skill on the unit's casting component, then set it up.
  function CastStorm(id)
    local caster = RoleManager.GetSceneEntityById(101).sceneObject:GetComponent("CastSkill")
    local skill = caster:StartSkill(id, "storm", 201, {x = 1, y = 1, z = 20}, false, {{201}}, {x = 0, y = 0, z = 0})
    caster:SetSkillInfo(skill, 2, true)
    return skill ~= nil
  end
)";

// What one cast did, by frame (frames of 1/30 s of real time after the cast; -1: never).
struct Record {
  int volleyOut = -1, volleyBack = -1;
  int boltFirst = -1, boltGone = -1, boltRedraws = 0;
  int closeupOn = -1, closeupOff = -1;
  int hit = -1, holdEnds = -1;
  int skillGone = -1;
  int hits = 0, hitEffects = 0;
  std::vector<Vector3> volleyStarts;
};

class TemplateSkillFlowTest : public TemplateScriptTest {
 protected:
  void SetUp() override {
    TemplateSkillTest::SetUp();
    StartScripts(kScripts);
    Templates({{"storm",
                Json::array(
                    {Part("Skill"),
                     Part("SkillMoveToPositionInTimes", {{"boomParticle", {{"asset", "dart"}}},
                                                         {"mountOfStartGo", "AtkPoint"},
                                                         {"flyCount", 3},
                                                         {"time", 0.6}}),
                     Part("SkillPlayStartLightning",
                          {{"time", 0.5}, {"mountOfStartGo", "AtkPoint"}, {"mountOfTargetGo", "HurtPoint"}}),
                     Part("SkillPlayTeXie", {{"cameraPrefab", {{"asset", "lens"}}},
                                             {"mountOfStartGo", "AtkPoint"},
                                             {"time", 0.8},
                                             {"pathMiddleOffset", {0, 3, 0}}}),
                     Part("SkillDelayToTarget", {{"sendTargetEvent", true}}),
                     Part("SkillDrawHurt", {{"delay", 0.3}}),
                     Part("SkillEventPlayTargetParticle",
                          {{"particle", {{"asset", "spark"}}}, {"mountOfTargetGo", "HurtPoint"}}),
                     Part("Tests.TestHitPart")})}},
              {"dart", "lens", "spark"});
    caster = Unit(101, "Self_101", {1, 0, 0});
    SceneObject::Create("AtkPoint", caster->GetTransform())->GetTransform()->SetLocalPosition({0, 1, 0});
    target = Unit(201, "Player_201", {1, 0, 10});
    SceneObject* model = SceneObject::Create("model", target->GetTransform());
    SceneObject::Create("HurtPoint", model->GetTransform())->GetTransform()->SetLocalPosition({0, 1, 0});
    target->model = model;
    Step();
  }

  static int Out(const std::string& name) {
    int out = 0;
    if (engine::SpawnPool* pool = engine::SpawnPools::Find("SkillEffect"))
      for (const auto& [prefab, templates] : pool->TemplatePools())
        if (prefab == name) out += static_cast<int>(templates->Spawned().size());
    return out;
  }

  // Casts from the scripts at fight speed `speed` and records every frame until the skill object is gone.
  Record Cast(float speed, int id) {
    FightManager::Instance()->fightSpeed(speed);
    Run("FightLogic.closeups = {}");
    Record r;
    EXPECT_TRUE(Get<bool>("CastStorm(" + std::to_string(id) + ")"));
    Handle<SceneObject> skill(Caster(caster)->curSkills.at(std::to_string(id)).Get());
    Skill* root = skill->GetComponent<Skill>();
    auto* volley = skill->GetComponent<SkillMoveToPositionInTimes>();
    auto* bolt = skill->GetComponent<SkillPlayStartLightning>();
    auto* hold = skill->GetComponent<SkillDrawHurt>();
    auto* hit = skill->GetComponent<TestHitPart>();
    Handle<LineRenderer> line(
        skill->GetTransform()->Find("Line Renderer 1")->GetSceneObject()->GetComponent<LineRenderer>());
    const Vector3 from = caster->GetTransform()->Position() + Vector3(0, 1, 0);
    const Vector3 to = target->GetTransform()->Position() + Vector3(0, 1, 0);
    std::vector<Vector3> last = line->GetPositions();
    for (int frame = 1; frame <= 120 && r.skillGone < 0; ++frame) {
      Step();
      if (!skill) {
        r.skillGone = frame;
        break;
      }
      if (r.volleyOut < 0 && Out("dart") == 3) {
        r.volleyOut = frame;
        for (const auto& dart : volley->boomList) r.volleyStarts.push_back(dart->Position());
      }
      if (r.volleyOut >= 0 && r.volleyBack < 0 && Out("dart") == 0) r.volleyBack = frame;
      if (LineRenderer* l = line.Get()) {
        const std::vector<Vector3> now = l->GetPositions();
        // Every drawn frame: ten vertices from the caster's mount to the target's, the middle ones within
        // the jitter of the straight line.
        EXPECT_EQ(now.size(), 10u);
        if (now.size() == 10u && now != last) {
          ++r.boltRedraws;
          if (r.boltFirst < 0) r.boltFirst = frame;
          EXPECT_EQ(now[0], from);
          EXPECT_EQ(now[9], to);
          for (int j = 1; j <= 8; ++j) {
            const Vector3 off = now[static_cast<std::size_t>(j)] - (from + (to - from) * (j / 10.0f));
            EXPECT_LE(std::max({std::abs(off.x), std::abs(off.y), std::abs(off.z)}), 5.0f + 1e-4f);
          }
        }
        last = now;
      } else if (r.boltGone < 0) {
        r.boltGone = frame;
        EXPECT_TRUE(bolt->destroyed);
      }
      const std::string closeups = Get<std::string>("Closeups()");
      if (r.closeupOn < 0 && closeups == "true") r.closeupOn = frame;
      if (r.closeupOff < 0 && closeups == "true false") r.closeupOff = frame;
      if (r.hit < 0 && hit->applied > 0) r.hit = frame;
      if (r.holdEnds < 0 && hold->destroyed) r.holdEnds = frame;
      r.hits = hit->applied;
      r.hitEffects = std::max(r.hitEffects, Out("spark"));
      EXPECT_GE(root->componentCount(), 1) << "the skill object waits for its last part";
    }
    for (const char* effect : {"spark"})
      if (engine::SpawnPool* pool = engine::SpawnPools::Find("SkillEffect"))
        for (const auto& [prefab, templates] : pool->TemplatePools())
          if (prefab == effect)
            for (Transform* t : templates->Spawned()) SkillEffectCache::SkillEffectPool().Despawn(t);
    return r;
  }

  SceneEntity* caster = nullptr;
  SceneEntity* target = nullptr;
};

TEST_F(TemplateSkillFlowTest, ACastPlaysEveryPartOnTimeAndTheSkillGoesAfterItsLastAtHalfTheTimeAtSpeedTwo) {
  const Record slow = Cast(1, 31);
  // The volley starts on the first frame round the caster's mount and flies 0.6 s.
  EXPECT_EQ(slow.volleyOut, 1);
  ASSERT_EQ(slow.volleyStarts.size(), 3u);
  for (const Vector3& start : slow.volleyStarts) {
    const Vector3 off = start - Vector3(1, 1, 0);
    for (float c : {off.x, off.y, off.z}) {
      EXPECT_EQ(c, std::floor(c));
      EXPECT_GE(c, -2);
      EXPECT_LE(c, 1);
    }
  }
  EXPECT_NEAR(slow.volleyBack - slow.volleyOut, 18, 1);
  // The bolt, made when the skill starts, is redrawn every frame for its 0.5 s, then its line goes.
  EXPECT_EQ(slow.boltFirst, 1);
  EXPECT_NEAR(slow.boltGone, 16, 1);
  EXPECT_NEAR(slow.boltRedraws, slow.boltGone - 1, 1);
  // The close-up: the scripts hear it start on the first frame and end 0.8 s later.
  EXPECT_EQ(slow.closeupOn, 1);
  EXPECT_NEAR(slow.closeupOff - slow.closeupOn, 24, 1);
  // The hit report goes out at once; the hit part counts it, the target gets its hit effect, and the hit
  // holder keeps the skill 0.3 s after it.
  EXPECT_LE(slow.hit, 2);
  EXPECT_EQ(slow.hits, 1);
  EXPECT_EQ(slow.hitEffects, 1);
  EXPECT_NEAR(slow.holdEnds - slow.hit, 9, 1);
  // The close-up is the last part: the skill object goes at the next fixed step.
  EXPECT_EQ(slow.skillGone, slow.closeupOff + 1);

  const Record fast = Cast(2, 32);
  EXPECT_EQ(fast.volleyOut, 1);
  EXPECT_NEAR(fast.volleyBack - fast.volleyOut, (slow.volleyBack - slow.volleyOut) / 2.0, 1);
  EXPECT_NEAR(fast.boltGone, slow.boltGone / 2.0, 1);
  EXPECT_NEAR(fast.closeupOff - fast.closeupOn, (slow.closeupOff - slow.closeupOn) / 2.0, 1);
  EXPECT_NEAR(fast.holdEnds - fast.hit, (slow.holdEnds - slow.hit) / 2.0, 1);
  EXPECT_NEAR(fast.skillGone, slow.skillGone / 2.0, 1);
  EXPECT_EQ(fast.hits, 1);
  EXPECT_EQ(fast.hitEffects, 1);
  FightManager::Instance()->fightSpeed(1);
}

}  // namespace
}  // namespace zr5::test
