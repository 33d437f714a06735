/*
 * Checks shadow projectors and receivers, then queued mesh draws and render textures. Projectors
 * and receivers report to the current ShadowRegistry, which a recorder replaces here to log the
 * calls in order. A projector also makes a child quad and passes settings and the camera on to a
 * hook component found by type name. Queued draws are held until a draw in a later frame replaces
 * them.
 */
#include "engine/render/shadow_projector.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"

namespace engine {
namespace {

// Records what a projector and a receiver report.
struct Recorder : ShadowRegistry {
  // The projector must still have its scene object when it reports, on removal too, because the
  // name is read from it.
  void AddProjector(ShadowProjector* p) override { log.push_back("+p " + p->GetSceneObject()->Name()); }
  void RemoveProjector(ShadowProjector* p) override { log.push_back("-p " + p->GetSceneObject()->Name()); }
  void AddReceiver(ShadowReceiver* r) override { log.push_back("+r " + r->GetSceneObject()->Name()); }
  void RemoveReceiver(ShadowReceiver* r) override { log.push_back("-r " + r->GetSceneObject()->Name()); }
  std::vector<std::string> log;
};

// Stands for the quad component the package adds by type name.
struct ShadowDummy : Component, ShadowQuadHook {
  // The projector finds its quad component by registered name, so this string has to match
  // ShadowProjector::kQuadComponentType for the hook to be added.
  ZR5_TYPE(ShadowDummy, Component, "ShadowDummy")

 public:
  void CopyQuadSettings(const ShadowProjector& p) override { copiedSize = p.shadowSize; }
  void PrepareShadowQuad(Component* camera) override { preparedWith = camera; }
  float copiedSize = 0.0f;
  // Kept only to compare the pointer; it is never followed.
  Component* preparedWith = nullptr;
};

class ShadowProjectorTest : public ::testing::Test {
 protected:
  // Set before a case creates objects, since adding a component already reports it.
  void SetUp() override { ShadowRegistry::SetCurrent(&recorder); }
  // The objects outlive the case (the engine is reset after it): they must not report to the recorder.
  void TearDown() override { ShadowRegistry::SetCurrent(nullptr); }
  Recorder recorder;
};

TEST_F(ShadowProjectorTest, ProjectorsAndReceiversReportToTheCurrentRegistryOnly) {
  ShadowProjector* p = SceneObject::Create("caster")->AddComponent<ShadowProjector>();
  ShadowReceiver* r = SceneObject::Create("ground")->AddComponent<ShadowReceiver>();
  Engine::Get().Step(0.02f);  // the receiver's start reports again; the registry ignores repeats
  // Disabling gives "-p caster" and enabling gives "+p caster" again. Destroying the enabled
  // projector then reports its removal twice, which is why the expected log ends with two equal
  // entries.
  p->SetEnabled(false);
  r->OnBecameInvisible();
  p->SetEnabled(true);
  DestroyImmediate(p->GetSceneObject());
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"+p caster", "+r ground", "+r ground", "-p caster",
                                                    "-r ground", "+p caster", "-p caster", "-p caster"}));
  recorder.log.clear();
  // With no current registry, adding and disabling a projector must work silently.
  ShadowRegistry::SetCurrent(nullptr);
  SceneObject::Create("late")->AddComponent<ShadowProjector>()->SetEnabled(false);
  EXPECT_TRUE(recorder.log.empty());
}

