/*
 * Feeds touches and mouse input into a small canvas scene and compares the events its objects
 * record. Input is only stored when fed; the next step casts a ray at the pointer, finds the
 * handlers and calls them, so a test feeds, steps and then reads. Most tests empty the shared
 * trace as they read it, which leaves only the newest events for the following comparison.
 * Positions are offsets from the middle of the canvas.
 */
#include "engine/ui/event_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/selectable.h"
#include "support/ui_scene.h"

namespace engine {
namespace {

using test::Trace;
using test::UiScene;
using Events = std::vector<std::string>;

// Takes presses and clicks but no drag.
class Pressable : public Component,
                  public IPointerDownHandler,
                  public IPointerUpHandler,
                  public IPointerClickHandler {
  ZR5_TYPE(Pressable, Component, "Test.Pressable")
 public:
  void OnPointerDown(PointerEventData&) override { Trace().push_back(Name() + ":down"); }
  void OnPointerUp(PointerEventData&) override { Trace().push_back(Name() + ":up"); }
  void OnPointerClick(PointerEventData&) override { Trace().push_back(Name() + ":click"); }
};

// Takes drags only.
class Draggable : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
  ZR5_TYPE(Draggable, Component, "Test.Draggable")
 public:
  void OnBeginDrag(PointerEventData&) override { Trace().push_back(Name() + ":begindrag"); }
  void OnDrag(PointerEventData&) override { Trace().push_back(Name() + ":drag"); }
  void OnEndDrag(PointerEventData&) override { Trace().push_back(Name() + ":enddrag"); }
};

class EventSystemTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
  // Returns the trace and empties it, so a second call without a step in between gives nothing.
  static Events TakeTrace() {
    Events t = Trace();
    Trace().clear();
    return t;
  }
};

TEST_F(EventSystemTest, ATapEntersPressesReleasesClicksAndExits) {
  UiScene ui;
  ui.AddRecorded("cell", {0, 0}, {100, 100});
  Input::BeginTouch(0, ui.ScreenAt({10, -20}));
  UiScene::Step();
  EXPECT_EQ(TakeTrace(), (Events{"cell:enter", "cell:down"}));
  EXPECT_TRUE(ui.events->IsPointerOverGameObject(0));
  Input::EndTouch(0);
  UiScene::Step();
  // The release comes before the click, and lifting the finger also makes the pointer leave the
  // cell. The number after "click" is the count of the current run.
  EXPECT_EQ(TakeTrace(), (Events{"cell:up", "cell:click1", "cell:exit"}));
  EXPECT_FALSE(ui.events->IsPointerOverGameObject(0)) << "a lifted finger is over nothing";

  // The cell is 100 wide, so it ends 50 from the middle.
  UiScene::Tap(ui.ScreenAt({60, 0}));  // just outside
  EXPECT_EQ(TakeTrace(), Events{});
}

TEST_F(EventSystemTest, TapsOnTheSameObjectWithinThreeTenthsOfASecondCountUp) {
  UiScene ui;
  ui.AddRecorded("cell", {0, 0}, {100, 100});
  ui.AddRecorded("other", {200, 0}, {100, 100});
  // Takes the whole trace and keeps only the clicks, so the other events are gone for later
  // checks.
  auto clicks = [] {
    Events c;
    for (const std::string& e : TakeTrace())
      if (e.find(":click") != std::string::npos) c.push_back(e);
    return c;
  };
  UiScene::Tap(ui.ScreenAt());
  UiScene::Tap(ui.ScreenAt());
  UiScene::Tap(ui.ScreenAt());
  EXPECT_EQ(clicks(), (Events{"cell:click1", "cell:click2", "cell:click3"}));
  UiScene::Step(0.3f);
  UiScene::Tap(ui.ScreenAt());
  EXPECT_EQ(clicks(), (Events{"cell:click1"})) << "a pause of 0.3 s starts a new run";
  UiScene::Tap(ui.ScreenAt({200, 0}));
  UiScene::Tap(ui.ScreenAt());
  EXPECT_EQ(clicks(), (Events{"other:click1", "cell:click1"})) << "another object in between starts anew";
  // Unscaled time: a slowed game does not stretch the interval.
  Time::SetTimeScale(0.1f);
  UiScene::Tap(ui.ScreenAt());
  UiScene::Tap(ui.ScreenAt());
  // Continues the run that began with the last "cell:click1", hence 2 and 3.
  EXPECT_EQ(clicks(), (Events{"cell:click2", "cell:click3"}));
}

