/*
 * Checks the components that draw a model's skinned meshes again through command buffers placed
 * after the camera's image effects. The fixture builds a camera and a model whose children differ
 * in shader and in being enabled or active, so a test can tell which meshes were picked. Switching
 * on fills the component's lists and adds one buffer per picked mesh to the camera; switching off
 * takes the buffers out and empties the lists. One component swaps the meshes' own shaders
 * meanwhile, the other leaves them and animates a highlight.
 */
#include "view/screen/render_after_post.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "view/screen/screen_types.h"

namespace {

using Type = AfterScreenManager::EventType;
using Use = AfterScreenManager::EffectUseType;
using engine::CameraEvent;
using engine::Material;
using engine::SkinnedMeshRenderer;

// Four frames make exactly one second, so the highlight lands on its peak of 1 in the fourth.
constexpr float kDt = 0.25f;

// A main camera and a model with three skinned meshes: one drawn with "Actor/actor", one with another
// shader, one disabled, and one more under an inactive child.
class RenderAfterPostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterScreenTypes();
    // The redraw component finds this shader by name, so it must be registered before the
    // component is added.
    nothing = engine::Shader::Register("Actor/actorNothing");
    actor = engine::Shader::Register("Actor/actor");
    other = engine::Shader::Register("Actor/other");
    engine::SceneObject* cameraObject = engine::SceneObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    camera = cameraObject->AddComponent<engine::Camera>();
    model = engine::SceneObject::Create("model");
    actorMesh = Mesh("body", actor);
    otherMesh = Mesh("weapon", other);
    disabledMesh = Mesh("cape", other);
    disabledMesh->SetEnabled(false);
    hiddenMesh = Mesh("hidden", other);
    // The renderer stays enabled and only its object is inactive, which is a different reason to
    // be left out than the cape's.
    hiddenMesh->GetSceneObject()->SetActive(false);
  }

  SkinnedMeshRenderer* Mesh(const char* name, engine::Shader* shader) {
    engine::SceneObject* child = engine::SceneObject::Create(name);
    child->GetTransform()->SetParent(model->GetTransform());
    auto* renderer = child->AddComponent<SkinnedMeshRenderer>();
    // Each mesh gets a material of its own, so changing the shader on one cannot show up on
    // another.
    auto material = std::make_shared<Material>(shader);
    material->SetName(name);
    renderer->SetSharedMaterial(material);
    return renderer;
  }

  std::size_t Buffers() { return camera->GetCommandBuffers(CameraEvent::AfterImageEffects).size(); }
  void Frame() { engine::Engine::Get().Step(kDt); }

  engine::Shader* nothing = nullptr;
  engine::Shader* actor = nullptr;
  engine::Shader* other = nullptr;
  engine::Camera* camera = nullptr;
  engine::SceneObject* model = nullptr;
  SkinnedMeshRenderer* actorMesh = nullptr;
  SkinnedMeshRenderer* otherMesh = nullptr;
  SkinnedMeshRenderer* disabledMesh = nullptr;
  SkinnedMeshRenderer* hiddenMesh = nullptr;
};

TEST_F(RenderAfterPostTest, SetUpRedrawsTheEnabledMeshesAfterTheImageEffectsAndHidesThemMeanwhile) {
  auto* redraw = model->AddComponent<RenderAfterPostEffect>();
  EXPECT_FALSE(redraw->IsEnabled());
  EXPECT_EQ(redraw->nothingShader.Get(), nothing);
  ASSERT_EQ(AfterScreenManager::Instance()->events.size(), 1u);

  AfterScreenManager::Instance()->EnableAfterScreen(Type::RenderAfterPost, true, Use::UICamera);
  EXPECT_FALSE(redraw->RenderEnable);  // another camera's request

  // Kept from before the switch, to tell the shared material from the renderer's own one that is
  // made for the swap.
  const std::shared_ptr<Material> assigned = actorMesh->GetSharedMaterial();
  AfterScreenManager::Instance()->EnableAfterScreen(Type::RenderAfterPost, true, Use::MainCamera);
  ASSERT_TRUE(redraw->RenderEnable);
  EXPECT_FALSE(redraw->IsEnabled());  // the switch works whatever the flag
  EXPECT_EQ(redraw->curCamera.Get(), camera);
  ASSERT_EQ(redraw->cmBuffers.size(), 2u);
  EXPECT_EQ(Buffers(), 2u);
  // Kept in the same order as the picked meshes, so that the tear-down can give each one its own
  // shader back.
  EXPECT_EQ(redraw->oldShader, (std::vector<engine::Shader*>{actor, other}));
  // The renderers draw with the nothing shader on their own material; the shared one is untouched.
  EXPECT_EQ(actorMesh->GetMaterial()->GetShader(), nothing);
  EXPECT_NE(actorMesh->GetMaterial(), assigned);
  EXPECT_EQ(assigned->GetShader(), actor);
  EXPECT_EQ(disabledMesh->GetSharedMaterial()->GetShader(), other);
  EXPECT_EQ(hiddenMesh->GetSharedMaterial()->GetShader(), other);
  // The buffers draw with copies on the old shaders: every pass of the actor shader, pass 0 of others.
  const engine::RendererDraw& a = redraw->cmBuffers[0]->Draws().at(0);
  const engine::RendererDraw& b = redraw->cmBuffers[1]->Draws().at(0);
  EXPECT_EQ(a.renderer.Get(), actorMesh);
  EXPECT_EQ(a.material->GetShader(), actor);
  EXPECT_EQ(a.shaderPass, -1);
  EXPECT_EQ(b.renderer.Get(), otherMesh);
  EXPECT_EQ(b.material->GetShader(), other);
  EXPECT_EQ(b.shaderPass, 0);
  EXPECT_EQ(b.submeshIndex, 0);
  EXPECT_EQ(redraw->renderMat[0], a.material);

  // Idempotent both ways.
  redraw->SetUp();
  // A second set-up would otherwise add another two buffers and record the nothing shader as the
  // old one.
  EXPECT_EQ(Buffers(), 2u);
  // A copy of the list, because switching off empties the member and the buffers must still be
  // reachable to check that they were disposed.
  const auto buffers = redraw->cmBuffers;
  redraw->SetAble(false, Use::MainCamera);
  redraw->SetAble(false, Use::MainCamera);
  EXPECT_FALSE(redraw->RenderEnable);
  EXPECT_EQ(Buffers(), 0u);
  EXPECT_TRUE(redraw->cmBuffers.empty());
  EXPECT_TRUE(redraw->renderMat.empty());
  EXPECT_TRUE(redraw->tgRender.empty());
  for (const auto& buffer : buffers) EXPECT_TRUE(buffer->IsDisposed());
  EXPECT_EQ(actorMesh->GetMaterial()->GetShader(), actor);
  EXPECT_EQ(otherMesh->GetMaterial()->GetShader(), other);
}

