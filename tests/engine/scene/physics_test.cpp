/*
 * Casts rays at boxes and checks which colliders are hit and how far off. A box from the fixture's
 * helper is centred on its object's position, so one of size 2 at z = 5 spans z 4 to 6 and a ray
 * from the origin meets it at distance 4. A ray sees only colliders that are enabled, sit on an
 * active object and have their layer in the mask.
 */
#include "engine/scene/physics.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "support/vector_expect.h"

namespace engine {
namespace {

class PhysicsTest : public ::testing::Test {
 protected:
  ~PhysicsTest() override { Engine::Reset(); }

  // The box takes part in raycasts as soon as it is made, with no engine step, so the order of
  // calls to this helper is the order in which RaycastAll lists the hits.
  static BoxCollider* Box(const char* name, Vector3 position, Vector3 size, int layer = 0) {
    SceneObject* o = SceneObject::Create(name);
    o->GetTransform()->SetPosition(position);
    o->SetLayer(layer);
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    return box;
  }
};

TEST_F(PhysicsTest, TheNearestBoxInReachAndOnTheMask) {
  BoxCollider* near = Box("near", Vector3(0, 0, 5), Vector3(2, 2, 2));
  BoxCollider* far = Box("far", Vector3(0, 0, 10), Vector3(2, 2, 2), 3);
  RaycastHit hit;
  // The direction's length of 2 has no effect on the result: the distance is in world units, 4 and
  // not 2.
  ASSERT_TRUE(Physics::Raycast(Vector3::Zero, Vector3(0, 0, 2), hit, 100));
  EXPECT_EQ(hit.collider.Get(), near);
  EXPECT_FLOAT_EQ(hit.distance, 4);
  zr5::test::ExpectVectorNear(hit.point, Vector3(0, 0, 4), 1e-5f);

  ASSERT_TRUE(Physics::Raycast(Vector3::Zero, Vector3::Forward, hit, 100, 1 << 3));
  EXPECT_EQ(hit.collider.Get(), far) << "the mask leaves only layer 3";
  EXPECT_FALSE(Physics::Raycast(Vector3::Zero, Vector3::Forward, hit, 3.99f)) << "out of reach";
  EXPECT_TRUE(Physics::Raycast(Vector3::Zero, Vector3::Forward, hit, 4.0f)) << "the reach is included";
  // Reach 3 from z = 5 ends at 8: the box's own far face at 6 is in reach yet not reported, and
  // mask 1 admits layer 0 only, which leaves out the other box.
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 5), Vector3::Forward, hit, 3, 1)) << "a ray from inside misses";
  EXPECT_FALSE(Physics::Raycast(Vector3::Zero, Vector3::Back, hit, 100));
  EXPECT_FALSE(Physics::Raycast(Vector3::Zero, Vector3::Zero, hit, 100));

  // Disabling the component and deactivating its object both take a box out at once, without a
  // step.
  near->SetEnabled(false);
  ASSERT_TRUE(Physics::Raycast(Vector3::Zero, Vector3::Forward, hit, 100));
  EXPECT_EQ(hit.collider.Get(), far);
  far->GetSceneObject()->SetActive(false);
  EXPECT_FALSE(Physics::Raycast(Vector3::Zero, Vector3::Forward, hit, 100));
}

TEST_F(PhysicsTest, AllHitsInReachInTheOrderTheBoxesWereEnabled) {
  BoxCollider* far = Box("far", Vector3(0, 0, 10), Vector3(2, 2, 2));
  BoxCollider* near = Box("near", Vector3(0, 0, 5), Vector3(2, 2, 2), 3);
  Box("beyond", Vector3(0, 0, 20), Vector3(2, 2, 2));
  Box("aside", Vector3(5, 0, 5), Vector3(2, 2, 2));
  std::vector<RaycastHit> hits = Physics::RaycastAll(Vector3::Zero, Vector3(0, 0, 3), 15);
  ASSERT_EQ(hits.size(), 2u) << "not the box out of reach, not the one beside the ray";
  EXPECT_EQ(hits[0].collider.Get(), far) << "enabled first, listed first though further";
  EXPECT_FLOAT_EQ(hits[0].distance, 9);
  EXPECT_EQ(hits[1].collider.Get(), near);
  EXPECT_FLOAT_EQ(hits[1].distance, 4);
  hits = Physics::RaycastAll(Vector3::Zero, Vector3::Forward, 15, 1 << 3);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].collider.Get(), near);
  EXPECT_TRUE(Physics::RaycastAll(Vector3::Zero, Vector3::Zero, 15).empty());
}

TEST_F(PhysicsTest, TheTransformPlacesTheBox) {
  // A unit box scaled to 10 wide, turned a quarter about y and moved: its face towards -x is at x = 5 - 0.5.
  BoxCollider* box = Box("box", Vector3(5, 0, 0), Vector3::One);
  // The quarter turn lays the box's long local z along world x, so it spans x from 0 to 10 (5 - 5
  // to 5 + 5) and z from -0.5 to 0.5.
  box->GetTransform()->SetLocalScale(Vector3(1, 1, 10));
  box->GetTransform()->SetEulerAngles(Vector3(0, 90, 0));
  box->center = Vector3(0, 0, 0);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(-3, 0, 0), Vector3::Right, hit, 100));
  EXPECT_NEAR(hit.distance, 3.0f, 1e-4f) << "10 long along world x, from 0 to 10";
  ASSERT_TRUE(Physics::Raycast(Vector3(13, 0, 0), Vector3::Left, hit, 100));
  EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
  ASSERT_TRUE(Physics::Raycast(Vector3(5, 0, -3), Vector3::Forward, hit, 100));
  EXPECT_NEAR(hit.distance, 2.5f, 1e-4f) << "1 thick along world z";
  Destroy(box->GetSceneObject());
  // Destroy is deferred; the step carries it out before the last ray is cast.
  Engine::Get().Step(0.02f);
  EXPECT_FALSE(Physics::Raycast(Vector3(-3, 0, 0), Vector3::Right, hit, 100));
}

}  // namespace
}  // namespace engine
