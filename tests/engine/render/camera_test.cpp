/*
 * Checks a camera from its coordinate conversions to its part in a frame, on a screen of 800 by
 * 600. The early tests compare points, matrices and rays with values worked out by hand or with
 * the opposite conversion. The later ones step the engine or call Render() and read what recorder
 * components wrote to a shared list, which shows the order of pre-cull hooks, rendered hooks and
 * image effects. The camera list and the temporary textures are static state, so each test ends
 * with a reset of the engine and the device.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/math/math.h"
#include "engine/platform/device.h"
#include "engine/render/command_buffer.h"
#include "engine/render/graphics.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "support/vector_expect.h"

namespace engine {
namespace {

// Gives the comparison a default tolerance; callers pass a wider one where large coordinates or
// chained conversions add up float error.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  zr5::test::ExpectVectorNear(actual, expected, tolerance);
}

class CameraTest : public ::testing::Test {
 protected:
  // The expected numbers below rest on this size: centre (400, 300), aspect 4/3.
  void SetUp() override { Screen::SetSize(800, 600); }
  void TearDown() override {
    Engine::Reset();
    Device::Reset();
  }

  // Returns a raw pointer that the tests do not delete; it must not be used after its object is
  // destroyed or the engine is reset.
  static Camera* MakeCamera(const char* name, Vector3 position, Vector3 euler) {
    SceneObject* o = SceneObject::Create(name);
    o->GetTransform()->SetPosition(position);
    o->GetTransform()->SetEulerAngles(euler);
    return o->AddComponent<Camera>();
  }
};

struct Pose {
  Vector3 position;
  Vector3 euler;
};

// From no rotation to rotation about all three axes. The last pose is the one where yaw and roll
// turn about the same axis, a classic trouble spot of Euler angles.
const Pose kPoses[] = {
    {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    {{1.0f, 2.0f, -10.0f}, {30.0f, 0.0f, 0.0f}},
    {{-5.0f, 3.0f, 7.0f}, {10.0f, 135.0f, 20.0f}},
    {{0.0f, 50.0f, 0.0f}, {90.0f, 0.0f, 0.0f}},  // looking straight down
};

TEST_F(CameraTest, PointsOnTheViewAxisMapToTheCentre) {
  for (bool orthographic : {false, true}) {
    for (const Pose& pose : kPoses) {
      Camera* camera = MakeCamera("cam", pose.position, pose.euler);
      camera->orthographic = orthographic;
      const Vector3 forward = camera->GetTransform()->Forward();
      for (float depth : {0.3f, 1.0f, 25.0f, 900.0f}) {
        const Vector3 world = pose.position + forward * depth;
        // The z of a viewport or screen point is the distance along the view axis in world units,
        // not a depth value between 0 and 1.
        ExpectNear(camera->WorldToViewportPoint(world), Vector3(0.5f, 0.5f, depth), 2e-3f);
        ExpectNear(camera->WorldToScreenPoint(world), Vector3(400.0f, 300.0f, depth), 0.5f);
      }
    }
  }
}

TEST_F(CameraTest, ScreenAndWorldRoundTripAtAGivenDepth) {
  // With the viewport set below, which covers x from 200 to 600, some of these lie outside it: x 0
  // is -0.5 in viewport terms, and 800 is 1.5. The conversions must extend past the borders and
  // not clamp.
  const Vector3 screenPoints[] = {{0.0f, 0.0f, 1.0f},
                                  {800.0f, 600.0f, 5.0f},
                                  {123.0f, 456.0f, 10.0f},
                                  {400.0f, 0.0f, 0.5f},
                                  {799.0f, 1.0f, 100.0f}};
  for (bool orthographic : {false, true}) {
    for (const Pose& pose : kPoses) {
      Camera* camera = MakeCamera("cam", pose.position, pose.euler);
      camera->orthographic = orthographic;
      camera->rect = Rect(0.25f, 0.0f, 0.5f, 1.0f);  // a viewport off the screen's origin
      for (const Vector3& s : screenPoints) {
        const Vector3 world = camera->ScreenToWorldPoint(s);
        // The depth is the distance along the forward axis.
        EXPECT_NEAR(Vector3::Dot(world - pose.position, camera->GetTransform()->Forward()), s.z, 1e-3f);
        ExpectNear(camera->WorldToScreenPoint(world), s, 2e-2f);
        // The way through viewport coordinates must give the same screen and world points as the
        // direct way.
        const Vector3 viewport = camera->ScreenToViewportPoint(s);
        ExpectNear(camera->ViewportToScreenPoint(viewport), s, 1e-3f);
        ExpectNear(camera->ViewportToWorldPoint(viewport), world, 1e-3f);
      }
    }
  }
}

TEST_F(CameraTest, OrthographicSizeMapsToTheViewportEdges) {
  Camera* camera = MakeCamera("cam", Vector3(2.0f, 3.0f, -4.0f), Vector3::Zero);
  camera->orthographic = true;
  camera->orthographicSize = 2.5f;
  const float aspect = 800.0f / 600.0f;
  EXPECT_FLOAT_EQ(camera->Aspect(), aspect);
  // The camera stands at z -4 and is not turned, so z 6 is 10 ahead of it.
  const Vector3 centre(2.0f, 3.0f, 6.0f);  // 10 in front
  // orthographicSize is half the height of the view: 2.5 above the centre is the top border, y 1.
  ExpectNear(camera->WorldToViewportPoint(centre + Vector3(0.0f, 2.5f, 0.0f)), Vector3(0.5f, 1.0f, 10.0f));
  ExpectNear(camera->WorldToViewportPoint(centre - Vector3(0.0f, 2.5f, 0.0f)), Vector3(0.5f, 0.0f, 10.0f));
  // The half width is the half height times the aspect: 2.5 * 4/3, about 3.33.
  ExpectNear(camera->WorldToViewportPoint(centre + Vector3(2.5f * aspect, 0.0f, 0.0f)),
             Vector3(1.0f, 0.5f, 10.0f));
  ExpectNear(camera->WorldToViewportPoint(centre - Vector3(2.5f * aspect, 0.0f, 0.0f)),
             Vector3(0.0f, 0.5f, 10.0f));
  // The edges stay where they are at any depth.
  ExpectNear(camera->ViewportToWorldPoint(Vector3(1.0f, 1.0f, 50.0f)),
             Vector3(2.0f + 2.5f * aspect, 5.5f, 46.0f));
}

TEST_F(CameraTest, FieldOfViewMapsToTheViewportEdges) {
  Camera* camera = MakeCamera("cam", Vector3::Zero, Vector3::Zero);
  // The angle is the vertical one, so the half height at a distance is the distance times tan 45
  // degrees, which is 1.
  camera->fieldOfView = 90.0f;
  camera->SetAspect(2.0f);
  // Half of 90 degrees up: as high as it is far; the width is twice the height.
  ExpectNear(camera->WorldToViewportPoint(Vector3(0.0f, 7.0f, 7.0f)), Vector3(0.5f, 1.0f, 7.0f));
  // At distance 7 the half height is 7 and the half width 14, so this is the lower left corner.
  ExpectNear(camera->WorldToViewportPoint(Vector3(-14.0f, -7.0f, 7.0f)), Vector3(0.0f, 0.0f, 7.0f));
  // At distance 3 the half width is 2 * 3 = 6, which is where the right border lies.
  ExpectNear(camera->ViewportToWorldPoint(Vector3(1.0f, 0.5f, 3.0f)), Vector3(6.0f, 0.0f, 3.0f));
}

TEST_F(CameraTest, MatricesFollowTheConventions) {
  Camera* camera = MakeCamera("cam", Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 90.0f, 0.0f));
  camera->nearClipPlane = 0.5f;
  camera->farClipPlane = 100.0f;
  // Turned 90 degrees about y the camera looks along +x; camera space looks down -z, x right, y up.
  const Matrix4x4 view = camera->WorldToCameraMatrix();
  // The camera is at x 1, so x 6 is 5 ahead, and ahead is negative z in camera space.
  ExpectNear(view.MultiplyPoint3x4(Vector3(6.0f, 0.0f, 0.0f)), Vector3(0.0f, 0.0f, -5.0f));
  // Relative to the camera this point is (0, 2, -3). Facing +x, the camera has world -z on its
  // right, hence x 3 and no depth.
  ExpectNear(view.MultiplyPoint3x4(Vector3(1.0f, 2.0f, -3.0f)), Vector3(3.0f, 2.0f, 0.0f));
  ExpectNear(camera->CameraToWorldMatrix().MultiplyPoint3x4(Vector3(0.0f, 0.0f, -5.0f)),
             Vector3(6.0f, 0.0f, 0.0f));
  // The clip planes map to -1 and +1; a scaled camera object does not scale the view.
  camera->GetTransform()->SetLocalScale(Vector3(3.0f, 3.0f, 3.0f));
  const Matrix4x4 clip = camera->ProjectionMatrix() * camera->WorldToCameraMatrix();
  // The near plane is 0.5 ahead of x 1, at x 1.5, and the far plane 100 ahead, at x 101.
  // MultiplyPoint is used here because a perspective projection needs the division by w.
  EXPECT_NEAR(clip.MultiplyPoint(Vector3(1.5f, 0.0f, 0.0f)).z, -1.0f, 1e-5f);
  EXPECT_NEAR(clip.MultiplyPoint(Vector3(101.0f, 0.0f, 0.0f)).z, 1.0f, 1e-4f);
  camera->orthographic = true;
  // Both matrices are fetched again after the switch; `clip` is a value that still holds the
  // perspective projection.
  const Matrix4x4 ortho = camera->ProjectionMatrix() * camera->WorldToCameraMatrix();
  EXPECT_NEAR(ortho.MultiplyPoint(Vector3(1.5f, 0.0f, 0.0f)).z, -1.0f, 1e-5f);
  EXPECT_NEAR(ortho.MultiplyPoint(Vector3(101.0f, 0.0f, 0.0f)).z, 1.0f, 1e-5f);
}

TEST_F(CameraTest, AspectAndPixelRectangleFollowTheViewport) {
  Camera* camera = MakeCamera("cam", Vector3::Zero, Vector3::Zero);
  camera->rect = Rect(0.5f, 0.25f, 0.5f, 0.5f);
  // Fractions of the screen become pixels: 0.5 * 800 = 400 and 0.25 * 600 = 150, and the size is
  // 400 by 300.
  EXPECT_EQ(camera->PixelRect(), Rect(400.0f, 150.0f, 400.0f, 300.0f));
  EXPECT_EQ(camera->PixelWidth(), 400);
  EXPECT_EQ(camera->PixelHeight(), 300);
  EXPECT_FLOAT_EQ(camera->Aspect(), 400.0f / 300.0f);
  camera->SetAspect(1.0f);
  EXPECT_FLOAT_EQ(camera->Aspect(), 1.0f);
  Screen::SetSize(1000, 100);
  EXPECT_FLOAT_EQ(camera->Aspect(), 1.0f);  // fixed until reset
  camera->ResetAspect();
  // The viewport is still half the screen each way: 500 by 50 pixels.
  EXPECT_FLOAT_EQ(camera->Aspect(), 10.0f);
  // Pixels go back to fractions of the current screen: 250 of 1000 is 0.25, 100 of 100 is 1.
  camera->SetPixelRect(Rect(0.0f, 0.0f, 250.0f, 100.0f));
  EXPECT_EQ(camera->rect, Rect(0.0f, 0.0f, 0.25f, 1.0f));
  // The screen centre of this viewport is at its own centre.
  ExpectNear(camera->ViewportToScreenPoint(Vector3(0.5f, 0.5f, 1.0f)), Vector3(125.0f, 50.0f, 1.0f));
  camera->rect.height = 0.0f;
  EXPECT_FLOAT_EQ(camera->Aspect(), 1.0f);  // no height: no division by zero
}

TEST_F(CameraTest, RaysStartOnTheNearPlane) {
  Camera* camera = MakeCamera("cam", Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 90.0f, 0.0f));
  camera->nearClipPlane = 2.0f;
  // The z of 123 has no effect on the ray. The origin is 2 along +x from the camera, on the near
  // plane.
  Ray centre = camera->ScreenPointToRay(Vector3(400.0f, 300.0f, 123.0f));
  ExpectNear(centre.origin, Vector3(2.0f, 1.0f, 0.0f));
  ExpectNear(centre.direction, Vector3(1.0f, 0.0f, 0.0f));
  // An off-centre ray passes through the point that the conversion gives at any depth.
  const Vector3 viewport(0.1f, 0.8f, 0.0f);
  Ray ray = camera->ViewportPointToRay(viewport);
  const Vector3 far = camera->ViewportToWorldPoint(Vector3(0.1f, 0.8f, 40.0f));
  ExpectNear((far - ray.origin).Normalized(), ray.direction);
  // The near distance is measured along the forward axis, not along the ray, so an off-centre
  // origin is farther than 2 from the camera.
  ExpectNear(ray.origin, camera->ViewportToWorldPoint(Vector3(0.1f, 0.8f, 2.0f)));
  camera->orthographic = true;
  ray = camera->ViewportPointToRay(viewport);
  // Orthographic rays are parallel: the viewport position moves the origin and leaves the
  // direction as it is.
  ExpectNear(ray.direction, Vector3(1.0f, 0.0f, 0.0f));
  ExpectNear(ray.origin, camera->ViewportToWorldPoint(Vector3(0.1f, 0.8f, 2.0f)));
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::Main(), nullptr);
  // Enabled first but without the tag, so Main has to pass over it while AllCameras lists it.
  Camera* ui = MakeCamera("ui", Vector3::Zero, Vector3::Zero);
  Camera* first = MakeCamera("first", Vector3::Zero, Vector3::Zero);
  Camera* second = MakeCamera("second", Vector3::Zero, Vector3::Zero);
  first->GetSceneObject()->SetTag("MainCamera");
  second->GetSceneObject()->SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(), first);
  EXPECT_EQ(Camera::AllCameras(), (std::vector<Camera*>{ui, first, second}));

  first->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), second);
  // An inactive object takes its camera off the list just as disabling the component does.
  second->GetSceneObject()->SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  EXPECT_EQ(Camera::AllCameras(), (std::vector<Camera*>{ui}));
  // Enabled again, a camera goes to the end of the order.
  first->SetEnabled(true);
  // The order is that of enabling, not of creation; `first` comes before `second` again because it
  // was enabled a line earlier.
  second->GetSceneObject()->SetActive(true);
  EXPECT_EQ(Camera::AllCameras(), (std::vector<Camera*>{ui, first, second}));
  // DestroyImmediate takes effect at once, so Main may be asked right away.
  DestroyImmediate(first->GetSceneObject());
  EXPECT_EQ(Camera::Main(), second);
  // Destroy works later than DestroyImmediate, so the test steps the engine before it looks for
  // the effect.
  Destroy(second);
  Engine::Get().Step(0.02f);
  EXPECT_EQ(Camera::Main(), nullptr);
  EXPECT_EQ(Camera::AllCameras(), (std::vector<Camera*>{ui}));
  // A template's camera is never active, so never listed.
  SceneObject* prototype = SceneObject::CreatePrototype("template");
  prototype->SetTag("MainCamera");
  prototype->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, InstantiateCopiesTheSettings) {
  Camera* camera = MakeCamera("cam", Vector3::Zero, Vector3::Zero);
  camera->fieldOfView = 10.0f;
  camera->orthographic = true;
  camera->orthographicSize = 3.0f;
  // A plane behind the camera is a legal setting for an orthographic view and must be copied as it
  // is.
  camera->nearClipPlane = -10.0f;
  camera->farClipPlane = 20.0f;
  camera->rect = Rect(0.1f, 0.2f, 0.3f, 0.4f);
  camera->depth = 10.0f;
  camera->cullingMask = 1 << 5;
  camera->clearFlags = CameraClear::SolidColor;
  camera->backgroundColor = Color(1.0f, 1.0f, 1.0f, 0.0f);
  camera->SetAspect(1.0f);
  Camera* copy = Instantiate(*camera->GetSceneObject())->GetComponent<Camera>();
  ASSERT_NE(copy, nullptr);
  // Exact comparisons, since the values are copied and not computed.
  EXPECT_EQ(copy->fieldOfView, 10.0f);
  EXPECT_TRUE(copy->orthographic);
  EXPECT_EQ(copy->orthographicSize, 3.0f);
  EXPECT_EQ(copy->nearClipPlane, -10.0f);
  EXPECT_EQ(copy->farClipPlane, 20.0f);
  EXPECT_EQ(copy->rect, camera->rect);
  EXPECT_EQ(copy->depth, 10.0f);
  EXPECT_EQ(copy->cullingMask, 1 << 5);
  EXPECT_EQ(copy->clearFlags, CameraClear::SolidColor);
  EXPECT_EQ(copy->backgroundColor, Color(1.0f, 1.0f, 1.0f, 0.0f));
  EXPECT_EQ(copy->Aspect(), 1.0f);
  // The copy has joined the list of enabled cameras beside its source.
  EXPECT_EQ(Camera::AllCameras().size(), 2u);
}

// Writes its camera's name to a shared list each time it hears that the camera rendered.
class RenderedRecorder : public Component, public CameraRenderedHook {
  ZR5_TYPE(RenderedRecorder, Component, "Test.RenderedRecorder")

 public:
  // Not owned, and dereferenced without a check: set it before the camera first renders, and keep
  // the list alive as long as the hook can run.
  std::vector<std::string>* heard = nullptr;
  bool throws = false;
  // A handle and not a pointer, so that Get() gives null when no victim is set or it has already
  // been destroyed.
  Handle<SceneObject> destroyOnRender;
  void OnCameraRendered() override {
    // The name is written before anything else, so a hook that throws still shows in the list.
    heard->push_back(Name());
    if (SceneObject* victim = destroyOnRender.Get()) DestroyImmediate(victim);
    if (throws) throw std::runtime_error("hook failed");
  }
};

TEST_F(CameraTest, EachFrameRendersTheCamerasByDepthAndRunsTheirHooks) {
  std::vector<std::string> heard;
  auto make = [&](const char* name, float depth) {
    Camera* camera = MakeCamera(name, Vector3::Zero, Vector3::Zero);
    camera->depth = depth;
    RenderedRecorder* hook = camera->GetSceneObject()->AddComponent<RenderedRecorder>();
    hook->heard = &heard;
    return hook;
  };
  RenderedRecorder* a = make("a", 5);
  RenderedRecorder* b = make("b", -1);
  RenderedRecorder* c = make("c", 5);
  Engine::Get().Step(0.02f);
  // Lowest depth first: b at -1. a and c share depth 5 and keep the order in which they were
  // enabled.
  EXPECT_EQ(heard, (std::vector<std::string>{"b", "a", "c"}));
  // The frame's rendering is not Render's: its count stays.
  EXPECT_EQ(a->GetSceneObject()->GetComponent<Camera>()->RenderCount(), 0);

  // A disabled hook does not hear; a disabled camera does not render; a failing hook is logged and the
  // other cameras still render.
  heard.clear();
  // Two different switches: this turns off a's hook while its camera goes on rendering, and the
  // next line turns off b's camera while its hook stays enabled.
  a->SetEnabled(false);
  b->GetSceneObject()->GetComponent<Camera>()->SetEnabled(false);
  c->throws = true;
  // Depth 9 puts d after c, so d in the list shows that c's exception did not end the frame.
  RenderedRecorder* d = make("d", 9);
  {
    LogCapture log;
    Engine::Get().Step(0.02f);
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "hook failed"));
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"c", "d"}));

  // A hook that destroys a later camera's object: that camera no longer renders this frame.
  heard.clear();
  c->throws = false;
  // c renders before d, so d's object disappears while the frame is still going through its
  // cameras. The frame has to notice that and not use a dead camera.
  c->destroyOnRender = d->GetSceneObject();
  Engine::Get().Step(0.02f);
  EXPECT_EQ(heard, (std::vector<std::string>{"c"}));

  // Render() outside the frame runs the hooks too.
  heard.clear();
  Camera* camera = c->GetSceneObject()->GetComponent<Camera>();
  c->destroyOnRender = nullptr;
  camera->Render();
  // A direct call is counted, and just once, although this camera has rendered in several frames
  // before.
  EXPECT_EQ(camera->RenderCount(), 1);
  EXPECT_EQ(heard, (std::vector<std::string>{"c"}));
}

// Hears both ends of a camera's rendering; the prefix in the list tells which. `heard` is borrowed
// from the test and must be set before a frame runs.
struct PreCullRecorder : Component, CameraPreCullHook, CameraRenderedHook {
  ZR5_TYPE(PreCullRecorder, Component, "Test.PreCullRecorder")

 public:
  void OnCameraPreCull() override { heard->push_back("cull " + GetSceneObject()->Name()); }
  void OnCameraRendered() override { heard->push_back("rendered " + GetSceneObject()->Name()); }
  std::vector<std::string>* heard = nullptr;
};

TEST_F(CameraTest, PreCullHooksRunJustBeforeEachCamerasRendering) {
  std::vector<std::string> heard;
  // The late camera is created first, so the expected order can come only from the depths.
  for (auto [name, depth] : {std::pair{"late", 1.0f}, std::pair{"early", -1.0f}}) {
    Camera* camera = MakeCamera(name, Vector3::Zero, Vector3::Zero);
    camera->depth = depth;
    camera->GetSceneObject()->AddComponent<PreCullRecorder>()->heard = &heard;
  }
  Engine::Get().Step(0.02f);
  // The calls come in pairs: a camera's cull hook runs after the camera before it has finished,
  // not in one round ahead of all rendering.
  EXPECT_EQ(heard, (std::vector<std::string>{"cull early", "rendered early", "cull late", "rendered late"}));
  heard.clear();
  // A direct Render() runs the hooks of this camera and leaves the other one alone.
  SceneObject::Find("early")->GetComponent<Camera>()->Render();
  EXPECT_EQ(heard, (std::vector<std::string>{"cull early", "rendered early"}));
}

TEST_F(CameraTest, FrustumPlanesFaceInwardsAndBoundTheView) {
  for (bool orthographic : {false, true}) {
    SCOPED_TRACE(orthographic);
    Camera* camera = MakeCamera("cam", {1.0f, 2.0f, -10.0f}, {30.0f, 20.0f, 0.0f});
    camera->orthographic = orthographic;
    // The order matters to callers. By the checks below, indices 0 to 3 are left, right, bottom
    // and top, 4 is near and 5 is far.
    const auto planes = camera->FrustumPlanes();
    // Unit normals make GetDistanceToPoint a real distance and not a scaled one.
    for (const Plane& p : planes) EXPECT_NEAR(p.normal.Magnitude(), 1.0f, 1e-5f);
    // Points inside the view at several depths are on the positive side of every plane; points just
    // outside each border are behind exactly that plane.
    for (float depth : {0.5f, 10.0f, 900.0f}) {
      const Vector3 centre = camera->ViewportToWorldPoint({0.5f, 0.5f, depth});
      for (const Plane& p : planes) EXPECT_GT(p.GetDistanceToPoint(centre), 0.0f);
      // In the order of the planes, so that index i below pairs a border with the point 5 percent
      // of the view beyond it.
      const Vector3 outside[4] = {camera->ViewportToWorldPoint({-0.05f, 0.5f, depth}),
                                  camera->ViewportToWorldPoint({1.05f, 0.5f, depth}),
                                  camera->ViewportToWorldPoint({0.5f, -0.05f, depth}),
                                  camera->ViewportToWorldPoint({0.5f, 1.05f, depth})};
      for (int i = 0; i < 4; ++i)
        EXPECT_LT(planes[i].GetDistanceToPoint(outside[i]), 0.0f) << i << " " << depth;
    }
    // The clip planes are left at their defaults: 0.1 lies before the near plane and 1100 beyond
    // the far one, while 0.5 and 900 above are inside.
    EXPECT_LT(planes[4].GetDistanceToPoint(camera->ViewportToWorldPoint({0.5f, 0.5f, 0.1f})), 0.0f);
    EXPECT_LT(planes[5].GetDistanceToPoint(camera->ViewportToWorldPoint({0.5f, 0.5f, 1100.0f})), 0.0f);
    DestroyImmediate(camera->GetSceneObject());
  }
}

// The render pass is installed on the engine instance a camera is enabled in; a reset engine gets it again.
TEST_F(CameraTest, TheRenderPassSurvivesAnEngineReset) {
  std::vector<std::string> heard;
  for (int round = 0; round < 2; ++round) {
    Camera* camera = MakeCamera("cam", Vector3::Zero, Vector3::Zero);
    camera->GetSceneObject()->AddComponent<RenderedRecorder>()->heard = &heard;
    Engine::Get().Step(0.02f);
    Engine::Reset();
  }
  // One entry from each round. A pass that stayed with the discarded engine would leave just the
  // first.
  EXPECT_EQ(heard, (std::vector<std::string>{"cam", "cam"}));
}

// Records what it was handed and copies its source into its destination; may throw or disable another
// effect.
struct ImageEffectRecorder : Component, CameraImageEffect, CameraRenderedHook {
  ZR5_TYPE(ImageEffectRecorder, Component, "Test.ImageEffectRecorder")

 public:
  void OnCameraRendered() override { heard->push_back("rendered"); }
  void OnRenderImage(RenderTexture* source, RenderTexture* destination) override {
    // A null source is written as 0x0, so a missing picture shows up as a mismatch in the list and
    // does not crash.
    heard->push_back(GetSceneObject()->Name() + " " + std::to_string(source ? source->Width() : 0) + "x" +
                     std::to_string(source ? source->Height() : 0) +
                     (destination ? " to texture" : " to screen"));
    // Kept as handles because temporaries may be gone by the time a test looks; the textures'
    // identity can still be compared.
    sources.emplace_back(source);
    destinations.emplace_back(destination);
    // The picture so far is a temporary, created.
    EXPECT_TRUE(source && source->IsCreated());
    // An effect has to fill its destination itself, as the next effect reads from it.
    Graphics::Blit(source, destination);
    // Thrown after the copy, so the effect behind this one still gets a picture.
    if (throws) throw std::runtime_error("effect failed");
  }
  std::vector<std::string>* heard = nullptr;
  std::vector<Handle<RenderTexture>> sources;
  std::vector<Handle<RenderTexture>> destinations;
  bool throws = false;
};

TEST_F(CameraTest, ImageEffectsChainTheCamerasPictureAfterItHasRendered) {
  std::vector<std::string> heard;
  Camera* camera = MakeCamera("cam", Vector3::Zero, Vector3::Zero);
  auto* first = camera->GetSceneObject()->AddComponent<ImageEffectRecorder>();
  auto* off = camera->GetSceneObject()->AddComponent<ImageEffectRecorder>();
  auto* last = camera->GetSceneObject()->AddComponent<ImageEffectRecorder>();
  // The three effects share a list, so their calls can be compared in order.
  for (auto* e : {first, off, last}) e->heard = &heard;
  off->SetEnabled(false);
  first->throws = true;
  {
    LogCapture log;
    Engine::Get().Step(0.02f);
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "effect failed"));
  }
  // The rendered hooks of all three first, then the two enabled effects; a failing effect breaks no chain.
  EXPECT_EQ(heard, (std::vector<std::string>{"rendered", "rendered", "cam 800x600 to texture",
                                             "cam 800x600 to screen"}));
  // What the first effect wrote is what the last one reads.
  EXPECT_EQ(first->destinations[0], last->sources[0]);
  // Each effect reads one texture and writes another, so the chain needs a second temporary.
  EXPECT_NE(first->sources[0], last->sources[0]);
  // The temporaries are handed back even though an effect threw.
  EXPECT_EQ(RenderTexture::TemporariesInUse(), 0);
  ASSERT_EQ(Graphics::Blits().size(), 2u);
  EXPECT_EQ(Graphics::Blits()[0].sourceWidth, 800);
  EXPECT_FALSE(Graphics::Blits()[1].destination);

  // A camera with a target texture ends the chain in it, also for Render(); copies are kept for the frame
  // they were made in.
  auto target = std::make_shared<RenderTexture>(64, 32, 0);
  camera->targetTexture = target.get();
  first->SetEnabled(false);
  first->throws = false;
  heard.clear();
  camera->Render();
  // `last` is now the sole effect, and what would have gone to the screen goes to the target. The
  // source keeps the screen's size.
  EXPECT_EQ(heard, (std::vector<std::string>{"rendered", "cam 800x600 to texture"}));
  EXPECT_EQ(last->destinations.back().Get(), target.get());
  Engine::Get().Step(0.02f);
  EXPECT_EQ(Graphics::Blits().back().destination.Get(), target.get());
  Engine::Get().Step(0.02f);
  // One effect makes one copy a frame, so copies from the direct Render() and the frame before are
  // gone.
  EXPECT_EQ(Graphics::Blits().size(), 1u);
  EXPECT_EQ(RenderTexture::TemporariesInUse(), 0);
}

TEST_F(CameraTest, TemporaryRenderTexturesAreReusedBySizeOnceHandedBack) {
  RenderTexture* a = RenderTexture::GetTemporary(100, 50);
  RenderTexture* b = RenderTexture::GetTemporary(100, 50);
  // Same size, but the first is still in use and may not be given out twice.
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->IsCreated());
  EXPECT_EQ(RenderTexture::TemporariesInUse(), 2);
  RenderTexture::ReleaseTemporary(a);
  RenderTexture::ReleaseTemporary(a);  // twice: nothing more
  RenderTexture::ReleaseTemporary(nullptr);
  // Never came from GetTemporary, so handing it in must not change the count.
  RenderTexture stranger(8, 8, 0);
  RenderTexture::ReleaseTemporary(&stranger);
  EXPECT_EQ(RenderTexture::TemporariesInUse(), 1);
  // The size matches and a was handed back, so it is reused: two are in use now.
  EXPECT_EQ(RenderTexture::GetTemporary(100, 50), a);
  EXPECT_NE(RenderTexture::GetTemporary(100, 50, 24), a);  // another depth
  EXPECT_NE(RenderTexture::GetTemporary(50, 100), a);
  // b, a again, and the two that differ in depth or in the order of their sides.
  EXPECT_EQ(RenderTexture::TemporariesInUse(), 4);
  // A size of zero is refused with an exception, not answered with null.
  EXPECT_THROW(RenderTexture::GetTemporary(0, 10), ArgumentError);
  // The reset takes back temporaries that nobody released.
  Engine::Reset();
  EXPECT_EQ(RenderTexture::TemporariesInUse(), 0);
}

TEST_F(CameraTest, CommandBuffersAttachToAPointOfTheRenderingAndRecordTheirDraws) {
  Camera* camera = MakeCamera("cam", Vector3::Zero, Vector3::Zero);
  auto* renderer = camera->GetSceneObject()->AddComponent<MeshRenderer>();
  auto material = std::make_shared<Material>();
  auto one = std::make_shared<CommandBuffer>();
  auto two = std::make_shared<CommandBuffer>();
  camera->AddCommandBuffer(CameraEvent::AfterImageEffects, one);
  camera->AddCommandBuffer(CameraEvent::AfterImageEffects, two);
  camera->AddCommandBuffer(CameraEvent::AfterImageEffects, one);
  camera->AddCommandBuffer(CameraEvent::AfterImageEffects, nullptr);
  // Four calls, three entries: null is ignored, while the same buffer may be attached twice.
  EXPECT_EQ(camera->CommandBufferCount(), 3);
  // Takes out both entries of `one` in a single call and leaves `two` in place.
  camera->RemoveCommandBuffer(CameraEvent::AfterImageEffects, one.get());
  EXPECT_EQ(camera->GetCommandBuffers(CameraEvent::AfterImageEffects),
            (std::vector<std::shared_ptr<CommandBuffer>>{two}));

  one->DrawRenderer(renderer, material, 1, 2);
  one->DrawRenderer(nullptr, material);
  one->DrawRenderer(renderer, nullptr);
  // A draw without a renderer or without a material is dropped when recorded, so one of the three
  // calls remains.
  ASSERT_EQ(one->Draws().size(), 1u);
  EXPECT_EQ(one->Draws()[0].renderer.Get(), renderer);
  EXPECT_EQ(one->Draws()[0].submeshIndex, 1);
  EXPECT_EQ(one->Draws()[0].shaderPass, 2);
  // Clear empties the buffer and leaves it usable; Dispose, below, empties it for good, and draws
  // recorded later are ignored.
  one->Clear();
  EXPECT_TRUE(one->Draws().empty());
  one->DrawRenderer(renderer, material);
  one->Dispose();
  EXPECT_TRUE(one->IsDisposed());
  one->DrawRenderer(renderer, material);
  EXPECT_TRUE(one->Draws().empty());
  DestroyImmediate(renderer);
  EXPECT_FALSE(two->Draws().size());
}

}  // namespace
}  // namespace engine
