/*
 * Calls the EngineTools helpers on real scene objects, cameras, the screen and the clipboard, and
 * compares the results with values worked out by hand. A fixture builds a small object chain for
 * the hierarchy tests and resets engine and device when a test ends; a second fixture on top of it
 * builds cameras. Destruction is checked in two stages, before and after a frame step, since the
 * helpers only request it. The camera tests read results through references to one shared array,
 * so the order of calls and checks matters there.
 */
#include "foundation/scene/engine_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/error.h"
#include "engine/math/random.h"
#include "engine/platform/clipboard.h"
#include "engine/platform/device.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "support/vector_expect.h"

// A class name that starts with "UI", in no namespace.
class UIPanel : public engine::Component {
  // The text here is what the name tests see: GetTypeName cuts it to "Panel", while GetFuncName
  // keeps it whole as in "UIPanel/Show".
  ZR5_TYPE(UIPanel, engine::Component, "UIPanel")
};

namespace Demo {

// Counts calls of its described method "Refresh"; another component kind has a "Refresh" too.
class Counter : public engine::Component {
  // The registered name has a dot where C++ has "::". GetTypeName returns it unchanged, and
  // AddChild<Demo::Counter> names the new object with it.
  ZR5_TYPE(Counter, engine::Component, "Demo.Counter")

 public:
  // Execute looks a method up by this text, so renaming the C++ method alone changes nothing,
  // while changing the text makes the Execute test count no calls.
  static void Describe(engine::TypeBuilder<Counter>& t) { t.Method("Refresh", &Counter::Refresh); }
  void Refresh() { ++calls; }
  int calls = 0;
};

// Shares the method name "Refresh" with Counter, so a lookup that went by method name alone would
// show up as a nonzero count here.
class Other : public engine::Component {
  ZR5_TYPE(Other, engine::Component, "Demo.Other")

 public:
  static void Describe(engine::TypeBuilder<Other>& t) { t.Method("Refresh", &Other::Refresh); }
  void Refresh() { ++calls; }
  int calls = 0;
};

}  // namespace Demo

namespace {

using engine::SceneObject;
using engine::Vector3;

// The default tolerance absorbs float rounding at small coordinates. The camera tests pass a wider
// one where depths run into the hundreds or a tangent enters the result.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  zr5::test::ExpectVectorNear(actual, expected, tolerance);
}

class EngineToolsTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so this runs after every test body, also
  // after failed expectations.
  ~EngineToolsTest() override {
    engine::Engine::Reset();
    engine::Device::Reset();
  }

  // A chain A/B/C with C's children D and E.
  SceneObject* Chain() {
    // Only the root is returned. Tests reach the others by paths relative to A, such as "B/C/E",
    // which leave out "A" itself.
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B", a->GetTransform());
    SceneObject* c = SceneObject::Create("C", b->GetTransform());
    SceneObject::Create("D", c->GetTransform());
    SceneObject::Create("E", c->GetTransform());
    return a;
  }
};

TEST_F(EngineToolsTest, RandomRangeIncludesBothEnds) {
  // A fixed seed makes the draws repeat from run to run, so the sets below cannot differ by
  // chance.
  engine::Random::Shared().InitState(11);
  EXPECT_EQ(EngineTools::RandomRange(3, 3), 3);
  std::set<int> seen;
  // With two possible values, 200 fair draws that miss one of them are practically impossible, so
  // set equality shows that both ends are reachable and nothing outside them is.
  for (int i = 0; i < 200; ++i) seen.insert(EngineTools::RandomRange(1, 2));
  EXPECT_EQ(seen, (std::set<int>{1, 2}));
  seen.clear();
  for (int i = 0; i < 200; ++i) seen.insert(EngineTools::RandomRange(2, -1));
  EXPECT_EQ(seen, (std::set<int>{-1, 0, 1, 2})) << "either order";
  // An inclusive upper end made by adding 1 to an exclusive one would overflow at INT_MAX; the
  // draws must still stay at INT_MAX - 1 or above.
  for (int i = 0; i < 50; ++i) EXPECT_GE(EngineTools::RandomRange(INT_MAX - 1, INT_MAX), INT_MAX - 1);
}