TEST_F(EventSystemTest, RayCastsSortBySortingOrderThenDepthThenCasterOrder) {
  UiScene ui;  // sorting order 0
  ui.Add("low-first", {0, 0}, {100, 100});
  RectTransform* lowSecond = ui.Add("low-second", {0, 0}, {100, 100});
  ui.Add("low-child", {0, 0}, {50, 50}, lowSecond);
  // Spans 250 to 350 in x, so the ray at (10, 10) misses it although its canvas is cast.
  ui.Add("low-off", {300, 0}, {100, 100});

  SceneObject* high = SceneObject::Create("High");
  high->AddComponent<RectTransform>();
  high->AddComponent<Canvas>()->sortingOrder = 5;
  high->AddComponent<GraphicRaycaster>();
  ui.Add("high-first", {0, 0}, {100, 100}, high->GetTransform());
  ui.Add("high-second", {0, 0}, {100, 100}, high->GetTransform());
  // Not hit: no ray-cast target, a group that lets rays through, an inactive object.
  ui.Add("no-target", {0, 0}, {100, 100}, high->GetTransform())
      ->GetSceneObject()
      ->GetComponent<Image>()
      ->raycastTarget = false;
  ui.Add("passing", {0, 0}, {100, 100}, high->GetTransform())
      ->GetSceneObject()
      ->AddComponent<CanvasGroup>()
      ->blocksRaycasts = false;
  ui.Add("hidden", {0, 0}, {100, 100}, high->GetTransform())->GetSceneObject()->SetActive(false);
  // A nested canvas draws in its root's order unless it overrides it.
  SceneObject* nested = SceneObject::Create("Nested", ui.canvasRect);
  nested->AddComponent<RectTransform>();
  nested->AddComponent<Canvas>();
  nested->AddComponent<GraphicRaycaster>();
  ui.Add("nested", {0, 0}, {100, 100}, nested->GetTransform());

  PointerEventData data;
  // Inside the small child as well, which reaches 25 from the middle.
  data.position = ui.ScreenAt({10, 10});
  std::vector<RaycastResult> results;
  ui.events->RaycastAll(data, results);
  Events names;
  for (const RaycastResult& r : results) names.push_back(r.gameObject->Name());
  // Same sorting order and depth: the order the casters were enabled (the root canvas's first).
  EXPECT_EQ(names, (Events{"high-second", "high-first", "low-child", "low-second", "low-first", "nested"}));
  // Within one canvas what is drawn later comes first: the child, then its parent, then the
  // parent's earlier sibling.
  EXPECT_EQ(results[0].sortingOrder, 5);
  EXPECT_EQ(results.back().sortingOrder, 0);

  // With the override its own order of 9 counts and beats the 5; before, it had its root's 0 and
  // came last.
  nested->GetComponent<Canvas>()->overrideSorting = true;
  nested->GetComponent<Canvas>()->sortingOrder = 9;
  ui.events->RaycastAll(data, results);
  EXPECT_EQ(results.front().gameObject->Name(), "nested");
}

TEST_F(EventSystemTest, PressesAndClicksGoToTheNearestObjectThatTakesThem) {
  UiScene ui;
  RectTransform* item = ui.Add("item", {0, 0}, {200, 200});
  item->GetSceneObject()->AddComponent<Pressable>();
  // Lies on top and takes the ray, so the press has to climb to the parent to find a handler.
  ui.Add("icon", {0, 0}, {50, 50}, item);  // no handler of its own
  UiScene::Tap(ui.ScreenAt());
  EXPECT_EQ(TakeTrace(), (Events{"item:down", "item:up", "item:click"}));
  // A release away from the pressed object clicks nothing.
  Input::BeginTouch(0, ui.ScreenAt());
  UiScene::Step();
  Input::MoveTouch(0, ui.ScreenAt({0, 5}));
  UiScene::Step();
  // Well outside the item, which reaches 100 from the middle. The release still goes to the object
  // that was pressed, but without a click.
  Input::MoveTouch(0, ui.ScreenAt({400, 0}));
  UiScene::Step();
  Input::EndTouch(0);
  UiScene::Step();
  EXPECT_EQ(TakeTrace(), (Events{"item:down", "item:up"}));
}

