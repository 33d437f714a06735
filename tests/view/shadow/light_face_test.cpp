/*
 * Tests the shadow manager with its projector camera and texture over real engine frames. Casters
 * and receivers register themselves with the current manager. In a frame the casters in view
 * decide the pose and size of an orthographic shadow camera, their quads are shown while that
 * camera renders into the shadow texture, and the receivers are then queued to be drawn again with
 * the shadow material. Resolution, culling mode, cut-off and projection direction go through
 * static calls that need a living manager.
 */
#include "view/shadow/light_face.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/shadow_projector.h"
#include "support/temp_package.h"
#include "support/vector_expect.h"
#include "view/shadow/projector_camera.h"
#include "view/shadow/shadow_dummy.h"
#include "view/shadow/shadow_texture.h"
#include "view/shadow/shadow_types.h"

namespace {

using engine::ShadowProjector;
using engine::Vector3;
using zr5::test::ExpectVectorNear;
using Culling = LightFace::ProjectionCulling;

constexpr int kSceneEntity = 8;
constexpr int kEntityEffect = 9;

// A main camera above and behind the origin looking at it, and the scene's shadow object.
class LightFaceTest : public ::testing::Test {
 protected:
  // The layer names, the material file and the tagged main camera are in place before LightFace is
  // added, because the manager looks for them when it is set up.
  void SetUp() override {
    RegisterShadowTypes();
    engine::Layers::SetName(kSceneEntity, "SceneEntity");
    engine::Layers::SetName(kEntityEffect, "EntityEffect");
    package.WriteResource("Other/ShadowProjecterMat.mat", R"({"shader": "Other/ShadowProjecter"})");
    engine::SceneObject* main = engine::SceneObject::Create("Main Camera");
    main->SetTag("MainCamera");
    main->GetTransform()->SetPosition({0.0f, 10.0f, -10.0f});
    main->GetTransform()->SetRotation(engine::Quaternion::Euler(45.0f, 0.0f, 0.0f));
    mainCamera = main->AddComponent<engine::Camera>();
    shadowObject = engine::SceneObject::Create("ShadowProjector");
    // A layer other than 0, so that the manager's reset of it can be seen.
    shadowObject->SetLayer(3);
    face = shadowObject->AddComponent<LightFace>();
    // One frame passes before each test body, so the tests see the manager after a full step.
    Frame();
  }

  void Frame() { engine::Engine::Get().Step(1.0f / 30.0f); }

  // The projector registers itself while it is being added, if there is a manager; the size is set
  // afterwards and counts from the next fit.
  ShadowProjector* Caster(Vector3 position, int layer = kSceneEntity, float size = 1.0f) {
    engine::SceneObject* o = engine::SceneObject::Create("unit");
    o->SetLayer(layer);
    o->GetTransform()->SetPosition(position);
    auto* projector = o->AddComponent<ShadowProjector>();
    projector->shadowSize = size;
    return projector;
  }

  // The mesh may have several submeshes, as each one is drawn separately.
  engine::ShadowReceiver* Ground(int subMeshes = 1) {
    auto* receiver = engine::SceneObject::Create("ground")->AddComponent<engine::ShadowReceiver>();
    receiver->mesh = std::make_shared<engine::Mesh>(subMeshes);
    return receiver;
  }

  ProjectorCamera& Pro() { return *face->ProCamera(); }
  engine::Camera& ShadowCamera() { return *Pro().TargetCamera(); }