TEST_F(EngineToolsTest, NamesAndHierarchyTexts) {
  SceneObject* a = Chain();
  SceneObject* c = a->GetTransform()->Find("B/C")->GetSceneObject();
  // The literal is escaped: the result is A\B\C, root first, with one backslash between names.
  EXPECT_EQ(EngineTools::GetHierarchy(c), "A\\B\\C");
  EXPECT_EQ(EngineTools::GetHierarchy(nullptr), "");
  EXPECT_EQ(EngineTools::GetRoot(c), a);
  EXPECT_EQ(EngineTools::GetRoot(a), a);

  auto* panel = a->AddComponent<UIPanel>();
  EXPECT_EQ(EngineTools::GetTypeName(panel), "Panel");
  EXPECT_EQ(EngineTools::GetTypeName(a->GetTransform()), "Transform") << "the engine's namespace is dropped";
  EXPECT_EQ(EngineTools::GetTypeName<Demo::Counter>(), "Demo.Counter");
  // Null gives a different text in each helper: "Null" for a type name, "<null>" for a function
  // name.
  EXPECT_EQ(EngineTools::GetTypeName(nullptr), "Null");

  EXPECT_EQ(EngineTools::GetFuncName(nullptr, "Run"), "<null>");
  EXPECT_EQ(EngineTools::GetFuncName(panel, "Show"), "UIPanel/Show");
  // An empty function name drops the slash as well, leaving only the type name.
  EXPECT_EQ(EngineTools::GetFuncName(panel, ""), "UIPanel");
}

TEST_F(EngineToolsTest, ChildrenTakeTheParentsLayerAndAFreshLocalPose) {
  SceneObject* parent = SceneObject::Create("P");
  parent->SetLayer(5);
  // The parent stands away from the origin, so a child with a zero local position is recognised by
  // its world position (10, 0, 0).
  parent->GetTransform()->SetPosition(Vector3(10, 0, 0));
  SceneObject* child = EngineTools::AddChild(parent);
  EXPECT_EQ(child->ParentObject(), parent);
  EXPECT_EQ(child->Layer(), 5);
  ExpectNear(child->GetTransform()->Position(), Vector3(10, 0, 0));
  // A null parent still yields an object, placed at the root; a null prefab further down yields
  // null instead.
  EXPECT_EQ(EngineTools::AddChild(nullptr)->ParentObject(), nullptr);

  SceneObject* prefab = SceneObject::Create("Prefab");
  // A scale other than one makes the reset visible: the copy ends at scale 1, not at the prefab's
  // 3.
  prefab->GetTransform()->SetLocalScale(Vector3(3, 3, 3));
  SceneObject* copy = EngineTools::AddChild(parent, prefab);
  EXPECT_EQ(copy->ParentObject(), parent);
  ExpectNear(copy->GetTransform()->LocalScale(), Vector3::One);
  EXPECT_EQ(EngineTools::AddChild(parent, static_cast<const SceneObject*>(nullptr)), nullptr);

  Demo::Counter* counter = EngineTools::AddChild<Demo::Counter>(parent);
  EXPECT_EQ(counter->GetSceneObject()->Name(), "Demo.Counter");
  // The component is already there, so the same pointer comes back and no second one is added.
  EXPECT_EQ(EngineTools::AddMissingComponent<Demo::Counter>(counter->GetSceneObject()), counter);

  // SetParent overwrites the world pose with the local reset and gives the whole subtree the layer.
  SceneObject* a = Chain();
  // The parent is at (10, 0, 0), so reparenting that kept the world position would leave the local
  // position at (-10, 7, 0). Zero proves the reset.
  a->GetTransform()->SetPosition(Vector3(0, 7, 0));
  EngineTools::SetParent(a, parent);
  ExpectNear(a->GetTransform()->LocalPosition(), Vector3::Zero);
  for (const char* path : {"B", "B/C", "B/C/D", "B/C/E"})
    EXPECT_EQ(a->GetTransform()->Find(path)->GetSceneObject()->Layer(), 5) << path;
  // A null on either side leaves everything as it was, so a stays under parent.
  EngineTools::SetParent(nullptr, parent);
  EngineTools::SetParent(a, nullptr);
  EXPECT_EQ(a->ParentObject(), parent);
}