TEST_F(ShadowProjectorTest, TheQuadIsAHiddenChildOnTheCastersLayerWithItsHook) {
  // Type registration outlasts the case, so the type is registered only if the name is still
  // unknown.
  if (!TypeRegistry::Find(ShadowProjector::kQuadComponentType)) TypeRegistry::Register<ShadowDummy>();
  {
    SceneObject* o = SceneObject::Create("caster");
    // Layer 8 and the position are set before the projector is added, so the quad can take them
    // over when it is made.
    o->SetLayer(8);
    o->GetTransform()->SetPosition({1.0f, 2.0f, 3.0f});
    auto* p = o->AddComponent<ShadowProjector>();
    SceneObject* quad = p->Quad();
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->Name(), ShadowProjector::kQuadName);
    EXPECT_EQ(quad->GetTransform()->Parent(), o->GetTransform());
    EXPECT_EQ(quad->Layer(), 8);
    // The quad exists but is not drawn until the shadow is made visible, which enables its
    // renderer.
    EXPECT_FALSE(p->IsShadowVisible());
    p->SetShadowVisible(true);
    EXPECT_TRUE(p->QuadRenderer()->IsEnabled());
    EXPECT_EQ(p->ShadowPosition(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(p->QuadBounds().Size(), Vector3(1.0f, 1.0f, 1.0f));
    auto* dummy = quad->GetComponent<ShadowDummy>();
    ASSERT_NE(dummy, nullptr);
    EXPECT_FLOAT_EQ(dummy->copiedSize, 1.0f);
    // Any component can stand in for the camera here; the projector passes itself, and the case
    // checks that the same pointer arrives at the hook.
    p->Prepare(p);
    EXPECT_EQ(dummy->preparedWith, p);

    // A copy of the caster keeps the one quad it carries.
    SceneObject* copy = Instantiate(*o);
    // The copy brings its quad along as a child. Making another one would give two children and
    // leave the carried one without an owner.
    EXPECT_EQ(copy->GetTransform()->ChildCount(), 1);
    EXPECT_EQ(copy->GetComponent<ShadowProjector>()->Quad(),
              copy->GetTransform()->GetChild(0)->GetSceneObject());
  }
}

TEST_F(ShadowProjectorTest, TheOnFlagIsTheProjectorsOwnAndNeedsAnActiveObject) {
  ShadowProjector* p = SceneObject::Create("caster")->AddComponent<ShadowProjector>();
  EXPECT_TRUE(p->IsOn());
  p->SetOn(false);
  EXPECT_FALSE(p->IsOn());
  EXPECT_TRUE(p->IsEnabled());
  // The flag is on again before the object goes inactive, so the final false comes from the object
  // alone.
  p->SetOn(true);
  p->GetSceneObject()->SetActive(false);
  EXPECT_FALSE(p->IsOn());
}

TEST(GraphicsTest, DrawsLastForTheFrameTheyWereQueuedIn) {
  auto mesh = std::make_shared<Mesh>(2);
  auto material = std::make_shared<Material>();
  MaterialPropertyBlock block;
  block.SetMatrix("_M", Matrix4x4::Identity);
  // The frame number is -1 as long as nothing has been queued.
  EXPECT_EQ(Graphics::QueuedFrame(), -1);
  Graphics::DrawMesh(mesh, Matrix4x4::Translate({1, 2, 3}), material, 4, nullptr, 1, &block);
  Graphics::DrawMesh(nullptr, Matrix4x4::Identity, material, 0);  // no mesh: nothing
  Graphics::DrawMesh(mesh, Matrix4x4::Identity, nullptr, 0);      // no material: nothing
  // The block may change after the draw was queued.
  block.Clear();
  ASSERT_EQ(Graphics::QueuedDraws().size(), 1u);
  // This reference points into the queue, so it must not be used after the DrawMesh call further
  // down replaces the contents.
  const QueuedDraw& draw = Graphics::QueuedDraws()[0];
  EXPECT_EQ(draw.layer, 4);
  EXPECT_EQ(draw.submeshIndex, 1);
  EXPECT_EQ(draw.matrix, Matrix4x4::Translate({1, 2, 3}));
  EXPECT_EQ(draw.properties.GetMatrix("_M"), Matrix4x4::Identity);
  // A matrix that was never set reads as zero, not as identity.
  EXPECT_EQ(draw.properties.GetMatrix("_Other"), Matrix4x4::Zero);
  EXPECT_TRUE(block.IsEmpty());

  Engine::Get().Step(0.02f);
  EXPECT_EQ(Graphics::QueuedDraws().size(), 1u);  // kept until a later frame draws
  // The first draw of a new frame drops the earlier ones: the count stays 1 where appending would
  // give 2.
  Graphics::DrawMesh(mesh, Matrix4x4::Identity, material, 0);
  EXPECT_EQ(Graphics::QueuedDraws().size(), 1u);
  EXPECT_EQ(Graphics::QueuedFrame(), Time::FrameCount());
}

TEST(RenderTextureTest, CreatedAndReleasedKeepingItsSettings) {
  // Construction only records the settings; Create makes the texture, and Release undoes that
  // without losing size or wrap mode.
  RenderTexture texture(64, 32, 0);
  EXPECT_FALSE(texture.IsCreated());
  EXPECT_TRUE(texture.Create());
  EXPECT_TRUE(texture.IsCreated());
  texture.wrapMode = TextureWrapMode::Clamp;
  texture.Release();
  EXPECT_FALSE(texture.IsCreated());
  EXPECT_EQ(texture.Width(), 64);
  EXPECT_EQ(texture.wrapMode, TextureWrapMode::Clamp);
}

}  // namespace
}  // namespace engine
