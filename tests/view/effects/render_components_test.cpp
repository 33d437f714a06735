/*
 * Exercises small view effects on real engine objects: a test builds an object, adds the
 * component, usually advances frames through Steps, and reads back the renderer, transform or
 * material. Drawn supplies an object with a mesh renderer and keeps the shared material, so a test
 * can tell a change to the renderer's own copy from a change to the material others use. The
 * Transparent tests need no steps, since swap and cancel act at once. The last test covers lookup
 * by name and copying by Instantiate.
 */
#include "view/effects/render_components.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "support/vector_expect.h"
#include "view/effects/effects_types.h"

namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

void Steps(int n, float dt) {
  // dt goes in before the time scale: with a scale of 2, thirty steps of 0.1 advance the effects
  // by six seconds.
  for (int i = 0; i < n; ++i) engine::Engine::Get().Step(dt);
}

// An object with a renderer whose shared material is drawn with `shader`.
struct Drawn {
  explicit Drawn(const char* shader, Color color = Color::White) {
    object = engine::SceneObject::Create("prop");
    renderer = object->AddComponent<engine::MeshRenderer>();
    shared = std::make_shared<engine::Material>(engine::Shader::Register(shader, {"_MainTex", "_Color"}));
    shared->SetColor("_Color", color);
    renderer->SetSharedMaterial(shared);
  }
  engine::SceneObject* object;
  engine::MeshRenderer* renderer;
  std::shared_ptr<engine::Material> shared;
};