  zr5::test::TempPackage package;
  engine::Camera* mainCamera = nullptr;
  engine::SceneObject* shadowObject = nullptr;
  LightFace* face = nullptr;
};

TEST_F(LightFaceTest, WakingSetsUpTheManagerItsShadowCameraAndA512Texture) {
  EXPECT_EQ(LightFace::Get(), face);
  EXPECT_TRUE(LightFace::Exists());
  EXPECT_EQ(engine::ShadowRegistry::Current(), face);
  EXPECT_EQ(shadowObject->Layer(), 0);
  EXPECT_EQ(face->defaultLayer, 0);
  // With no casters registered there is nothing to render, so the projector camera starts switched
  // off.
  EXPECT_FALSE(Pro().IsEnabled());
  EXPECT_EQ(Pro().MainCamera(), mainCamera);
  EXPECT_EQ(Pro().MainCamTrans(), mainCamera->GetTransform());
  engine::Camera& camera = ShadowCamera();
  EXPECT_TRUE(camera.orthographic);
  EXPECT_FLOAT_EQ(camera.nearClipPlane, -10.0f);
  EXPECT_FLOAT_EQ(camera.farClipPlane, 20.0f);
  EXPECT_FLOAT_EQ(camera.Aspect(), 1.0f);
  // The lowest possible depth puts this camera before the others, so the texture is ready when
  // they draw.
  EXPECT_EQ(camera.depth, std::numeric_limits<float>::lowest());
  EXPECT_FALSE(camera.useOcclusionCulling || camera.allowHDR || camera.allowMSAA);
  EXPECT_EQ(camera.clearFlags, engine::CameraClear::SolidColor);
  EXPECT_EQ(camera.backgroundColor, engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
  // The camera looks along the projection direction.
  ExpectVectorNear(Pro().CacheTrans()->Forward(), {0.0f, -1.0f, 0.0f}, 1e-5f);
  // Scaling by 0.5 and adding 0.5 takes the range -1 to 1 to the range 0 to 1 used for texture
  // coordinates: -1 gives 0 and 1 gives 1.
  EXPECT_EQ(face->BiasMatrix().GetRow(0), engine::Vector4(0.5f, 0.0f, 0.0f, 0.5f));
  EXPECT_EQ(face->BiasMatrix().GetRow(2), engine::Vector4(0.0f, 0.0f, 0.5f, 0.5f));

  ShadowTexture* tex = face->GetShadowTexture();
  ASSERT_NE(tex, nullptr);
  auto rt = tex->GetRenderTexture();
  EXPECT_EQ(rt->Width(), 512);
  EXPECT_EQ(rt->Height(), 512);
  EXPECT_EQ(rt->Depth(), 0);
  EXPECT_TRUE(rt->IsCreated());
  EXPECT_EQ(rt->anisoLevel, 0);
  EXPECT_EQ(rt->filterMode, engine::FilterMode::Bilinear);
  EXPECT_EQ(rt->wrapMode, engine::TextureWrapMode::Clamp);
  EXPECT_EQ(rt->format, engine::RenderTextureFormat::ARGB32);
  // The camera draws into the very texture that the shadow material samples.
  EXPECT_EQ(camera.targetTexture.Get(), rt.get());
  ASSERT_NE(face->ShadowMaterial(), nullptr);
  EXPECT_EQ(face->ShadowMaterial()->GetTexture("_ShadowTex"), rt);
}

TEST_F(LightFaceTest, ResolutionChangesRecreateTheTextureOnlyForANewIndex) {
  auto first = face->GetShadowTexture()->GetRenderTexture();
  // Index 2 is the one in use from the start, so both calls must leave the texture alone.
  LightFace::SetGlobalShadowResolution(2);
  face->OnShadowResolutionChange(2);
  EXPECT_EQ(face->GetShadowTexture()->GetRenderTexture(), first);

  LightFace::SetGlobalShadowResolution(3);
  auto second = face->GetShadowTexture()->GetRenderTexture();
  EXPECT_EQ(second->Width(), 1024);
  // The old texture is released although the test still holds a pointer to it. The material and
  // the camera both have to move to the new one.
  EXPECT_FALSE(first->IsCreated());
  EXPECT_EQ(face->ShadowMaterial()->GetTexture("_ShadowTex"), second);
  EXPECT_EQ(ShadowCamera().targetTexture.Get(), second.get());

  engine::LogCapture log;
  // Both ends of the index range are refused with an error, and the current index and texture
  // stay.
  face->OnShadowResolutionChange(5);
  face->OnShadowResolutionChange(-1);
  EXPECT_EQ(LightFace::GlobalShadowResolution(), 3);
  EXPECT_EQ(face->GetShadowTexture()->GetRenderTexture(), second);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "out of range"));
}