TEST_F(EngineToolsTest, LayersOnSubtrees) {
  SceneObject* a = Chain();
  // Starts below the given transform but goes down through all levels: E, three levels under A,
  // gets layer 3. SetLayer does the same and includes the object itself.
  EngineTools::SetChildLayer(a->GetTransform(), 3);
  EXPECT_EQ(a->Layer(), 0) << "not the transform's own object";
  EXPECT_EQ(a->GetTransform()->Find("B/C/E")->GetSceneObject()->Layer(), 3);
  EngineTools::SetLayer(a, 4);
  EXPECT_EQ(a->Layer(), 4);
  EXPECT_EQ(a->GetTransform()->Find("B/C/D")->GetSceneObject()->Layer(), 4);
}

TEST_F(EngineToolsTest, ActivationWithAndWithoutCompatibility) {
  SceneObject* a = Chain();
  // The result of Find is dereferenced at once, so each path must exist; inactive objects are
  // found too.
  auto find = [&](const char* path) { return a->GetTransform()->Find(path)->GetSceneObject(); };
  // Each object is switched off by its own flag, so ActiveSelf tells exactly which ones a later
  // call switched on.
  for (const char* path : {"B", "B/C", "B/C/D", "B/C/E"}) find(path)->SetActive(false);
  a->SetActive(false);

  EngineTools::SetActiveChildren(a, true);
  EXPECT_TRUE(find("B")->ActiveSelf());
  EXPECT_FALSE(find("B/C")->ActiveSelf()) << "only the direct children";
  // Undoes the previous step, so that the whole chain is off before the walk below.
  find("B")->SetActive(false);

  // A's only child B is off, so it is switched on; the same holds for C, and then for D and E,
  // which are both off.
  EngineTools::SetActive(a, true);  // compatibility is on by default: down to the first active level
  for (const char* path : {"B", "B/C", "B/C/D", "B/C/E"}) EXPECT_TRUE(find(path)->ActiveSelf()) << path;

  find("B/C/D")->SetActive(false);
  find("B/C")->SetActive(false);
  EngineTools::SetActive(find("B/C"), true);
  EXPECT_FALSE(find("B/C/D")->ActiveSelf()) << "E is active, so the walk stops at C";

  EngineTools::SetActive(a, false);
  // GetActive takes the ancestors into account: B's own flag is still on, as the next call shows
  // by switching on A alone.
  EXPECT_FALSE(EngineTools::GetActive(find("B")));
  EngineTools::SetActive(a, true, false);
  EXPECT_TRUE(EngineTools::GetActive(find("B")));
  EngineTools::SetActiveSelf(find("B"), false);
  EXPECT_FALSE(EngineTools::GetActive(find("B/C")));

  auto* counter = a->AddComponent<Demo::Counter>();
  EXPECT_TRUE(EngineTools::GetActive(counter));
  // The object is active here, so the result depends on the component's own enabled flag.
  counter->SetEnabled(false);
  EXPECT_FALSE(EngineTools::IsActive(counter));
  EXPECT_FALSE(EngineTools::GetActive(static_cast<const engine::Component*>(nullptr)));

  // The ancestor comes first and the descendant second. A transform counts as its own child, and
  // the link may span several levels, as from A to D.
  EXPECT_TRUE(EngineTools::IsChild(a->GetTransform(), a->GetTransform()));
  EXPECT_TRUE(EngineTools::IsChild(a->GetTransform(), find("B/C/D")->GetTransform()));
  EXPECT_FALSE(EngineTools::IsChild(find("B/C/D")->GetTransform(), a->GetTransform()));
  EXPECT_FALSE(EngineTools::IsChild(nullptr, a->GetTransform()));
}