TEST(SetRenderSortingOrderTest, TheRendererTakesTheOrderAtStart) {
  Drawn drawn("Custom/Prop");
  auto* sorting = drawn.object->AddComponent<SetRenderSortingOrder>();
  sorting->order = 7;
  // Adding the component does not touch the renderer yet, which leaves room to set the field
  // before the first step.
  EXPECT_EQ(drawn.renderer->sortingOrder, 0);
  Steps(1, 0.1f);
  EXPECT_EQ(drawn.renderer->sortingOrder, 7);
  // Later changes of the field are not applied again.
  sorting->order = 9;
  Steps(1, 0.1f);
  EXPECT_EQ(drawn.renderer->sortingOrder, 7);

  auto* bare = engine::SceneObject::Create("bare");
  bare->AddComponent<SetRenderSortingOrder>()->order = 3;
  engine::LogCapture log;
  Steps(1, 0.1f);
  EXPECT_EQ(log.Count(engine::LogLevel::Exception), 0u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST(SM_rotateThisTest, SpinsInScaledTimeAndStartsEachShowingFromTheFirstPose) {
  auto* object = engine::SceneObject::Create("fan");
  engine::Transform* t = object->GetTransform();
  // The pose has to be set before the component is added: startY already holds 30 right after
  // AddComponent, with no step in between.
  t->SetLocalEulerAngles(Vector3(0, 30, 0));
  auto* spin = object->AddComponent<SM_rotateThis>();
  EXPECT_EQ(spin->rotationVector, Vector3(90, 0, 0));
  EXPECT_FALSE(spin->firstEnable);
  EXPECT_NEAR(spin->startY, 30.0f, 1e-4f);
  const Vector3 firstForward = t->Forward();

  // A quarter turn about the local x axis: forward turns down.
  Steps(4, 0.25f);
  // Four steps of 0.25 make one second, so 90 degrees per second has turned 90 degrees; facing
  // straight down, the 30 degree heading no longer shows.
  zr5::test::ExpectVectorNear(t->Forward(), Vector3(0, -1, 0), 1e-4f);

  spin->SetEnabled(false);
  spin->SetEnabled(true);
  // No step runs between the toggle and this check, so enabling itself must restore the pose.
  zr5::test::ExpectVectorNear(t->Forward(), firstForward, 1e-4f);

  // Half the time scale, half the turn.
  engine::Time::SetTimeScale(0.5f);
  Steps(2, 0.5f);
  // One second at half scale turns 45 degrees. The start pose stands on the left of the product
  // because the spin is about the object's own axis; swapped, it would turn about the parent's x
  // axis.
  const Vector3 expected =
      engine::Quaternion::Euler(0, 30, 0) * engine::Quaternion::Euler(45, 0, 0) * Vector3::Forward;
  zr5::test::ExpectVectorNear(t->Forward(), expected, 1e-4f);

  // Reactivating the object counts as a new showing too.
  object->SetActive(false);
  object->SetActive(true);
  zr5::test::ExpectVectorNear(t->Forward(), firstForward, 1e-4f);
}

TEST(ScaleTexcoordTest, TheImageMaterialMapsItsCoordinatesToTheSpriteRectangle) {
  auto texture = std::make_shared<engine::Texture2D>(256, 128);
  auto* object = engine::SceneObject::Create("icon");
  auto* image = object->AddComponent<engine::Image>();
  auto sprite = engine::Sprite::Create(texture, engine::Rect(64, 32, 32, 64));
  image->sprite = sprite.get();
  image->material = std::make_shared<engine::Material>();
  object->AddComponent<ScaleTexcoord>();
  Steps(1, 0.1f);
  // Scale comes first, then offset, both as fractions of the 256 by 128 texture: 32/256 = 0.125
  // and 64/128 = 0.5, then 64/256 = 0.25 and 32/128 = 0.25.
  EXPECT_EQ(image->material->GetVector("_ScaleandOffset"), engine::Vector4(0.125f, 0.5f, 0.25f, 0.25f));

  // Without a sprite, or without a material of the image's own, there is nothing to write.
  auto* plain = engine::SceneObject::Create("plain");
  auto* plainImage = plain->AddComponent<engine::Image>();
  plainImage->material = std::make_shared<engine::Material>();
  plain->AddComponent<ScaleTexcoord>();
  auto* shared = engine::SceneObject::Create("shared");
  shared->AddComponent<engine::Image>()->sprite = sprite.get();
  shared->AddComponent<ScaleTexcoord>();
  engine::LogCapture log;
  Steps(1, 0.1f);
  EXPECT_FALSE(plainImage->material->HasProperty("_ScaleandOffset"));
  EXPECT_EQ(log.Count(engine::LogLevel::Exception), 0u);
}

class TransparentTest : public ::testing::Test {
 protected:
  // The swap needs this shader to be registered and gives up when it is missing, so it has to
  // exist before a test body runs.
  void SetUp() override { engine::Shader::Register(Transparent::kTransparentShader, {"_MainTex", "_Color"}); }
};

TEST_F(TransparentTest, TheSwapLowersHighAlphasAndTheCancelRestoresShaderAndFullAlpha) {
  struct Case {
    float alpha, seeThrough;
  };
  // 0.8 drops to 0.2, while 0.25 and 0.3 stay although both lie above 0.2: the lowering is not a
  // plain minimum but starts at some higher alpha.
  for (const Case c : {Case{0.8f, 0.2f}, Case{0.25f, 0.25f}, Case{0.3f, 0.3f}}) {
    Drawn drawn("Custom/Rock", Color(0.1f, 0.2f, 0.3f, c.alpha));
    auto* transparent = drawn.object->AddComponent<Transparent>();
    transparent->InvokeTranparent();
    const auto own = drawn.renderer->GetMaterial();
    EXPECT_EQ(own->GetShader()->Name(), Transparent::kTransparentShader) << c.alpha;
    EXPECT_EQ(own->GetColor("_Color"), Color(0.1f, 0.2f, 0.3f, c.seeThrough)) << c.alpha;
    EXPECT_EQ(transparent->defaultShaderName, "Custom/Rock");
    // The renderer's own copy changes, not the material it shares with others.
    EXPECT_EQ(drawn.shared->GetShader()->Name(), "Custom/Rock");
    EXPECT_EQ(drawn.shared->GetColor("_Color").a, c.alpha);

    transparent->CancelTransparent();
    EXPECT_EQ(own->GetShader()->Name(), "Custom/Rock") << c.alpha;
    // Cancel writes full alpha instead of the value from before the swap: the material that began
    // at 0.25 ends at 1.
    EXPECT_EQ(own->GetColor("_Color"), Color(0.1f, 0.2f, 0.3f, 1.0f)) << c.alpha;
  }
}

TEST_F(TransparentTest, ARepeatedSwapKeepsTheFirstShaderAndACancelWithoutSwapChangesNothing) {
  Drawn drawn("Custom/Rock", Color(1, 1, 1, 0.5f));
  auto* transparent = drawn.object->AddComponent<Transparent>();
  // Cancel forces alpha to 1 only after a swap; here the 0.5 must survive.
  transparent->CancelTransparent();
  EXPECT_EQ(drawn.renderer->GetMaterial()->GetShader()->Name(), "Custom/Rock");
  EXPECT_EQ(drawn.renderer->GetMaterial()->GetColor("_Color").a, 0.5f);

  transparent->InvokeTranparent();
  // By now the material already carries the see-through shader. Recording the name again would
  // overwrite Custom/Rock, and a cancel could no longer find its way back.
  transparent->InvokeTranparent();
  EXPECT_EQ(transparent->defaultShaderName, "Custom/Rock");
  EXPECT_EQ(drawn.renderer->GetMaterial()->GetColor("_Color").a, 0.2f);

  // Destroying the component undoes the swap.
  const auto own = drawn.renderer->GetMaterial();
  engine::DestroyImmediate(transparent);
  EXPECT_EQ(own->GetShader()->Name(), "Custom/Rock");
  EXPECT_EQ(own->GetColor("_Color").a, 1.0f);
}

TEST(TransparentWithoutShaderTest, AMissingSeeThroughShaderChangesNothing) {
  // The see-through shader is an asset of the game's bundles; here nobody registered it.
  Drawn drawn("Custom/Tree", Color(1, 1, 1, 0.9f));
  auto* transparent = drawn.object->AddComponent<Transparent>();
  engine::LogCapture log;
  transparent->InvokeTranparent();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, Transparent::kTransparentShader));
  EXPECT_EQ(drawn.renderer->GetMaterial()->GetShader()->Name(), "Custom/Tree");
  EXPECT_EQ(drawn.renderer->GetMaterial()->GetColor("_Color").a, 0.9f);
  EXPECT_TRUE(transparent->defaultShaderName.empty());
  // And an object without a renderer has nothing to swap.
  auto* bare = engine::SceneObject::Create("bare")->AddComponent<Transparent>();
  bare->InvokeTranparent();
  bare->CancelTransparent();
}

