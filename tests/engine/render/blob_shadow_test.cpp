/*
 * Follows the shadow quad of one unit at (1, 3, 2): without ground, over a slab, with a ray mask
 * that leaves out the slab's layer, and disabled. Position, mask and ground are taken up in the
 * Step after a change, while disabling hides the quad at once. The fixture registers the engine
 * types before a test and resets the engine after it.
 */
#include "engine/render/blob_shadow.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/physics.h"
#include "engine/startup/engine_types.h"
#include "support/vector_expect.h"

namespace engine {
namespace {

class BlobShadowTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterEngineTypes(); }
  void TearDown() override { Engine::Reset(); }
  static void Step() { Engine::Get().Step(0.1f); }
  // A slab of ground whose top is at height `top`, on `layer`.
  static void Ground(float top, int layer) {
    SceneObject* o = SceneObject::Create("ground");
    o->SetLayer(layer);
    // The box is 1 high, so its centre lies half a unit below `top`: for 0.5 the centre is at y 0.
    o->GetTransform()->SetPosition({0, top - 0.5f, 0});
    o->AddComponent<BoxCollider>()->size = {20, 1, 20};
  }
};

TEST_F(BlobShadowTest, TheQuadLiesOnTheGroundBelowHoversAndHidesWithoutGround) {
  SceneObject* unit = SceneObject::Create("unit");
  unit->GetTransform()->SetPosition({1, 3, 2});
  auto* blob = unit->AddComponent<BlobShadow>();
  ASSERT_NE(blob->Quad(), nullptr);
  EXPECT_EQ(blob->Quad()->Name(), BlobShadow::kQuadName);
  Step();
  EXPECT_FALSE(blob->IsShadowVisible()) << "no ground below";

  Ground(0.5f, 8);
  blob->hoverHeight = 0.05f;
  blob->girth = 2.5f;
  auto material = std::make_shared<Material>();
  blob->material = material;
  Step();
  ASSERT_TRUE(blob->IsShadowVisible());
  // x and z come from the unit, y is the ground's 0.5 plus the hover height of 0.05.
  zr5::test::ExpectVectorNear(blob->Quad()->GetTransform()->Position(), Vector3(1, 0.55f, 2), 1e-4f);
  EXPECT_EQ(blob->Quad()->GetTransform()->LocalScale(), Vector3(2.5f, 2.5f, 2.5f));
  EXPECT_EQ(blob->QuadRenderer()->GetSharedMaterial(), material);

  // A mask without the ground's layer sees nothing; disabling hides the quad.
  blob->rayLayerMask = ~(1 << 8);
  Step();
  EXPECT_FALSE(blob->IsShadowVisible());
  blob->rayLayerMask = -1;
  Step();
  EXPECT_TRUE(blob->IsShadowVisible());
  blob->SetEnabled(false);
  EXPECT_FALSE(blob->IsShadowVisible());
}

}  // namespace
}  // namespace engine