TEST_F(EngineToolsTest, DestroyLeavesTheHierarchyAtOnce) {
  SceneObject* a = Chain();
  engine::Transform* b = a->GetTransform()->Find("B");
  // A handle turns false once its object is gone, so it can be tested after the destruction, where
  // the raw pointer would dangle.
  engine::Handle<SceneObject> handle(b->GetSceneObject());
  EngineTools::Destroy(b);  // a transform stands for its object
  EXPECT_EQ(a->GetTransform()->ChildCount(), 0);
  EXPECT_TRUE(handle) << "the object itself goes at the end of the frame";
  engine::Engine::Get().Step(0.02f);
  EXPECT_FALSE(handle);

  auto* counter = a->AddComponent<Demo::Counter>();
  engine::Handle<Demo::Counter> counterHandle(counter);
  // Despite its name, this helper also leaves the component alive until the frame ends: the handle
  // stays true until Step. Destroying a component leaves its object alive.
  EngineTools::DestroyImmediate(counter);
  EXPECT_TRUE(counterHandle);
  engine::Engine::Get().Step(0.02f);
  EXPECT_FALSE(counterHandle);
  EXPECT_TRUE(a->IsAlive());
  EngineTools::Destroy(nullptr);
}

TEST_F(EngineToolsTest, ExecuteCallsTheNamedMethodOfOneKind) {
  SceneObject* a = Chain();
  // Two Counters and one Other on A, and one Counter deep in the tree, separate the three
  // questions: which kind, how many of it, and how far down.
  auto* first = a->AddComponent<Demo::Counter>();
  auto* second = a->AddComponent<Demo::Counter>();
  auto* other = a->AddComponent<Demo::Other>();
  auto* deep = a->GetTransform()->Find("B/C/E")->GetSceneObject()->AddComponent<Demo::Counter>();
  EngineTools::Execute<Demo::Counter>(a, "Refresh");
  EXPECT_EQ(first->calls + second->calls, 2);
  EXPECT_EQ(other->calls, 0);
  EXPECT_EQ(deep->calls, 0);
  // Descends into children as well, so first reaches 2 calls and deep its first. The unknown
  // method name in the next call changes no count and raises no error.
  EngineTools::ExecuteAll<Demo::Counter>(a, "Refresh");
  EngineTools::ExecuteAll<Demo::Counter>(a, "NoSuchMethod");
  EXPECT_EQ(first->calls, 2);
  EXPECT_EQ(deep->calls, 1);
}

TEST_F(EngineToolsTest, RoundingAndPremultipliedAlpha) {
  // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, -2.5 to -2. Rounding away from zero would
  // give 3, 4 and -3.
  ExpectNear(EngineTools::Round(Vector3(2.5f, 3.5f, -2.5f)), Vector3(2, 4, -2));
  // Red, green and blue are multiplied by alpha while alpha itself is kept: 1 * 0.5 = 0.5.
  const engine::Color half = EngineTools::ApplyPMA({1, 1, 1, 0.5f});
  EXPECT_EQ(half, engine::Color(0.5f, 0.5f, 0.5f, 0.5f));
  const engine::Color opaque = EngineTools::ApplyPMA({0.2f, 0.4f, 0.6f, 1});
  EXPECT_EQ(opaque, engine::Color(0.2f, 0.4f, 0.6f, 1));
}

