/*
 * Builds small object trees and checks how components are found, how objects are searched by name,
 * tag and path, and how a tree is copied. Target describes its fields and methods to the type
 * system; copying, messages and access by field name all work through that description. Objects
 * belong to the global engine, which the fixture resets after each test, so raw pointers here need
 * no cleanup. Destruction and scene loads asked for in a test take effect in the next engine step.
 */
#include "engine/core/scene_object.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/scene/scenes.h"

namespace engine {
namespace {

class Target : public Component {
  ZR5_TYPE(Target, Component, "Test.Target")
 public:
  // Only what is listed here can be copied by Instantiate or reached by name. hits is left out,
  // and the copy test relies on that to see it start from 0.
  static void Describe(TypeBuilder<Target>& t) {
    t.Field("speed", &Target::speed)
        .Field("label", &Target::label)
        .Field("other", &Target::other)
        .Field("peer", &Target::peer)
        .Field("list", &Target::list)
        .Method("Hit", &Target::Hit)
        .Method("Add", &Target::Add);
  }
  float speed = 0;
  std::string label;
  Handle<SceneObject> other;
  Handle<Target> peer;
  std::vector<int> list;
  int hits = 0;
  void Hit() { ++hits; }
  void Add(int n) { hits += n; }
};

class Plain : public Component {
  ZR5_TYPE(Plain, Component, "Test.Plain")
};

class SceneObjectTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
};

TEST_F(SceneObjectTest, ComponentQueries) {
  SceneObject* root = SceneObject::Create("root");
  SceneObject* child = SceneObject::Create("child", root->GetTransform());
  SceneObject* hidden = SceneObject::Create("hidden", child->GetTransform());
  hidden->SetActive(false);
  Target* t = hidden->AddComponent<Target>();
  child->AddComponent<Plain>();

  EXPECT_EQ(root->GetComponentInChildren<Target>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Target>(true), t);
  EXPECT_EQ(root->GetComponentsInChildren<Component>(true).size(), 5u);  // three transforms among them
  // Without inactive objects, hidden's transform and Target drop out of the five, leaving the
  // transforms of root and child and the Plain.
  EXPECT_EQ(root->GetComponentsInChildren<Component>().size(), 3u);
  EXPECT_EQ(hidden->GetComponentInParent<Target>(), nullptr);  // hidden itself is skipped while inactive
  EXPECT_EQ(hidden->GetComponentInParent<Target>(true), t);
  EXPECT_EQ(hidden->GetComponentInParent<Plain>(), child->GetComponent<Plain>());
  // Whichever call runs first adds the component and the other finds it, so both give the same
  // pointer.
  EXPECT_EQ(root->GetOrAddComponent<Plain>(), root->GetOrAddComponent<Plain>());
  EXPECT_EQ(root->GetComponent(Target::StaticType()), nullptr);
  EXPECT_EQ(hidden->GetComponent(Target::StaticType()), t);
  // The transform also counts as a Component and comes before the Target added later, so a query
  // by the base type returns it.
  EXPECT_EQ(hidden->GetComponent(Component::StaticType()), hidden->GetTransform());
}

TEST_F(SceneObjectTest, FindByNameAndPath) {
  SceneObject* a = SceneObject::Create("A");
  SceneObject* b = SceneObject::Create("B", a->GetTransform());
  SceneObject* c = SceneObject::Create("C", b->GetTransform());
  SceneObject* off = SceneObject::Create("Off", a->GetTransform());
  off->SetActive(false);
  struct Case {
    const char* query;
    SceneObject* expected;
  } cases[] = {
      {"A", a},          {"C", c},         {"A/B/C", c},       {"/A/B", b},          {"B/C", c},
      {"/B/C", nullptr}, {"Off", nullptr}, {"A/Off", nullptr}, {"missing", nullptr}, {"A/B/missing", nullptr},
  };
  // A leading slash ties the path to a root object, so "/B/C" finds nothing because B has a
  // parent, while "B/C" may start at any depth. An inactive object is not found, by name or by
  // path.
  for (const auto& tc : cases) EXPECT_EQ(SceneObject::Find(tc.query), tc.expected) << tc.query;
  EXPECT_EQ(a->GetTransform()->Find("Off")->GetSceneObject(), off);  // transforms find inactive ones
  EXPECT_EQ(a->GetTransform()->Find("B/C")->GetSceneObject(), c);
}

TEST_F(SceneObjectTest, TagsAndLayers) {
  SceneObject* a = SceneObject::Create("a");
  a->SetTag("Player");
  EXPECT_EQ(SceneObject::FindWithTag("Player"), a);
  EXPECT_TRUE(a->CompareTag("Player"));
  LogCapture log;
  // An out-of-range layer is refused with an error and the old value stays.
  a->SetLayer(40);
  EXPECT_EQ(a->Layer(), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "layer"));
}