TEST_F(EventSystemTest, ADragStartsPastTheThresholdAndEndsWithDropAndEndDrag) {
  UiScene ui;
  ui.AddRecorded("handle", {0, 0}, {100, 100});
  ui.AddRecorded("slot", {300, 0}, {100, 100});
  Input::BeginTouch(0, ui.ScreenAt());
  UiScene::Step();
  Input::MoveTouch(0, ui.ScreenAt({9, 0}));
  UiScene::Step();
  EXPECT_EQ(TakeTrace(), (Events{"handle:enter", "handle:down"})) << "9 pixels are below the threshold";
  // Past the threshold, so the drag begins and reports its first movement within the same step.
  Input::MoveTouch(0, ui.ScreenAt({30, 0}));
  UiScene::Step();
  EXPECT_EQ(TakeTrace(), (Events{"handle:begindrag", "handle:drag"}));
  Input::MoveTouch(0, ui.ScreenAt({300, 0}));
  UiScene::Step();
  // The pointer's exit and enter are sent before the drag event of that step.
  EXPECT_EQ(TakeTrace(), (Events{"handle:exit", "slot:enter", "handle:drag"}));
  Input::EndTouch(0);
  UiScene::Step();
  // The drop goes to the object under the pointer, the other two to the one dragged. The drop
  // comes before the end of the drag, so a slot can act while the drag is still on.
  EXPECT_EQ(TakeTrace(), (Events{"handle:up", "slot:drop", "handle:enddrag", "slot:exit"}));
}

TEST_F(EventSystemTest, ADragOfAParentReleasesThePressedChildWithoutAClick) {
  UiScene ui;
  RectTransform* list = ui.Add("list", {0, 0}, {400, 400});
  list->GetSceneObject()->AddComponent<Draggable>();
  ui.Add("row", {0, 0}, {400, 50}, list)->GetSceneObject()->AddComponent<Pressable>();
  Input::BeginTouch(0, ui.ScreenAt());
  UiScene::Step();
  // The row is 50 high and so ends 25 from the middle; the pointer is now off the row but still on
  // the list. The row takes no drags, so its parent gets this one.
  Input::MoveTouch(0, ui.ScreenAt({0, 40}));
  UiScene::Step();
  // The row is released between the list's begin and first drag event, because a press that turned
  // into the drag of another object must not become a click.
  EXPECT_EQ(TakeTrace(), (Events{"row:down", "list:begindrag", "row:up", "list:drag"}));
  Input::MoveTouch(0, ui.ScreenAt({0, 0}));
  UiScene::Step();
  Input::EndTouch(0);
  UiScene::Step();
  EXPECT_EQ(TakeTrace(), (Events{"list:drag", "list:enddrag"})) << "back over the row: still no click";
}

