/*
 * Attaches buff effects to a fight unit through BuffManager and checks its two records: the ids
 * asked for and the effect object held for each id. AddBuff notes the id at once, while the effect
 * arrives some frames later, when a carrier object has loaded and handed it over. The tests
 * therefore step the engine between request and check, and also remove or repeat a buff inside
 * that gap. The last two tests drive the buff's sound and the mesh copy directly, without the
 * manager.
 */
#include "skill/template/buff_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/log/log.h"
#include "engine/render/mesh.h"
#include "skill/skill_effect_cache.h"
#include "template_skill_fixture.h"

namespace zr5::test {
namespace {

using engine::Handle;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

class BuffManagerTest : public TemplateSkillTest {
 protected:
  void SetUp() override {
    TemplateSkillTest::SetUp();
    // Buff effect ids are the last part of the carrier paths. Carrier 13 names an effect that is
    // not among the registered ones, to give a load that succeeds without anything to attach.
    Templates(
        {{"Prefab/Skill/buff/12", Json::array({Part("BuffScript", {{"particleGo", {{"asset", "shield"}}}})})},
         {"Prefab/Skill/buff/13", Json::array({Part("BuffScript", {{"particleGo", {{"asset", "none"}}}})})},
         {"Prefab/Skill/buff/14",
          Json::array({Part("BuffScript",
                            {{"particleGo", {{"asset", "shield"}}}, {"soundDelay", 0.5}, {"loop", true}})})}},
        {"shield"});
    unit = Unit(101, "Self_101", {1, 0, 0});
    buffs = unit->GetSceneObject()->AddComponent<BuffManager>();
    // Gives the new manager a first frame before a test uses it.
    Step();
  }
  // The loads finish a few frames after they were asked for.
  static void Load() { Step(4); }
  Transform* Effect() const {
    // Searches direct children of the unit only, so null means that no effect hangs on it, not
    // that none exists.
    for (Transform* child : unit->GetTransform()->Children())
      if (child->GetSceneObject()->Name() == "shield(Clone)") return child;
    return nullptr;
  }
  // True while the pool counts the object as handed out; once the effect has gone back, this turns
  // false.
  static bool Pooled(Transform* t) { return SkillEffectCache::SkillEffectPool().IsSpawned(t); }