TEST_F(LightFaceTest, CastersAndReceiversRegisterOnceAndSwitchTheProjectorCamera) {
  ShadowProjector* a = Caster({0, 0, 0});
  ShadowProjector* b = Caster({1, 0, 0});
  EXPECT_TRUE(Pro().IsEnabled());
  // The caster is already in the list from being enabled, so adding it again must not double it.
  face->AddProjector(a);
  EXPECT_EQ(face->ShadowProjectors(), (std::vector<ShadowProjector*>{a, b}));
  face->RemoveProjector(nullptr);
  // Disabling takes a caster off the list, and so does destroying its object. The projector camera
  // stays on until the last one has gone.
  a->SetEnabled(false);
  EXPECT_EQ(face->ShadowProjectors(), (std::vector<ShadowProjector*>{b}));
  EXPECT_TRUE(Pro().IsEnabled());
  engine::DestroyImmediate(b->GetSceneObject());
  EXPECT_TRUE(face->ShadowProjectors().empty());
  EXPECT_FALSE(Pro().IsEnabled());

  engine::ShadowReceiver* ground = Ground();
  face->AddReceiver(ground);
  EXPECT_EQ(face->ShadowReceivers().size(), 1u);
  // For a receiver, visibility decides as well: it leaves the list when it goes out of sight and
  // returns when it is seen again.
  ground->OnBecameInvisible();
  EXPECT_TRUE(face->ShadowReceivers().empty());
  ground->OnBecameVisible();
  EXPECT_EQ(face->ShadowReceivers().size(), 1u);
  ground->SetEnabled(false);
  EXPECT_TRUE(face->ShadowReceivers().empty());
}

TEST_F(LightFaceTest, WithoutAManagerNothingRegistersAndTheGlobalsReadAsDefaults) {
  engine::DestroyImmediate(shadowObject);
  EXPECT_EQ(LightFace::Get(), nullptr);
  EXPECT_EQ(engine::ShadowRegistry::Current(), nullptr);
  // Without a manager these calls have nowhere to store a value, so the getters below answer with
  // fixed defaults instead of 4 and None.
  LightFace::SetGlobalShadowResolution(4);
  LightFace::SetGlobalShadowCullingMode(Culling::None);
  EXPECT_EQ(LightFace::GlobalShadowResolution(), 2);
  EXPECT_EQ(LightFace::GlobalShadowCullingMode(), Culling::ProjectorBounds);
  EXPECT_FLOAT_EQ(LightFace::GlobalCutOffDistance(), 1000.0f);
  ShadowProjector* early = Caster({0, 0, 0});
  // The caster still builds its quad; it just has no manager to register with.
  ASSERT_NE(early->Quad(), nullptr);

  // A manager that comes later knows only the casters enabled after it.
  face = engine::SceneObject::Create("ShadowProjector")->AddComponent<LightFace>();
  ShadowProjector* late = Caster({0, 0, 0});
  EXPECT_EQ(face->ShadowProjectors(), (std::vector<ShadowProjector*>{late}));
}

// A caster in the middle of the view takes size / 10 of it, but at least 0.08, and a border is
// added on top. For size 0.5 the share of 0.05 is raised to 0.08, giving (0.16 + 0.2) * 5 = 1.8,
// the same as for size 0.1.
TEST_F(LightFaceTest, ASingleCasterInTheMiddleFitsTheCameraAroundItByItsSize) {
  struct Case {
    float casterSize;
    float expected;  // (2m + 0.2) x 5, m = max(0.08, size / 10)
  };
  for (const Case c : {Case{1.0f, 2.0f}, Case{0.5f, 1.8f}, Case{0.1f, 1.8f}, Case{3.0f, 4.0f}}) {
    SCOPED_TRACE(c.casterSize);
    // Size and pose go back to the same start for each row, so that no result depends on the row
    // before.
    ShadowCamera().orthographicSize = 5.0f;
    Pro().CacheTrans()->SetPosition(Vector3::Zero);
    ShadowProjector* caster = Caster({0, 0, 0}, kSceneEntity, c.casterSize);
    Ground();
    Frame();
    EXPECT_NEAR(ShadowCamera().orthographicSize, c.expected, 1e-4f);
    // A single caster spans a box without extent, so the camera is moved back by nothing.
    ExpectVectorNear(Pro().CacheTrans()->Position(), Vector3::Zero, 1e-5f);
    EXPECT_TRUE(caster->IsShadowVisible() == false);  // hidden again after the shadow camera rendered
    engine::DestroyImmediate(caster->GetSceneObject());
  }
}