TEST_F(EventSystemTest, PressingASelectableSelectsItAndPressingElsewhereDeselects) {
  UiScene ui;
  RectTransform* field = ui.Add("field", {0, 0}, {100, 100});
  auto* selectable = field->GetSceneObject()->AddComponent<Selectable>();
  ui.Add("plain", {300, 0}, {100, 100});
  UiScene::Tap(ui.ScreenAt());
  EXPECT_EQ(ui.events->currentSelectedGameObject(), field->GetSceneObject());
  EXPECT_TRUE(selectable->HasSelection());
  // The plain object cannot be selected, yet pressing it clears the selection.
  UiScene::Tap(ui.ScreenAt({300, 0}));
  EXPECT_EQ(ui.events->currentSelectedGameObject(), nullptr);
  EXPECT_FALSE(selectable->HasSelection());
  // A control that is not interactable (here through its group) is not selected.
  field->GetSceneObject()->AddComponent<CanvasGroup>()->interactable = false;
  UiScene::Tap(ui.ScreenAt());
  EXPECT_EQ(ui.events->currentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, ACameraCanvasIsHitThroughItsCamera) {
  UiScene ui(1000, 500);
  auto* camera = SceneObject::Create("UICamera")->AddComponent<Camera>();
  camera->orthographic = true;
  camera->orthographicSize = 2.5f;  // 5 world units over 500 pixels
  // Away from the origin, so a hit test that ignored the camera's position would miss.
  camera->GetTransform()->SetPosition(Vector3(40, 0, -10));
  ui.canvas->renderMode = RenderMode::ScreenSpaceCamera;
  ui.canvas->worldCamera = camera;
  ui.AddRecorded("left", {-200, 0}, {100, 100});
  ui.AddRecorded("centre", {0, 0}, {100, 100});
  // 500 pixels over 5 world units make a pixel 0.01 units. The point lies 30 above the middle of
  // the left object, within its half height of 50.
  UiScene::Tap(ui.ScreenAt({-200, 30}));
  UiScene::Tap(ui.ScreenAt({20, 0}));
  Events clicks;
  for (const std::string& e : Trace())
    if (e.find("click") != std::string::npos) clicks.push_back(e);
  EXPECT_EQ(clicks, (Events{"left:click1", "centre:click1"}));
  // The canvas stands planeDistance in front of the camera, one canvas unit a hundredth of a world unit.
  EXPECT_EQ(ui.canvasRect->Position(), Vector3(40, 0, 90));
  EXPECT_EQ(ui.canvasRect->LossyScale(), Vector3(0.01f, 0.01f, 0.01f));
}

TEST_F(EventSystemTest, TheMouseHoversAndClicksOnceItHasBeenFed) {
  UiScene ui;
  ui.AddRecorded("cell", {0, 0}, {100, 100});
  UiScene::Step();
  EXPECT_EQ(TakeTrace(), Events{}) << "no mouse before one is fed";
  Input::SetMousePosition(ui.ScreenAt());
  UiScene::Step();
  EXPECT_EQ(TakeTrace(), (Events{"cell:enter"}));
  Input::PressMouseButton(0);
  // Press and release are both fed before a step, and neither may be lost. The trace is read after
  // two steps, so the test does not fix which of them sends what.
  Input::ReleaseMouseButton(0);
  UiScene::Step();
  UiScene::Step();
  EXPECT_EQ(TakeTrace(), (Events{"cell:down", "cell:up", "cell:click1"})) << "the mouse stays over the cell";
  // The mouse, unlike a finger, stays after its release, so the exit comes only when it moves
  // away.
  Input::SetMousePosition(ui.ScreenAt({400, 0}));
  UiScene::Step();
  EXPECT_EQ(TakeTrace(), (Events{"cell:exit"}));
}

TEST_F(EventSystemTest, OnlyTheFirstEnabledEventSystemWorksAndAHandlerMayDestroyItsObject) {
  UiScene ui;
  auto* second = SceneObject::Create("EventSystem2")->AddComponent<EventSystem>();
  EXPECT_EQ(EventSystem::current(), ui.events);
  RectTransform* cell = ui.Add("cell", {0, 0}, {100, 100});
  // Destroys its own object in the middle of the press. The tap's release follows, so the event
  // system has to cope with a pressed object that is already gone.
  class Vanishing : public Component, public IPointerDownHandler {
   public:
    void OnPointerDown(PointerEventData&) override { DestroyImmediate(GetSceneObject()); }
  };
  cell->GetSceneObject()->AddComponent(std::make_unique<Vanishing>());
  UiScene::Tap(ui.ScreenAt());
  EXPECT_FALSE(SceneObject::Find("cell"));
  // Disabling the current system hands the role to the next enabled one.
  ui.events->SetEnabled(false);
  EXPECT_EQ(EventSystem::current(), second);
}

}  // namespace
}  // namespace engine