TEST(TextureScrollTest, OffsetsGrowWithScaledTimeWithoutWrapping) {
  Drawn down("Custom/Water");
  down.object->AddComponent<uv_d>()->scrollSpeed = 0.5f;
  Drawn left("Custom/Lava");
  left.object->AddComponent<uv_l>()->scrollSpeed = 0.25f;
  engine::Time::SetTimeScale(2.0f);
  Steps(30, 0.1f);
  // Six seconds of scaled time.
  const Vector2 downOffset = down.renderer->GetMaterial()->GetTextureOffset("_MainTex");
  const Vector2 leftOffset = left.renderer->GetMaterial()->GetTextureOffset("_MainTex");
  // Speeds 0.5 and 0.25 over six seconds give 3 and 1.5, both in the negative direction. An offset
  // wrapped into 0..1 would read 0 or 0.5, so these numbers rule wrapping out.
  EXPECT_NEAR(downOffset.x, 0.0f, 1e-6f);
  EXPECT_NEAR(downOffset.y, -3.0f, 1e-4f);
  EXPECT_NEAR(leftOffset.x, -1.5f, 1e-4f);
  EXPECT_NEAR(leftOffset.y, 0.0f, 1e-6f);
}

TEST(TextureScrollTest, OnlyTheLeftwardScrollWritesAMaterialWithoutMainTexture) {
  auto bare = [](const char* name) {
    auto* object = engine::SceneObject::Create(name);
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    // Registered without a property list, so this shader declares no _MainTex.
    renderer->SetSharedMaterial(std::make_shared<engine::Material>(engine::Shader::Register("Custom/Flat")));
    return std::pair{object, renderer};
  };
  auto [down, downRenderer] = bare("down");
  down->AddComponent<uv_d>()->scrollSpeed = 1.0f;
  auto [left, leftRenderer] = bare("left");
  left->AddComponent<uv_l>()->scrollSpeed = 1.0f;
  engine::SceneObject::Create("nothing")->AddComponent<uv_l>()->scrollSpeed = 1.0f;
  engine::LogCapture log;
  Steps(5, 0.2f);
  // One second at speed 1 would give -1; uv_d leaves the offset at 0 when the property is missing,
  // while uv_l writes it regardless.
  EXPECT_EQ(downRenderer->GetMaterial()->GetTextureOffset("_MainTex"), Vector2(0, 0));
  EXPECT_NEAR(leftRenderer->GetMaterial()->GetTextureOffset("_MainTex").x, -1.0f, 1e-4f);
  EXPECT_EQ(log.Count(engine::LogLevel::Exception), 0u);
}

TEST(EffectsTypesTest, TemplatesFindTheComponentsAndTheirFieldsByName) {
  RegisterEffectsTypes();
  // The second call checks that registering twice does no harm.
  RegisterEffectsTypes();
  struct Case {
    const char* type;
    const char* field;
  };
  for (const Case c : {Case{"SetRenderSortingOrder", "order"}, Case{"SM_rotateThis", "rotationVector"},
                       Case{"uv_d", "scrollSpeed"}, Case{"uv_l", "scrollSpeed"}}) {
    const engine::TypeInfo* type = engine::TypeRegistry::Find(c.type);
    ASSERT_NE(type, nullptr) << c.type;
    EXPECT_NE(type->FindField(c.field), nullptr) << c.type;
  }
  ASSERT_NE(engine::TypeRegistry::Find("Transparent"), nullptr);
  EXPECT_NE(engine::TypeRegistry::Find("Transparent")->FindMethod("InvokeTranparent"), nullptr);
  EXPECT_NE(engine::TypeRegistry::Find("ScaleTexcoord"), nullptr);

  // An instantiated copy carries the template's values.
  auto* original = engine::SceneObject::Create("spinner");
  // The value differs from the default (90, 0, 0), so a copy built with defaults would fail.
  original->AddComponent<SM_rotateThis>()->rotationVector = Vector3(0, 45, 0);
  auto* copy = engine::Instantiate(*original);
  EXPECT_EQ(copy->GetComponent<SM_rotateThis>()->rotationVector, Vector3(0, 45, 0));
}

}  // namespace