TEST_F(LightFaceTest, TheCameraMovesBackFromTheCastersCentreAndNeverGrowsBeyond16) {
  // Culling is off so that casters far outside the main view still count towards the box.
  LightFace::SetGlobalShadowCullingMode(Culling::None);
  Caster({-2, 0, 0});
  Caster({2, 0, 3});
  Ground();
  Frame();
  // Centre (0, 0, 1.5), extents (2, 0, 1.5) of length 2.5, back along -(0, -1, 0).
  ExpectVectorNear(Pro().CacheTrans()->Position(), {0.0f, 2.5f, 1.5f}, 1e-4f);
  // The box is built from the casters' positions alone. With their sizes of 1 included, the
  // extents would be larger than (2, 0, 1.5).
  EXPECT_EQ(Pro().ProjectorBounds().center, Vector3(0.0f, 0.0f, 1.5f));

  // These two lie 80 apart, far more than a camera of half-height 16 can show.
  Caster({-40, 0, 0}, kSceneEntity, 5.0f);
  Caster({40, 0, 0}, kSceneEntity, 5.0f);
  // The fit runs anew each frame and the size carries over, so the cap is checked after each frame
  // and not just at the end.
  for (int i = 0; i < 5; ++i) {
    Frame();
    EXPECT_LE(ShadowCamera().orthographicSize, ProjectorCamera::MaxOrthographicSize);
  }
  EXPECT_FLOAT_EQ(ShadowCamera().orthographicSize, 16.0f);
}

TEST_F(LightFaceTest, WithoutACountedCasterTheCameraKeepsItsPoseAndSize) {
  ShadowProjector* caster = Caster({1, 0, 1});
  Ground();
  Frame();
  const float size = ShadowCamera().orthographicSize;
  const Vector3 position = Pro().CacheTrans()->Position();
  // Off, on a layer the camera does not show, behind the main camera: none counts.
  Caster({0, 0, 0}, kEntityEffect);
  // The main camera stands at z = -10 and looks forward, so a caster at z = -40 is behind it and
  // the default mode culls it.
  Caster({0, 0, -40});
  Pro().ClearAllLayer();
  Pro().ShowLayerName("SceneEntity");
  // This has to follow ShowLayerName, which switches the projectors of its layer on again.
  caster->SetOn(false);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_FLOAT_EQ(ShadowCamera().orthographicSize, size);
  EXPECT_EQ(Pro().CacheTrans()->Position(), position);
}