TEST_F(RenderAfterPostTest, EnablingTheComponentSetsUpAndARendererDestroyedMeanwhileIsSkipped) {
  auto* redraw = model->AddComponent<RenderAfterPostEffect>();
  redraw->SetEnabled(true);
  ASSERT_TRUE(redraw->RenderEnable);
  // The body comes first in the lists. Skipping it must not shift the old shaders, or the weapon
  // would get the actor shader.
  engine::DestroyImmediate(actorMesh->GetSceneObject());
  redraw->SetEnabled(false);
  EXPECT_FALSE(redraw->RenderEnable);
  EXPECT_EQ(otherMesh->GetMaterial()->GetShader(), other);
  EXPECT_EQ(Buffers(), 0u);
}

TEST_F(RenderAfterPostTest, DestroyedWhileSetUpItTearsDownAndUnregisters) {
  auto* redraw = model->AddComponent<RenderAfterPostEffect>();
  redraw->SetAble(true, Use::MainCamera);
  // SetAble left the enabled flag off, so the tear-down cannot depend on the component being
  // enabled when it is destroyed.
  engine::DestroyImmediate(redraw);
  EXPECT_TRUE(AfterScreenManager::Instance()->events.empty());
  EXPECT_EQ(Buffers(), 0u);
  EXPECT_EQ(otherMesh->GetMaterial()->GetShader(), other);
}

TEST_F(RenderAfterPostTest, WithoutACameraNothingIsSetUp) {
  engine::DestroyImmediate(camera->GetSceneObject());
  auto* redraw = model->AddComponent<RenderAfterPostEffect>();
  redraw->SetAble(true, Use::MainCamera);
  // Buffers() would go through the destroyed camera, so only the flag and a shader are checked.
  EXPECT_FALSE(redraw->RenderEnable);
  EXPECT_EQ(otherMesh->GetMaterial()->GetShader(), other);
}

TEST_F(RenderAfterPostTest, TheHighlightPulsesBetweenZeroAndItsPeak) {
  auto* light = model->AddComponent<HightLightRenderAfterPost>();
  EXPECT_FALSE(light->IsEnabled());
  light->SetAble(true, Use::MainCamera);
  ASSERT_TRUE(light->RenderEnable);
  EXPECT_TRUE(light->IsEnabled());
  // Body, weapon and cape are listed; the mesh under the inactive child is not.
  EXPECT_EQ(light->targetRenderArr.size(), 3u);  // the disabled one is listed but not redrawn
  ASSERT_EQ(light->renderMat.size(), 2u);
  EXPECT_EQ(Buffers(), 2u);
  for (const auto& material : light->renderMat) {
    EXPECT_FALSE(material->GetShaderPassEnabled("Always"));
    EXPECT_TRUE(material->GetShaderPassEnabled("ForwardBase"));
  }
  EXPECT_EQ(light->cmBuffers[0]->Draws().at(0).shaderPass, -1);
  // The renderers keep their shaders.
  EXPECT_EQ(otherMesh->GetSharedMaterial()->GetShader(), other);

  const float start = light->startTime;
  std::vector<float> seen;
  // Eight frames are 2 seconds, one full cycle: up to 1 after 1 second and back to 0 after 2. At
  // 1.25 seconds the value is 2 - 1.25 = 0.75.
  for (int i = 0; i < 8; ++i) {
    Frame();
    EXPECT_NEAR(light->renderMat[0]->GetFloat("_HighLight"),
                engine::Math::PingPong(engine::Time::TimeSinceStart() - start, 1.0f), 1e-5f);
    seen.push_back(light->renderMat[1]->GetFloat("_HighLight"));
  }
  const std::vector<float> expected{0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-4f) << i;

  // The tear-down leaves the enabled flag.
  light->SetAble(false, Use::MainCamera);
  EXPECT_FALSE(light->RenderEnable);
  EXPECT_TRUE(light->IsEnabled());
  EXPECT_TRUE(light->renderMat.empty());
  EXPECT_EQ(Buffers(), 0u);
}

}  // namespace
