/*
 * Checks the helpers that skill parts share: lookup of a child by name, mount points, the fight
 * speed's effect on delays, the countdown of finished parts and the layer of effects. Lookups go
 * through a static cache that keeps one list of transforms for each parent. A list is taken at the
 * first lookup and answers later ones until it is dropped, so changes in the hierarchy can go
 * unseen for a while.
 */
#include "skill/template/skill_base.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "engine/core/layers.h"
#include "template_skill_fixture.h"

namespace zr5::test {
namespace {

using engine::SceneObject;
using engine::Transform;

class SkillBaseTest : public TemplateSkillTest {
 protected:
  void TearDown() override {
    // Layer names are static state. The layer test expects "RoleEffect" to be unknown at its
    // start, so a name set by one test must not reach another.
    engine::Layers::Reset();
    TemplateSkillTest::TearDown();
  }
  static Transform* Child(const char* name, Transform* parent) {
    return SceneObject::Create(name, parent)->GetTransform();
  }
};

// The search is depth first and starts with the parent itself, so the B inside A wins over the B
// directly under root.
TEST_F(SkillBaseTest, FindTakesTheFirstActiveTransformOfExactlyThatName) {
  Transform* root = SceneObject::Create("root")->GetTransform();
  Transform* a = Child("A", root);
  Transform* first = Child("B", a);
  Child("B", root);  // a later sibling of A: after A's subtree in hierarchy order
  Transform* off = Child("Off", root);
  Child("Hidden", off);
  // Hidden keeps its own active flag; it drops out of the list because its parent is inactive.
  off->GetSceneObject()->SetActive(false);

  EXPECT_EQ(SkillBase::Find(root, "B"), first);
  EXPECT_EQ(SkillBase::Find(root, "root"), root) << "the parent itself first";
  EXPECT_EQ(SkillBase::Find(root, "b"), nullptr) << "case counts";
  EXPECT_EQ(SkillBase::Find(root, "Hidden"), nullptr);
  EXPECT_EQ(SkillBase::Find(nullptr, "B"), nullptr);

  // What becomes active after the list was taken is found once the list is rebuilt.
  off->GetSceneObject()->SetActive(true);
  // The list for root was taken at the first lookup above, while Off was inactive, and switching
  // it on does not refresh that list.
  EXPECT_EQ(SkillBase::Find(root, "Hidden"), nullptr);
  SkillBase::ClearCache();
  EXPECT_NE(SkillBase::Find(root, "Hidden"), nullptr);
}

TEST_F(SkillBaseTest, FindRebuildsAListThatHoldsADestroyedTransform) {
  Transform* root = SceneObject::Create("root")->GetTransform();
  Transform* gone = Child("Gone", root);
  Transform* stay = Child("Stay", root);
  EXPECT_EQ(SkillBase::Find(root, "Stay"), stay);
  // Immediate destruction leaves a dead entry in the cached list, ahead of Stay. The next lookup
  // rebuilds the list, which is how Late gets in without ClearCache.
  engine::DestroyImmediate(gone->GetSceneObject());
  Transform* late = Child("Late", root);
  EXPECT_EQ(SkillBase::Find(root, "Stay"), stay);
  EXPECT_EQ(SkillBase::Find(root, "Late"), late) << "the destroyed entry dropped the cached list";
  // The rebuilt list replaces the old one under the same parent, so the size stays 1.
  EXPECT_EQ(SkillBase::childrenCacher().size(), 1u);
}

TEST_F(SkillBaseTest, TheCacheHoldsABoundedNumberOfParentsAndDropsTheGoneOnesFirst) {
  constexpr std::size_t kMax = ChildNameCache::kMaxParents;
  Transform* keep = SceneObject::Create("keep")->GetTransform();
  Transform* mark = Child("Mark", keep);
  ASSERT_EQ(SkillBase::Find(keep, "Mark"), mark);
  // Parents of earlier fights that are gone by now fill the cache.
  for (std::size_t i = 1; i < kMax; ++i) {
    Transform* old = SceneObject::Create("old")->GetTransform();
    // A lookup that finds nothing still caches the parent's list, which is enough to fill the
    // cache. With keep that makes 1 + (kMax - 1) = kMax entries.
    SkillBase::Find(old, "x");
    engine::DestroyImmediate(old->GetSceneObject());
  }
  EXPECT_EQ(SkillBase::childrenCacher().size(), kMax);
  Transform* fresh = SceneObject::Create("fresh")->GetTransform();
  EXPECT_EQ(SkillBase::Find(fresh, "fresh"), fresh);
  EXPECT_EQ(SkillBase::childrenCacher().size(), 2u) << "the gone parents' lists go, the live ones stay";

  // A cache full of live parents is dropped whole; lookups still answer.
  std::vector<Transform*> live;
  // The cache holds keep and fresh at this point, so kMax - 2 more live parents fill it exactly.
  for (std::size_t i = 2; i < kMax; ++i) {
    live.push_back(SceneObject::Create("live")->GetTransform());
    SkillBase::Find(live.back(), "x");
  }
  EXPECT_EQ(SkillBase::childrenCacher().size(), kMax);
  Transform* one = SceneObject::Create("one")->GetTransform();
  EXPECT_EQ(SkillBase::Find(one, "one"), one);
  // With no gone parent to drop, the whole cache is emptied before the new list goes in; keep is
  // then listed afresh at its next lookup, giving 2.
  EXPECT_EQ(SkillBase::childrenCacher().size(), 1u);
  EXPECT_EQ(SkillBase::Find(keep, "Mark"), mark);
  EXPECT_EQ(SkillBase::childrenCacher().size(), 2u);
}

TEST_F(SkillBaseTest, MountPointsAreSearchedUnderTheModelAndFallBackToTheUnit) {
  SceneEntity* unit = Unit(101, "Self_101");
  Transform* own = Child("AtkPoint", unit->GetTransform());
  EXPECT_EQ(SkillBase::MountPoint(unit, "AtkPoint"), own) << "no model: under the unit";
  SceneObject* model = SceneObject::Create("model", unit->GetTransform());
  Transform* hurt = Child("HurtPoint", Child("Bip", model->GetTransform()));
  unit->model = model;
  EXPECT_EQ(SkillBase::MountPoint(unit, "HurtPoint"), hurt);
  // Once a unit has a model, the AtkPoint directly under the unit is out of reach, and the
  // fallback is the unit's own transform, not that child.
  EXPECT_EQ(SkillBase::MountPoint(unit, "AtkPoint"), unit->GetTransform()) << "not under the model";
  EXPECT_EQ(SkillBase::MountPoint(nullptr, "HurtPoint"), nullptr);
}

TEST_F(SkillBaseTest, TheFightSpeedDelayRule) {
  struct Case {
    float delay, speed, expected;
  };
  // The values follow delay * (2 - speed): 0.5 at speed 0.5 gives 0.5 * 1.5 = 0.75. Above speed 2
  // the result is negative, so callers have to cope with a delay below 0.
  for (const Case& c : {Case{1, 1, 1}, Case{1, 2, 0}, Case{1, 3, -1}, Case{0.5f, 0.5f, 0.75f}, Case{0, 2, 0}})
    EXPECT_FLOAT_EQ(SkillBase::SpeedDelay(c.delay, c.speed), c.expected) << c.delay << " at " << c.speed;
}

TEST_F(SkillBaseTest, FinishingCountsDownOnlyACountedSkill) {
  SceneObject* object = SceneObject::Create("skill");
  auto* skill = object->AddComponent<Skill>();
  auto* part = object->AddComponent<TestWaitPart>();
  // A part with no skill set can still finish; there is just no count to lower.
  part->DestroySelf();
  EXPECT_TRUE(part->destroyed);
  skill->Decrease();
  EXPECT_EQ(skill->componentCount(), 0) << "never below 0";

  part->skill = skill;
  part->DestroySelf();
  EXPECT_EQ(skill->componentCount(), 0) << "an uncounted skill stays uncounted";
  skill->SetComponentCount();
  EXPECT_EQ(skill->componentCount(), 2);
  part->DestroySelf();
  // The same part finishing twice takes two off the count, so a part has to report its end once
  // for the count to mean anything.
  part->DestroySelf();
  EXPECT_EQ(skill->componentCount(), 0) << "each call counts";
  // No frame has run since, so the finished part is still on the object and is counted again.
  skill->SetComponentCount();
  EXPECT_EQ(skill->componentCount(), 2) << "counted again once back at 0";
}

TEST_F(SkillBaseTest, SetParticleLayerMarksTheWholeTree) {
  Transform* effect = SceneObject::Create("effect")->GetTransform();
  // The node in between is switched off, so reaching inner shows that the walk includes inactive
  // branches.
  Transform* inner = Child("inner", Child("off", effect));
  inner->Parent()->GetSceneObject()->SetActive(false);
  SkillBase::SetParticleLayer(effect);
  EXPECT_EQ(inner->GetSceneObject()->Layer(), 0) << "no layer bears the name yet";
  engine::Layers::SetName(12, "RoleEffect");
  SkillBase::SetParticleLayer(effect);
  EXPECT_EQ(effect->GetSceneObject()->Layer(), 12);
  EXPECT_EQ(inner->GetSceneObject()->Layer(), 12);
}

}  // namespace
}  // namespace zr5::test