TEST_F(LightFaceTest, CullingModesAndTheCutOffHideTheQuadsOfCastersOutOfView) {
  engine::Camera& camera = ShadowCamera();
  // High above the origin: out of the main view, but its shadow falls into it.
  ShadowProjector* high = Caster({0, 100, 0});
  ShadowProjector* seen = Caster({0, 0, 0});
  Ground();
  struct Case {
    Culling mode;
    bool cutOff;
    bool highCounted;
    bool seenCounted;
  };
  // The rows go from strict to loose. ProjectorBounds tests the caster itself,
  // ProjectionVolumeBounds also the space its shadow passes through, and None tests neither. The
  // cut-off works on its own and hides casters even with None.
  for (const Case c : {Case{Culling::ProjectorBounds, false, false, true},
                       Case{Culling::ProjectionVolumeBounds, false, true, true},
                       Case{Culling::None, false, true, true}, Case{Culling::None, true, false, false}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    LightFace::SetGlobalShadowCullingMode(c.mode);
    face->SetEnableCutOff(c.cutOff);
    // The distance from (0, 10, -10) to the origin is the root of 200, about 14.1, and the high
    // caster is farther still, so a limit of 5 drops both.
    LightFace::SetGlobalCutOffDistance(5.0f);  // the origin is 14 from the main camera
    camera.orthographicSize = 5.0f;
    Pro().CacheTrans()->SetPosition(Vector3::Zero);
    // Called directly instead of through a frame, because rendering hides the quads again and the
    // result could not be read.
    Pro().CalculateShadowBounds(face->ShadowProjectors());
    EXPECT_EQ(high->IsShadowVisible(), c.highCounted);
    EXPECT_EQ(seen->IsShadowVisible(), c.seenCounted);
    // Only the high caster moves the box's centre off the origin.
    EXPECT_EQ(Pro().CacheTrans()->Position() != Vector3::Zero, c.highCounted);
  }
  EXPECT_TRUE(face->IsProjectionVolumeVisible(Pro().CheckMainCameraPlains(), *high));
  // The shadow camera turns along with the direction at once, without a frame in between.
  LightFace::SetGlobalProjectionDir({0, 1, 0});  // upwards it misses the view
  EXPECT_FALSE(face->IsProjectionVolumeVisible(Pro().CheckMainCameraPlains(), *high));
  ExpectVectorNear(Pro().CacheTrans()->Forward(), {0.0f, 1.0f, 0.0f}, 1e-5f);
}

TEST_F(LightFaceTest, EachReceiverSubmeshIsDrawnWithTheShadowMaterialAndItsProjection) {
  Caster({0, 0, 0});
  engine::ShadowReceiver* ground = Ground(2);
  // Moved off the origin so that its model matrix is not the identity and leaving it out of the
  // products would show.
  ground->GetTransform()->SetPosition({3.0f, -1.0f, 2.0f});
  Ground(1)->mesh = nullptr;  // a receiver without a mesh draws nothing
  Frame();
  // The frame counter has already moved on when Step returns, so the frame that queued the draws
  // is one less.
  const int frame = engine::Time::FrameCount() - 1;
  ASSERT_EQ(engine::Graphics::QueuedFrame(), frame);
  const auto& draws = engine::Graphics::QueuedDraws();
  // Two submeshes on one receiver give two draws, and the receiver without a mesh adds none.
  ASSERT_EQ(draws.size(), 2u);
  const engine::Matrix4x4 model = ground->GetTransform()->LocalToWorldMatrix();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(draws[i].submeshIndex, i);
    EXPECT_EQ(draws[i].mesh, ground->mesh);
    EXPECT_EQ(draws[i].material, face->ShadowMaterial());
    EXPECT_EQ(draws[i].layer, 0);
    // No camera is set on the draw, so it is not tied to a single one.
    EXPECT_FALSE(draws[i].camera);
    EXPECT_EQ(draws[i].matrix, model);
    // The matrix takes mesh coordinates straight to shadow texture coordinates: first the model
    // matrix, then view, projection and bias.
    EXPECT_EQ(draws[i].properties.GetMatrix("_GlobalProjector"), face->BPV() * model);
    EXPECT_EQ(draws[i].properties.GetMatrix("_GlobalProjectorClip"), face->BPVClip() * model);
  }
  // Read after the frame, because the fit has just changed the size and the matrix is built from
  // the new one.
  const float s = ShadowCamera().orthographicSize;
  EXPECT_EQ(face->ProjectorMatrix().GetRow(0), engine::Vector4(1.0f / s, 0.0f, 0.0f, 0.0f));
  // The 30 equals the depth range from -10 to 20, and the last element is 0, so depth gets no
  // offset.
  EXPECT_EQ(face->ProjectorMatrix().GetRow(2), engine::Vector4(0.0f, 0.0f, -2.0f / 30.0f, 0.0f));
  // These two rows equal those of a perspective matrix with near 0.1 and far 100: (100 + 0.1) /
  // (100 - 0.1) = 1.002002 and 2 * 100 * 0.1 / 99.9 = 0.2002002.
  EXPECT_EQ(face->ProjectorClipMatrix().GetRow(2), engine::Vector4(0.0f, 0.0f, -1.002002f, -0.2002002f));
  EXPECT_EQ(face->ProjectorClipMatrix().GetRow(3), engine::Vector4(0.0f, 0.0f, -1.0f, 0.0f));
  // The view is the plain inverse of the camera's transform, with no flip of the z axis.
  const engine::Matrix4x4 view = Pro().CacheTrans()->LocalToWorldMatrix().Inverse();
  EXPECT_EQ(face->BPV(), face->BiasMatrix() * face->ProjectorMatrix() * view);

  // Shadows off, or no caster: nothing is queued.
  face->SetShadowsOn(false);
  Frame();
  // The queue still carries the number of the earlier frame, which shows that nothing was added in
  // this one.
  EXPECT_EQ(engine::Graphics::QueuedFrame(), frame);
  face->SetShadowsOn(true);
  face->ClearVisableProjectors();
  for (ShadowProjector* p : face->ShadowProjectors()) engine::DestroyImmediate(p->GetSceneObject());
  Frame();
  EXPECT_EQ(engine::Graphics::QueuedFrame(), frame);
}

// Whether the quads show when the shadow camera culls (its hook runs after the manager's).
struct QuadWatch : engine::Component, engine::CameraPreCullHook {
  ZR5_TYPE(QuadWatch, engine::Component, "Test.QuadWatch")

 public:
  void OnCameraPreCull() override {
    // One entry is added per registered projector each time a camera is about to cull, so one
    // render with one caster gives exactly one.
    for (ShadowProjector* p : LightFace::Get()->ShadowProjectors()) seen.push_back(p->IsShadowVisible());
  }
  std::vector<bool> seen;
};