TEST_F(SceneObjectTest, InstantiateCopiesFieldsAndRemapsReferences) {
  SceneObject* outside = SceneObject::Create("outside");
  SceneObject* root = SceneObject::Create("Hero");
  SceneObject* arm = SceneObject::Create("Arm", root->GetTransform());
  arm->GetTransform()->SetLocalPosition(Vector3(1, 2, 3));
  arm->SetLayer(5);
  arm->SetStatic(true);
  Target* rt = root->AddComponent<Target>();
  Target* at = arm->AddComponent<Target>();
  rt->speed = 2.5f;
  rt->label = "root";
  rt->other = arm;      // inside the tree: remapped
  rt->peer = at;        // inside: remapped
  at->other = outside;  // outside: kept
  at->list = {1, 2, 3};
  at->SetEnabled(false);

  SceneObject* copy = Instantiate(*root);
  EXPECT_EQ(copy->Name(), "Hero(Clone)");
  Transform* copyArm = copy->GetTransform()->Find("Arm");
  ASSERT_NE(copyArm, nullptr);
  EXPECT_EQ(copyArm->LocalPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(copyArm->GetSceneObject()->Layer(), 5);
  EXPECT_TRUE(copyArm->GetSceneObject()->IsStatic());
  // The static flag belongs to each object: Arm had it set and Hero did not, and the copies keep
  // that difference.
  EXPECT_FALSE(copy->IsStatic());
  Target* ct = copy->GetComponent<Target>();
  Target* cat = copyArm->GetSceneObject()->GetComponent<Target>();
  ASSERT_NE(ct, nullptr);
  ASSERT_NE(cat, nullptr);
  EXPECT_NE(ct, rt);
  EXPECT_FLOAT_EQ(ct->speed, 2.5f);
  EXPECT_EQ(ct->label, "root");
  // The copied handle must point at the copy's own arm. If it still named the original, changing
  // one tree would reach into the other.
  EXPECT_EQ(ct->other.Get(), copyArm->GetSceneObject());
  EXPECT_EQ(ct->peer.Get(), cat);
  EXPECT_EQ(cat->other.Get(), outside);
  EXPECT_EQ(cat->list, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(cat->IsEnabled());
  EXPECT_EQ(ct->hits, 0);  // undescribed state is not copied
}

TEST_F(SceneObjectTest, PrototypesStayInertAndInstantiateIntoLiveCopies) {
  // An empty scene is enough here: loading it below is what removes the live objects.
  Scenes::Register("Next", [] {});
  SceneObject* proto = SceneObject::CreatePrototype("Box");
  // A child created under a prototype becomes part of it. It is inactive in the hierarchy although
  // its own active flag stays true.
  SceneObject* part = SceneObject::Create("Part", proto->GetTransform());
  Target* t = part->AddComponent<Target>();
  t->speed = 4;
  EXPECT_TRUE(proto->IsPrototype());
  EXPECT_TRUE(part->IsPrototype());
  EXPECT_FALSE(part->ActiveInHierarchy());
  EXPECT_TRUE(part->ActiveSelf());
  EXPECT_EQ(SceneObject::Find("Box"), nullptr);
  Engine::Get().Step(0.01f);
  EXPECT_EQ(t->hits, 0);

  SceneObject* copy = Instantiate(*proto);
  EXPECT_FALSE(copy->IsPrototype());
  EXPECT_TRUE(copy->ActiveInHierarchy());
  EXPECT_EQ(SceneObject::Find("Box(Clone)/Part")->GetComponent<Target>()->speed, 4.0f);

  // The load destroys the copy, so it is watched through a handle, which then reads as none; the
  // raw pointer must not be used after the step. The prototype outlives the load and can still be
  // asked directly.
  Handle<SceneObject> live(copy);
  Scenes::Load("Next");
  Engine::Get().Step(0.01f);
  EXPECT_FALSE(live);
  EXPECT_TRUE(proto->IsAlive());
}

TEST_F(SceneObjectTest, SendMessageAndDescribedCalls) {
  SceneObject* a = SceneObject::Create("a");
  Target* t = a->AddComponent<Target>();
  EXPECT_TRUE(a->SendMessage("Hit"));
  EXPECT_TRUE(a->SendMessage("Add", Value(5)));
  EXPECT_FALSE(a->SendMessage("Missing"));
  // Hit adds 1 and Add adds 5; the missing method adds nothing.
  EXPECT_EQ(t->hits, 6);
  LogCapture log;
  // The result tells whether a method of that name was found, not whether the call succeeded, so a
  // failed argument conversion still returns true.
  EXPECT_TRUE(a->SendMessage("Add", Value("x")));  // wrong argument: logged, nothing changes
  EXPECT_EQ(t->hits, 6);
  EXPECT_TRUE(log.Contains(LogLevel::Exception, "argument 1"));

  const FieldInfo* speed = Target::StaticType().FindField("speed");
  ASSERT_NE(speed, nullptr);
  // The setter converts the whole number 3 to the float field. Text that does not convert is
  // refused and leaves the 3 in place.
  EXPECT_TRUE(speed->set(*t, Value(3)));
  EXPECT_FALSE(speed->set(*t, Value("fast")));
  EXPECT_FLOAT_EQ(t->speed, 3.0f);
  EXPECT_EQ(speed->get(*t).To<double>(), 3.0);
}

TEST_F(SceneObjectTest, ComponentDestroyLeavesObject) {
  SceneObject* a = SceneObject::Create("a");
  Target* t = a->AddComponent<Target>();
  Handle<Target> h(t);
  Destroy(t);
  // Destroy only marks the component, so it can still be found, and t is still valid, until the
  // step below carries the destruction out.
  EXPECT_EQ(a->GetComponent<Target>(), t);  // until the end of the frame
  Engine::Get().Step(0.01f);
  EXPECT_FALSE(h);
  EXPECT_EQ(a->GetComponent<Target>(), nullptr);
  EXPECT_TRUE(a->IsAlive());
}

}  // namespace
}  // namespace engine
