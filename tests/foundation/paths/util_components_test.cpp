/*
 * Checks the two component helpers on small object trees: Util::Add, which leaves a single fresh
 * component of a kind, and Util::Get, which follows a child path and returns the component found
 * there. Both are called through their overloads for objects and transforms, Get also for
 * components. Checks on destroyed components come after an engine step, and the engine is reset
 * after each test.
 */
#include "foundation/paths/util_components.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/log/error.h"

namespace Demo {

class Marker : public engine::Component {
  ZR5_TYPE(Marker, engine::Component, "Demo.Marker")
};

}  // namespace Demo

namespace Brimwick {
namespace {

using Demo::Marker;
using engine::SceneObject;

class UtilComponentsTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::Engine::Reset(); }
};

TEST_F(UtilComponentsTest, AddReplacesEveryComponentOfTheKind) {
  SceneObject* go = SceneObject::Create("Holder");
  // Handles, not raw pointers, since a handle turns false once its component is destroyed, while a
  // raw pointer would dangle.
  engine::Handle<Marker> first = go->AddComponent<Marker>();
  engine::Handle<Marker> second = go->AddComponent<Marker>();
  Marker* added = Util::Add<Marker>(go);
  engine::Engine::Get().Step(0.1f);
  EXPECT_FALSE(first || second) << "the old ones are destroyed";
  ASSERT_EQ(go->GetComponents<Marker>().size(), 1u);
  EXPECT_EQ(go->GetComponent<Marker>(), added);
  // Called with the transform, the helper still works on the object that owns it and replaces the
  // component added before.
  Marker* again = Util::Add<Marker>(go->GetTransform());
  engine::Engine::Get().Step(0.1f);
  EXPECT_EQ(go->GetComponents<Marker>(), std::vector<Marker*>{again});
  // The cast picks the overload; a bare nullptr would fit several.
  EXPECT_EQ(Util::Add<Marker>(static_cast<SceneObject*>(nullptr)), nullptr);
  EXPECT_EQ(Util::Add<Marker>(static_cast<engine::Transform*>(nullptr)), nullptr);
}

TEST_F(UtilComponentsTest, GetFindsTheComponentOfAChildByPath) {
  SceneObject* root = SceneObject::Create("Root");
  SceneObject* a = SceneObject::Create("A");
  SceneObject* b = SceneObject::Create("B");
  a->GetTransform()->SetParent(root->GetTransform(), false);
  b->GetTransform()->SetParent(a->GetTransform(), false);
  Marker* marker = b->AddComponent<Marker>();
  Marker* onRoot = root->AddComponent<Marker>();

  EXPECT_EQ(Util::Get<Marker>(root, "A/B"), marker);
  EXPECT_EQ(Util::Get<Marker>(root->GetTransform(), "A/B"), marker);
  // Without the cast, the Marker pointer would not state which overload is meant to be tested.
  EXPECT_EQ(Util::Get<Marker>(static_cast<engine::Component*>(onRoot), "A/B"), marker);
  EXPECT_EQ(Util::Get<Marker>(root, "A"), nullptr) << "the child has none";
  EXPECT_EQ(Util::Get<Marker>(root, "A/C"), nullptr) << "no such child";
  EXPECT_EQ(Util::Get<Marker>(static_cast<SceneObject*>(nullptr), "A"), nullptr);
  EXPECT_EQ(Util::Get<Marker>(static_cast<engine::Transform*>(nullptr), "A"), nullptr);
  // From a component a missing child is the caller's error, reported rather than followed.
  EXPECT_THROW(Util::Get<Marker>(static_cast<engine::Component*>(onRoot), "A/C"), engine::ArgumentError);
}

}  // namespace
}  // namespace Brimwick