// One render of the shadow camera goes through all the steps: the quads are shown, their dummies
// place and turn them, the watch records them, and they are hidden again.
TEST_F(LightFaceTest, QuadsShowOnlyWhileTheShadowCameraRendersTurnedByTheirDummies) {
  ShadowProjector* caster = Caster({0, 0, 0});
  ASSERT_NE(caster->Quad(), nullptr);
  auto* dummy = caster->Quad()->GetComponent<ShadowDummy>();
  ASSERT_NE(dummy, nullptr);
  // An offset that the caster does not have by itself, so finding it on the quad shows that the
  // dummy ran.
  dummy->_ShadowLocalOffset = {0.0f, 0.05f, 0.0f};
  auto* watch = shadowObject->AddComponent<QuadWatch>();
  ShadowCamera().Render();
  EXPECT_EQ(watch->seen, std::vector<bool>{true});
  EXPECT_FALSE(caster->IsShadowVisible());
  EXPECT_EQ(caster->Quad()->GetTransform()->LocalPosition(), Vector3(0.0f, 0.05f, 0.0f));
  // The main camera pitched 45 degrees: the quad faces its up axis.
  ExpectVectorNear(caster->Quad()->GetTransform()->Forward(), mainCamera->GetTransform()->Up(), 1e-4f);
}

// Calls the dummy's hook directly, so the quad's turn can be checked without rendering. With
// freezing on, the caster's own turn of 30 degrees is ignored.
TEST_F(LightFaceTest, TheDummyTurnsAboutTheMainCameraAxesUnlessFrozen) {
  mainCamera->GetTransform()->SetRotation(engine::Quaternion::Identity);
  ShadowProjector* caster = Caster({0, 0, 0});
  caster->GetTransform()->SetRotation(engine::Quaternion::Euler(0.0f, 30.0f, 0.0f));
  auto* dummy = caster->Quad()->GetComponent<ShadowDummy>();
  // Points the quad's forward axis up, towards a camera looking straight down. The main camera is
  // unrotated here, so its axes are the world's.
  const engine::Quaternion face_up = engine::Quaternion::LookRotation(Vector3::Up, Vector3::Forward);
  struct Case {
    bool freezeY;
    engine::Quaternion expected;
  };
  // The caster's 30 degrees about y go about the main camera's backward axis.
  for (const Case c :
       {Case{true, face_up}, Case{false, engine::Quaternion::AngleAxis(30.0f, Vector3::Back) * face_up}}) {
    dummy->_freezeYRot = c.freezeY;
    dummy->OnPreRenderShadowDummy(&Pro());
    const engine::Quaternion q = caster->Quad()->GetTransform()->Rotation();
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::abs(engine::Quaternion::Dot(q, c.expected)), 1.0f, 1e-5f) << c.freezeY;
  }
}

// Showing or hiding a layer changes two things together: the bit in the camera's culling mask,
// here 1 << 8 and 1 << 9, and the on flag of the projectors on that layer.
TEST_F(LightFaceTest, LayersInTheShadowCameraSwitchTheirProjectors) {
  ShadowProjector* unit = Caster({0, 0, 0}, kSceneEntity);
  ShadowProjector* effect = Caster({0, 0, 0}, kEntityEffect);
  Pro().ClearAllLayer();
  EXPECT_EQ(ShadowCamera().cullingMask, 0);
  EXPECT_FALSE(unit->IsOn() || effect->IsOn());
  // Still registered: the flag is the projector's own.
  EXPECT_EQ(face->ShadowProjectors().size(), 2u);
  Pro().ShowLayerName("SceneEntity");
  EXPECT_EQ(ShadowCamera().cullingMask, 1 << kSceneEntity);
  EXPECT_TRUE(unit->IsOn());
  // Switching one layer on leaves the projectors of the other layer as they were.
  EXPECT_FALSE(effect->IsOn());
  Pro().ShowLayerName("EntityEffect");
  EXPECT_TRUE(effect->IsOn());
  Pro().HideLayerName("SceneEntity");
  EXPECT_EQ(ShadowCamera().cullingMask, 1 << kEntityEffect);
  EXPECT_FALSE(unit->IsOn());
  // The manager can switch the flags without the camera's layer calls. SceneEntity was hidden just
  // before, and its projector still comes on.
  face->SetLayerVisableProjectors(kSceneEntity, true);
  EXPECT_TRUE(unit->IsOn());
  // A name that belongs to no layer matches no projector, so both flags stay on.
  face->SetLayerVisableProjectors("NoSuchLayer", false);
  EXPECT_TRUE(unit->IsOn() && effect->IsOn());
}

}  // namespace
