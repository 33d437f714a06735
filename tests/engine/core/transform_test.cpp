/*
 * Places transforms in small hierarchies and checks how local and world poses follow from each
 * other, how parents change, and how a transform is replaced or dies. Rectangle stands in for a
 * specialised transform: adding it to an object swaps out the plain one, which invalidates handles
 * to the old transform. The fixture resets the global engine after each test, since the objects
 * live there.
 */
#include "engine/core/transform.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "support/vector_expect.h"

namespace engine {
namespace {

class TransformTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
};

// Rotations bring rounding errors, so poses are compared within 1e-4 and not for equality.
void ExpectNear(const Vector3& a, const Vector3& b) {
  zr5::test::ExpectVectorNear(a, b, 1e-4f);
}

TEST_F(TransformTest, WorldPoseThroughParents) {
  Transform* parent = SceneObject::Create("p")->GetTransform();
  Transform* child = SceneObject::Create("c", parent)->GetTransform();
  parent->SetLocalPosition(Vector3(10, 0, 0));
  parent->SetLocalRotation(Quaternion::Euler(0, 90, 0));
  parent->SetLocalScale(Vector3(2, 2, 2));
  child->SetLocalPosition(Vector3(0, 0, 1));
  // Forward of a parent turned 90 degrees about y is +x; scale 2 doubles the offset.
  ExpectNear(child->Position(), Vector3(12, 0, 0));
  ExpectNear(child->LossyScale(), Vector3(2, 2, 2));
  ExpectNear(child->Forward(), Vector3(1, 0, 0));
  // The target lies 4 above the parent. The turn about y leaves the up axis alone and the scale of
  // 2 halves the distance, which gives a local y of 2.
  child->SetPosition(Vector3(10, 4, 0));
  ExpectNear(child->LocalPosition(), Vector3(0, 2, 0));
  ExpectNear(parent->InverseTransformPoint(parent->TransformPoint(Vector3(1, 2, 3))), Vector3(1, 2, 3));
}

TEST_F(TransformTest, SetParentKeepsOrResetsWorldPose) {
  Transform* parent = SceneObject::Create("p")->GetTransform();
  parent->SetPosition(Vector3(5, 0, 0));
  parent->SetRotation(Quaternion::Euler(0, 0, 90));
  Transform* a = SceneObject::Create("a")->GetTransform();
  a->SetPosition(Vector3(1, 1, 1));
  Transform* b = SceneObject::Create("b")->GetTransform();
  b->SetPosition(Vector3(1, 1, 1));

  // Keeping the world pose means new local values: the offset (-4, 1, 1) from the parent, turned
  // back by 90 degrees about z, becomes (1, 4, 1).
  a->SetParent(parent, true);
  ExpectNear(a->Position(), Vector3(1, 1, 1));
  EXPECT_LT(Quaternion::Angle(a->Rotation(), Quaternion::Identity), 0.01f);
  // Here the local numbers stay and the object moves: (1, 1, 1) under this parent is (4, 1, 1) in
  // the world.
  b->SetParent(parent, false);
  ExpectNear(b->LocalPosition(), Vector3(1, 1, 1));
  EXPECT_EQ(parent->ChildCount(), 2);
  EXPECT_EQ(a->GetSiblingIndex(), 0);
  b->SetAsFirstSibling();
  EXPECT_EQ(parent->GetChild(0), b);
}

class Rectangle : public Transform {
  ZR5_TYPE(Rectangle, Transform, "Test.Rectangle")
 public:
  static void Describe(TypeBuilder<Rectangle>& t) { t.Field("width", &Rectangle::width); }
  float width = 0;
};

TEST_F(TransformTest, SpecialisedTransformTakesThePlaceOfThePlainOne) {
  Transform* parent = SceneObject::Create("p")->GetTransform();
  SceneObject* o = SceneObject::Create("o", parent);
  SceneObject* child = SceneObject::Create("c", o->GetTransform());
  o->GetTransform()->SetLocalPosition(Vector3(1, 2, 3));
  // The old transform dies in the swap, so it is held by a handle. Its parent, place among the
  // siblings, children and local position must all pass to the new one.
  Handle<Transform> old(o->GetTransform());
  Rectangle* r = o->AddComponent<Rectangle>();
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(old);
  EXPECT_EQ(o->GetTransform(), r);
  EXPECT_EQ(r->Parent(), parent);
  EXPECT_EQ(parent->GetChild(0), r);
  EXPECT_EQ(child->GetTransform()->Parent(), r);
  EXPECT_EQ(r->LocalPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(o->GetComponent<Rectangle>(), r);
  LogCapture log;
  // A second specialised transform is refused: the call returns null, logs an error and leaves the
  // first in place.
  EXPECT_EQ(o->AddComponent<Rectangle>(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "exactly one transform"));

  r->width = 7;
  SceneObject* copy = Instantiate(*o);
  auto* copied = dynamic_cast<Rectangle*>(copy->GetTransform());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->width, 7);
  // The copied child must hang under the copy's own Rectangle, not under the plain transform that
  // a new object starts with.
  EXPECT_EQ(copied->Find("c")->Parent(), copied);
}

// Each way a transform dies is counted once, the moment its handles read as none; other objects' deaths
// and a destruction only asked for are not counted.
TEST_F(TransformTest, EveryTransformDeathIsCountedOnceWhenItsHandlesReadNone) {
  struct Case {
    const char* how;
    int counted;  // transforms dead at the end
    void (*kill)(SceneObject* root);
  };
  const Case cases[] = {
      {"destroyed at the end of the frame, with its child", 2,
       [](SceneObject* root) {
         Destroy(root);
         EXPECT_TRUE(root->GetTransform()->IsAlive()) << "asked for, not done yet";
         Engine::Get().Step(0.01f);
       }},
      {"destroyed at once", 2, [](SceneObject* root) { DestroyImmediate(root); }},
      {"a component destroyed", 0,
       [](SceneObject* root) { DestroyImmediate(root->AddComponent<Component>()); }},
      {"replaced by a specialised transform", 1, [](SceneObject* root) { root->AddComponent<Rectangle>(); }},
      {"freed with the whole scene", 2, [](SceneObject*) { Engine::Reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    SceneObject* root = SceneObject::Create("root");
    Handle<Transform> rootTransform(root->GetTransform());
    Handle<Transform> childTransform(SceneObject::Create("child", root->GetTransform())->GetTransform());
    // The count runs on across engine resets, so each case compares the difference from here and
    // not the total.
    const std::uint64_t before = Transform::Deaths();
    c.kill(root);
    EXPECT_EQ(Transform::Deaths() - before, static_cast<std::uint64_t>(c.counted));
    // Each dead handle adds 1, so this ties the counter to what the handles report: replacing the
    // root's transform gives 1 + 0, since the child lives on.
    EXPECT_EQ(!rootTransform + !childTransform, c.counted);
    // Frees what the case left alive. Those deaths come after the comparison, and the next case
    // takes its own starting count.
    Engine::Reset();
  }
}

TEST_F(TransformTest, CycleIsRefused) {
  Transform* a = SceneObject::Create("a")->GetTransform();
  Transform* b = SceneObject::Create("b", a)->GetTransform();
  LogCapture log;
  // b is already a child of a, so accepting this would close a loop that no walk up the parents
  // could leave. The call changes neither object.
  a->SetParent(b);
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(b->Parent(), a);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "descendant"));
}

}  // namespace
}  // namespace engine