TEST_F(EngineToolsTest, ColourFieldsInTexts) {
  EXPECT_EQ(EngineTools::ParseColor24("FF8000", 0), engine::Color(1, 128.0f / 255, 0, 1));
  EXPECT_EQ(EngineTools::ParseColor("xFF8000", 1), engine::Color(1, 128.0f / 255, 0, 1));
  // A character that is no digit counts as 15.
  EXPECT_EQ(EngineTools::ParseColor24("G00000", 0), engine::Color(240.0f / 255, 0, 0, 1));
  // Offset 1 skips the bracket; the pairs are read as red, green, blue, alpha, so 80 gives 8 * 16
  // = 128 of 255. The closing bracket is ignored.
  EXPECT_EQ(EngineTools::ParseColor32("[00ff0080]", 1), engine::Color(0, 1, 0, 128.0f / 255));
  // ParseAlpha reads the two digits after the offset, not at it: offset 0 points at the bracket
  // and the digits are "80".
  EXPECT_FLOAT_EQ(EngineTools::ParseAlpha("[80]", 0), 128.0f / 255);
  EXPECT_FLOAT_EQ(EngineTools::ParseAlpha("#ff", 0), 1.0f);

  // Texts too short for their digits are errors, whatever the offset.
  struct Short {
    const char* text;
    int offset;
  };
  // "FF8000" is long enough by itself, but from offset 1 only five digits are left, so length and
  // offset must be checked together.
  for (const Short& s : {Short{"FF800", 0}, Short{"FF8000", 1}, Short{"FF8000", -1}, Short{"", 0}})
    EXPECT_THROW(EngineTools::ParseColor24(s.text, s.offset), engine::ArgumentError)
        << s.text << " " << s.offset;
  EXPECT_THROW(EngineTools::ParseColor32("00ff008", 0), engine::ArgumentError);
  EXPECT_THROW(EngineTools::ParseAlpha("#f", 0), engine::ArgumentError);
  // Adding the digit count to this offset in int would overflow, so the bounds check must not
  // depend on that sum.
  EXPECT_THROW(EngineTools::ParseAlpha("#ff", INT_MAX), engine::ArgumentError);
  EXPECT_THROW(EngineTools::ParseAlpha("#ff", -2), engine::ArgumentError);
}

TEST_F(EngineToolsTest, ScreenSizeAndClipboard) {
  engine::Screen::SetSize(1280, 720);
  EXPECT_EQ(EngineTools::screenSize(), engine::Vector2(1280, 720));
  // Writes through one API and reads through the other, in both directions, so matching errors in
  // the two helpers cannot cancel out.
  EngineTools::SetClipboard("copied");
  EXPECT_EQ(engine::Clipboard::GetText(), "copied");
  engine::Clipboard::SetText("pasted");
  EXPECT_EQ(EngineTools::GetClipboard(), "pasted");
}

class CameraViewTest : public EngineToolsTest {
 protected:
  // The camera comes back in perspective mode, looking along +z unless turned; tests that need an
  // orthographic view set it themselves.
  engine::Camera* MakeCamera(Vector3 position, Vector3 euler = Vector3::Zero) {
    SceneObject* o = SceneObject::Create("cam");
    o->GetTransform()->SetPosition(position);
    o->GetTransform()->SetEulerAngles(euler);
    return o->AddComponent<engine::Camera>();
  }
};

