// The unit's shadow: a projector shadow sized against the model from quality level 1, a blob shadow on a
// fresh "shadow" child at level 0, and the bounds both are measured by.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/platform/device.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/renderer.h"
#include "engine/render/shadow_projector.h"
#include "fight/fight_types.h"
#include "fight/scene_entity.h"
#include "support/temp_package.h"

namespace {

using engine::SceneObject;
using engine::Vector3;

// A unit with a model and an "EffectPoint" under it, but without meshes; each test adds boxes of
// known size, so the expected bounds can be worked out by hand.
class SceneEntityShadowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFightTypes();
    package_.WriteResource("Other/ShadowMaterial.mat", R"({"name": "ShadowMaterial", "shader": "Unlit"})");
    unit = SceneObject::Create("Player_101")->AddComponent<SceneEntity>();
    body = SceneObject::Create("model", unit->GetTransform());
    // The point starts inactive so that a test can see AddFastShadow switch it on.
    SceneObject::Create("EffectPoint", body->GetTransform())->SetActive(false);
    unit->model = body;
  }
  void TearDown() override {
    // The quality level is global to the device, so a test that lowers it to 0 must not pass that
    // on to the next one.
    engine::Device::Facts().qualityLevel = 2;
    engine::Engine::Reset();
  }
  // A skinned mesh at `at` whose box has `size`, under `parent`.
  static engine::SkinnedMeshRenderer* Mesh(engine::Transform* parent, Vector3 at, Vector3 size) {
    SceneObject* o = SceneObject::Create("mesh", parent);
    o->GetTransform()->SetPosition(at);
    auto* r = o->AddComponent<engine::SkinnedMeshRenderer>();
    // The box is centred on the mesh object, so it reaches half of `size` to each side of `at`.
    r->localBounds = engine::Bounds::FromCenterSize(Vector3::Zero, size);
    return r;
  }
  engine::Transform* Point() const { return body->GetTransform()->Find("EffectPoint"); }

  zr5::test::TempPackage package_;
  SceneEntity* unit = nullptr;
  SceneObject* body = nullptr;
};

TEST_F(SceneEntityShadowTest, BoundsEncloseTheActiveSkinnedMeshesAndTheShadowSizeIsBounded) {
  EXPECT_EQ(SceneEntity::CalTransformBounds(unit->GetTransform()).Size(), Vector3::Zero);
  // With nothing to measure the size falls back to 1 and not to 0, so a unit without meshes still
  // gets a usable shadow size.
  EXPECT_EQ(unit->CalculateShadowBounds(), 1) << "no skinned mesh";
  Mesh(body->GetTransform(), {0, 1, 0}, {2, 2, 2});
  engine::SkinnedMeshRenderer* off = Mesh(body->GetTransform(), {50, 0, 0}, {1, 1, 1});
  off->SetEnabled(false);
  Mesh(body->GetTransform(), {2, 1, 0}, {2, 2, 4});
  // The two enabled boxes span x -1..1 and 1..3, y 0..2 both times, and z -1..1 and -2..2.
  // Together that is a box of 4 x 2 x 4 with x and z extents of 2.
  const engine::Bounds b = SceneEntity::CalTransformBounds(unit->GetTransform());
  EXPECT_EQ(b.Min(), Vector3(-1, 0, -2)) << "the disabled mesh is left out";
  EXPECT_EQ(b.Max(), Vector3(3, 2, 2));
  EXPECT_FLOAT_EQ(unit->CalculateShadowBounds(), 2) << "mean of the x and z extents";
  // Against a reference mesh of 2 x 2: the larger of 4 / 2 and 4 / 2, times 1.5.
  SceneObject* reference = SceneObject::Create("reference");
  Mesh(reference->GetTransform(), {0, 0, 0}, {2, 1, 2});
  EXPECT_FLOAT_EQ(unit->CalculateShadowBounds(reference->GetTransform()), 3);
  // A very wide unit is capped at 4.
  Mesh(body->GetTransform(), {0, 0, 0}, {40, 1, 40});
  // The extents are now 20 on x and z, so the mean alone would give 20.
  EXPECT_FLOAT_EQ(unit->CalculateShadowBounds(), 4);
}

TEST_F(SceneEntityShadowTest, TheQualityLevelPicksAProjectorOrABlobShadow) {
  Mesh(body->GetTransform(), {0, 1, 0}, {2, 2, 2});
  engine::Device::Facts().qualityLevel = 2;
  unit->AddFastShadow();
  EXPECT_TRUE(Point()->GetSceneObject()->ActiveSelf());
  auto* projector = unit->GetSceneObject()->GetComponent<engine::ShadowProjector>();
  ASSERT_NE(projector, nullptr);
  // Measured against itself the ratio is 1, and the factor 1.5 is what remains.
  EXPECT_FLOAT_EQ(projector->shadowSize, 1.5f) << "the unit against its own model";
  engine::Transform* first = Point()->Find("shadow");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetSceneObject()->GetComponent<engine::BlobShadow>(), nullptr);
  // By instance id: the new shadow may take the old one's freed address.
  const int firstId = first->GetSceneObject()->GetInstanceID();

  const int ground = engine::Layers::NameToLayer("Ground");
  engine::Device::Facts().qualityLevel = 0;
  unit->AddFastShadow();
  // Gives the removed projector and the old "shadow" object a frame to go, so that Find below
  // meets only the new child.
  engine::Engine::Get().Step(0.1f);
  EXPECT_EQ(unit->GetSceneObject()->GetComponent<engine::ShadowProjector>(), nullptr);
  engine::Transform* shadow = Point()->Find("shadow");
  ASSERT_NE(shadow, nullptr);
  EXPECT_NE(shadow->GetSceneObject()->GetInstanceID(), firstId) << "the old shadow object was replaced";
  auto* blob = shadow->GetSceneObject()->GetComponent<engine::BlobShadow>();
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(blob->hoverHeight, 0);
  EXPECT_EQ(blob->rayLayerMask, ~ground);
  // The single mesh is 2 wide on x and z, so both extents, and their mean, are 1.
  EXPECT_FLOAT_EQ(blob->girth, 1);
  ASSERT_TRUE(blob->material);
  EXPECT_EQ(blob->material->Name(), "ShadowMaterial");

  // Without an "EffectPoint" directly under the model nothing happens.
  SceneEntity* bare = SceneObject::Create("Player_102")->AddComponent<SceneEntity>();
  // The model is there but has no child at all, so the missing point is the only reason for doing
  // nothing.
  bare->model = SceneObject::Create("model", bare->GetTransform());
  bare->AddFastShadow();
  EXPECT_EQ(bare->GetSceneObject()->GetComponent<engine::ShadowProjector>(), nullptr);
}

}  // namespace