  SceneEntity* unit = nullptr;
  BuffManager* buffs = nullptr;
};

TEST_F(BuffManagerTest, ABuffIsAddedFoundRestartedAndRemovedAndItsEffectFollowsTheUnit) {
  buffs->AddBuff(5, 12);
  EXPECT_TRUE(buffs->HasBuff(5)) << "asked for: found at once";
  EXPECT_EQ(Effect(), nullptr) << "the carrier is still loading";
  Load();
  Transform* effect = Effect();
  ASSERT_NE(effect, nullptr);
  // The map entry and the child on the unit are one object, so removing the buff can return
  // exactly what is shown.
  EXPECT_EQ(buffs->buffs.at(5).Get(), effect->GetSceneObject());
  EXPECT_EQ(effect->LocalPosition(), Vector3::Zero);
  EXPECT_TRUE(Pooled(effect));
  unit->GetTransform()->SetPosition({4, 0, 2});
  EXPECT_EQ(effect->Position(), Vector3(4, 0, 2)) << "it follows the unit";
  EXPECT_EQ(SceneObject::Find("12(Clone)"), nullptr) << "the carrier went back to the pool";

  buffs->AddBuff(5, 12);
  Load();
  // An attached id is not recorded again, unlike an id whose load is still running, which the next
  // test adds twice.
  EXPECT_EQ(buffs->buff_ids, std::vector<int>{5}) << "attached already: nothing";

  buffs->RemoveBuff(5);
  EXPECT_FALSE(buffs->HasBuff(5));
  EXPECT_EQ(Effect(), nullptr);
  EXPECT_FALSE(Pooled(effect)) << "back in the pool";

  // Restarted: the same effect instance comes back out of the pool onto the unit.
  buffs->AddBuff(5, 12);
  Load();
  // The pointer from the first round stays usable because removal returns the effect to the pool
  // instead of destroying it.
  EXPECT_EQ(Effect(), effect);
  buffs->AddBuff(6, 12);
  Load();
  // Buffs 5 and 6 now share one object under two ids, which sets up the check that Recycle returns
  // it once.
  EXPECT_EQ(buffs->buffs.at(6).Get(), effect->GetSceneObject()) << "the effect already hangs there";
  buffs->Recycle();
  EXPECT_TRUE(buffs->buff_ids.empty());
  EXPECT_TRUE(buffs->buffs.empty());
  EXPECT_EQ(Effect(), nullptr);
  EXPECT_FALSE(Pooled(effect));
  EXPECT_TRUE(effect->GetSceneObject()->IsAlive()) << "one effect goes back once, not destroyed";
}

TEST_F(BuffManagerTest, IdsWithoutACarrierOrRemovedWhileLoadingAttachNothing) {
  buffs->AddBuff(5, 0);
  Load();
  EXPECT_TRUE(buffs->HasBuff(5)) << "no load for effect id 0, but the id is kept";
  EXPECT_FALSE(buffs->buffs.contains(5));

  LogCapture log;
  buffs->AddBuff(7, 12);
  buffs->RemoveBuff(7);
  Load();
  // The finished load looks the id up again and attaches nothing when it has gone in the meantime.
  EXPECT_TRUE(log.Contains(LogLevel::Log, "Buff 7 has been removed!"));
  EXPECT_EQ(Effect(), nullptr);

  // Asked for twice before the load finishes: recorded twice, so one removal leaves it found.
  buffs->AddBuff(8, 12);
  buffs->AddBuff(8, 12);
  EXPECT_EQ(std::count(buffs->buff_ids.begin(), buffs->buff_ids.end(), 8), 2);
  Load();
  buffs->RemoveBuff(8);
  // One of the two recorded ids is left, yet the shared effect went with the first removal:
  // HasBuff tells about ids, not about what is visible.
  EXPECT_TRUE(buffs->HasBuff(8));
  EXPECT_EQ(Effect(), nullptr);

  // A carrier template that is missing is logged; one whose effect is missing attaches nothing.
  buffs->AddBuff(9, 99);
  buffs->AddBuff(10, 13);
  Step(12);
  // The path is logged in lower case although the templates were registered with capitals. The id
  // stays recorded after the failure.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Buff load error!prefab/skill/buff/99, Self_101"));
  EXPECT_TRUE(buffs->HasBuff(9));
  ASSERT_TRUE(buffs->buffs.contains(10));
  // The key is present with an empty handle, so code that reads the map must test the handle as
  // well as the key.
  EXPECT_FALSE(buffs->buffs.at(10)) << "an empty entry";
  EXPECT_EQ(SceneObject::Find("13(Clone)"), nullptr) << "the carrier went back all the same";
  // Removal has to cope with that empty handle and still drop the id.
  buffs->RemoveBuff(10);
  EXPECT_FALSE(buffs->HasBuff(10));
}

TEST_F(BuffManagerTest, TheBuffSoundStartsAfterItsDelayOnTheEffect) {
  auto clip = engine::AudioClip::Create("hum", 8000, 1, 8000);
  SceneObject* carrier = SceneObject::Create("carrier");
  auto* script = carrier->AddComponent<BuffScript>();
  SceneObject* shield = SceneObject::CreatePrototype("shield");
  script->particleGo = shield;
  script->sound = clip;
  script->soundDelay = 0.5f;
  script->loop = true;
  // The second argument is false, as in the manager's own calls, so no audio source is added.
  SceneObject* effect = script->StartBuff(unit->GetSceneObject(), false);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->GetComponent<engine::AudioSource>(), nullptr) << "the manager never asks for sound";

  script->AddSound(effect);
  auto* source = effect->GetComponent<engine::AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->GetClip(), clip);
  EXPECT_TRUE(source->loop);
  EXPECT_TRUE(source->bypassEffects);
  EXPECT_FALSE(source->playOnAwake);
  // Play has been called already, with the delay pending; the count therefore says nothing about
  // whether sound is running.
  EXPECT_EQ(source->PlayCount(), 1);
  // Asked before the frames end: the script's carrier goes back to the pool at the end of this one.
  EXPECT_EQ(script->StartBuff(nullptr, false), nullptr);
  // With frames of 1/30 s, 14 of them make about 0.47 s, just short of the delay; four more reach
  // 0.6 s.
  Step(14);
  EXPECT_FLOAT_EQ(source->GetTime(), 0) << "still waiting its 0.5 s";
  Step(4);
  EXPECT_GT(source->GetTime(), 0);
}

TEST_F(BuffManagerTest, TheMeshCopyTakesTheNearestMeshOfItsObjectOrItsAncestors) {
  auto body = std::make_shared<engine::Mesh>();
  SceneObject* model = SceneObject::Create("model");
  model->AddComponent<engine::MeshFilter>()->sharedMesh = body;
  SceneObject* effect = SceneObject::Create("effect", model->GetTransform());
  // Kept inactive while it is put together, so that the component first runs with its mesh field
  // set.
  effect->SetActive(false);
  SceneObject* copy = SceneObject::Create("copy", effect->GetTransform());
  auto* own = copy->AddComponent<engine::MeshFilter>();
  effect->AddComponent<BuffBingDeal>()->mesh = own;
  effect->SetActive(true);
  // The search starts at the effect, which has no mesh filter, and goes up to the model. The
  // filter being filled sits below the effect and is not considered.
  EXPECT_EQ(own->sharedMesh, body);
}

}  // namespace
}  // namespace zr5::test