TEST_F(CameraViewTest, OrthographicSidesShiftHalfAPixelOnOddScreens) {
  struct Case {
    int w, h;
    // The expected shift of the sides in world units: -1/w on x for an odd width, +1/h on y for an
    // odd height, 0 for an even size.
    float dx, dy;
  } cases[] = {{800, 600, 0, 0},
               {801, 600, -1.0f / 801, 0},
               {800, 601, 0, 1.0f / 601},
               {801, 601, -1.0f / 801, 1.0f / 601}};
  for (const Case& c : cases) {
    engine::Screen::SetSize(c.w, c.h);
    engine::Camera* cam = MakeCamera(Vector3(2, 3, -10));
    cam->orthographic = true;
    cam->orthographicSize = 5;
    cam->rect = engine::Rect(0, 0, 0.5f, 1);
    // The viewport covers half the width, so the aspect is halved: 800 / 600 * 0.5 is about 0.667.
    // The cast prevents integer division, which would give 1.
    const float a = (static_cast<float>(c.w) / c.h) * 0.5f;
    const float depth = 500.15f;  // halfway from 0.3 to 1000
    // Without a depth argument the sides lie midway between the clip planes. The order is left,
    // top, right, bottom; they must be checked before GetWorldCorners refills the array.
    const EngineTools::Points& sides = EngineTools::GetSides(cam);
    const Vector3 origin(2 + c.dx, 3 + c.dy, -10 + depth);
    ExpectNear(sides[0], origin + Vector3(-5 * a, 0, 0), 2e-3f);
    ExpectNear(sides[1], origin + Vector3(0, 5, 0), 2e-3f);
    ExpectNear(sides[2], origin + Vector3(5 * a, 0, 0), 2e-3f);
    ExpectNear(sides[3], origin + Vector3(0, -5, 0), 2e-3f);
    // Corners never shift.
    const EngineTools::Points& corners = EngineTools::GetWorldCorners(cam, 1.0f);
    // Index 0 is the bottom left corner and 2 the top right. Vertically that is 3 - 5 = -2 and 3 +
    // 5 = 8, at z = -10 + 1.
    ExpectNear(corners[0], Vector3(2 - 5 * a, -2, -9));
    ExpectNear(corners[2], Vector3(2 + 5 * a, 8, -9));
    engine::Destroy(cam->GetSceneObject());
  }

  // Turned a quarter about y, the offsets turn with the camera; the shift stays on world x.
  engine::Screen::SetSize(801, 600);
  // After this turn the camera looks along +x and its left is +z, so depth 2 appears on x and the
  // left side at z = 5 * a.
  engine::Camera* cam = MakeCamera(Vector3::Zero, Vector3(0, 90, 0));
  cam->orthographic = true;
  const EngineTools::Points& sides = EngineTools::GetSides(cam, 2.0f);
  const float a = 801.0f / 600;
  ExpectNear(sides[0], Vector3(2 - 1.0f / 801, 0, 5 * a));
  ExpectNear(sides[2], Vector3(2 - 1.0f / 801, 0, -5 * a));
}

TEST_F(CameraViewTest, PerspectiveSidesAndCornersAtADepth) {
  engine::Screen::SetSize(800, 600);
  engine::Camera* cam = MakeCamera(Vector3::Zero);
  // Half the view height at depth 10 is 10 * tan(30 degrees), about 5.77; times the aspect 4/3 the
  // half width is about 7.70.
  const float half = 10 * std::tan(30.0f * 3.14159265f / 180);  // fov 60
  const float aspect = 800.0f / 600;
  const EngineTools::Points& sides = EngineTools::GetSides(cam, 10.0f);
  ExpectNear(sides[0], Vector3(-half * aspect, 0, 10), 1e-3f);
  ExpectNear(sides[1], Vector3(0, half, 10), 1e-3f);
  ExpectNear(sides[2], Vector3(half * aspect, 0, 10), 1e-3f);
  ExpectNear(sides[3], Vector3(0, -half, 10), 1e-3f);

  // The same array every time, refilled by each call; with a transform, in its local space.
  SceneObject* frame = SceneObject::Create("frame");
  frame->GetTransform()->SetPosition(Vector3(1, 0, 0));
  const EngineTools::Points& local = EngineTools::GetWorldCorners(cam, 10.0f, frame->GetTransform());
  // Equal addresses show that sides now holds the corners. A caller who needs both results must
  // copy the first one.
  EXPECT_EQ(&local, &sides);
  ExpectNear(local[0], Vector3(-half * aspect - 1, -half, 10), 1e-3f);
  ExpectNear(local[2], Vector3(half * aspect - 1, half, 10), 1e-3f);

  EXPECT_THROW(EngineTools::GetSides(nullptr), engine::ArgumentError);
}

}  // namespace
