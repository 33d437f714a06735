/*
 * Simulated touches and direct calls drive the click, drag, long-press, scale and select widgets,
 * and the tests compare the exact order in which handlers run. In the scene tests a touch is
 * queued on Input and a UiScene step lets the widgets react to it. The handlers write to one
 * shared trace, which is cleared before each test and emptied whenever it is read. Layer names and
 * the engine are global too, so they are reset after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "support/ui_scene.h"
#include "support/vector_expect.h"
#include "ui/widgets/click_event_listener.h"
#include "ui/widgets/event_trigger_listener.h"
#include "ui/widgets/i_component_on_select.h"
#include "ui/widgets/long_button.h"
#include "ui/widgets/ubutton.h"

namespace {

using engine::Engine;
using engine::Input;
using engine::PointerEventData;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using engine::test::UiScene;
using Events = std::vector<std::string>;

Events trace;

// Handlers that note "<object>:<what>" with the click count for clicks.
ClickEventListener::Handler Note(const std::string& what) {
  // The label is captured by value because the handler outlives this call. The event is read only
  // for "click" and "double", giving entries such as "cell:double2"; other labels are noted
  // without a count.
  return [what](SceneObject* go, PointerEventData* e) {
    trace.push_back(go->Name() + ":" + what +
                    (what == "click" || what == "double" ? std::to_string(e->clickCount) : ""));
  };
}

class ListenersTest : public ::testing::Test {
 protected:
  void SetUp() override { trace.clear(); }
  void TearDown() override {
    engine::Layers::Reset();
    Engine::Reset();
  }
  // Reading also empties the trace, so each check sees only the calls made since the one before.
  static Events Take() {
    Events t = trace;
    trace.clear();
    return t;
  }
  // Both handlers are set so that the trace tells a single click from a double one.
  static ClickEventListener* Listened(UiScene& ui, const std::string& name, Vector2 at,
                                      Vector2 size = {100, 100}) {
    ClickEventListener* l = ClickEventListener::Get(ui.Add(name, at, size)->GetSceneObject());
    l->SetClickEventHandler(Note("click"));
    l->SetDoubleClickEventHandler(Note("double"));
    return l;
  }
};

TEST_F(ListenersTest, ClickHandlersAccumulateInOrderAndClearEventDropsThemAll) {
  UiScene ui;
  SceneObject* cell = ui.Add("cell", {0, 0}, {100, 100})->GetSceneObject();
  ClickEventListener* listener = ClickEventListener::Get(cell);
  // Get returns the listener already on the object, so separate callers add handlers to the same
  // one.
  EXPECT_EQ(ClickEventListener::Get(cell), listener) << "one listener per object";
  listener->SetClickEventHandler(Note("first"));
  listener->SetClickEventHandler(Note("second"));
  listener->SetPointerDownHandler(Note("down"));
  listener->SetPointerUpHandler(Note("up"));
  listener->SetPointerEnterHandler(Note("enter"));
  listener->SetPointerExitHandler(Note("exit"));
  Input::BeginTouch(0, ui.ScreenAt());
  UiScene::Step();
  EXPECT_TRUE(listener->IsPressd());
  Input::EndTouch(0);
  UiScene::Step();
  EXPECT_FALSE(listener->IsPressd());
  // The release is reported before the clicks, the click handlers run in the order they were
  // added, and the exit comes last, once the touch has gone.
  EXPECT_EQ(Take(), (Events{"cell:enter", "cell:down", "cell:up", "cell:first", "cell:second", "cell:exit"}));
  // This drops the down, up, enter and exit handlers as well, so the next tap leaves no entry at
  // all.
  listener->ClearEvent();
  UiScene::Step(0.5f);
  UiScene::Tap(ui.ScreenAt());
  EXPECT_EQ(Take(), Events{});
}

TEST_F(ListenersTest, ADoubleTapCallsTheClickThenTheDoubleClickHandlers) {
  UiScene ui;
  Listened(ui, "cell", {0, 0});
  UiScene::Tap(ui.ScreenAt());
  // With no pause in between, the taps count up as 1, 2, 3. The second calls the double-click
  // handler in place of the click handler.
  UiScene::Tap(ui.ScreenAt());
  EXPECT_EQ(Take(), (Events{"cell:click1", "cell:double2"}));
  UiScene::Tap(ui.ScreenAt());
  EXPECT_EQ(Take(), (Events{"cell:click3"})) << "only a count of exactly 2 is a double click";
}

TEST_F(ListenersTest, ATipOverAnItemCellPassesTheTapToTheCellAndSkipsItsOwnClick) {
  UiScene ui;
  // The number must match the tip's SetLayer(8) below; the name is what marks the layer as one
  // that lets taps through.
  engine::Layers::SetName(8, "TipsPenetrate");
  ClickEventListener* cell = Listened(ui, "cell", {0, 0});
  cell->GetSceneObject()->SetTag("ItemCell");
  Listened(ui, "plain", {300, 0});
  // The tip is added last and is 800 wide, so it lies over both "cell" and "plain".
  ClickEventListener* tip = Listened(ui, "tip", {0, 0}, {800, 100});
  tip->GetSceneObject()->SetLayer(8);

  UiScene::Tap(ui.ScreenAt());
  EXPECT_EQ(Take(), (Events{"cell:click1"})) << "the cell beneath is clicked; the tip is not";

  // The pause of 0.5 s makes the click count start again; without it this tap could report click2.
  UiScene::Step(0.5f);
  UiScene::Tap(ui.ScreenAt({300, 0}));
  EXPECT_EQ(Take(), (Events{"tip:click1"})) << "an untagged object beneath changes nothing";

  // An inactive cell cannot be hit, so its tag no longer matters.
  cell->GetSceneObject()->SetActive(false);
  UiScene::Step(0.5f);
  UiScene::Tap(ui.ScreenAt());
  EXPECT_EQ(Take(), (Events{"tip:click1"})) << "with nothing beneath the tip clicks normally";

  // Outside the layer nothing is passed through.
  cell->GetSceneObject()->SetActive(true);
  // The tagged cell is active again, which leaves the tip's layer as the only difference from the
  // first tap.
  tip->GetSceneObject()->SetLayer(engine::Layers::NameToLayer("UI"));
  UiScene::Step(0.5f);
  UiScene::Tap(ui.ScreenAt());
  EXPECT_EQ(Take(), (Events{"tip:click1"}));
}

TEST_F(ListenersTest, TheForwarderHandsDragAndDropToOneReplaceableHandlerEach) {
  UiScene ui;
  EventTriggerListener* from =
      EventTriggerListener::Get(ui.Add("from", {0, 0}, {100, 100})->GetSceneObject());
  EventTriggerListener* onto =
      EventTriggerListener::Get(ui.Add("onto", {300, 0}, {100, 100})->GetSceneObject());
  from->onDrag = Note("old-drag");
  // These hooks are plain fields, so assigning replaces the earlier handler; "old-drag" must not
  // show up in the trace.
  from->onDrag = Note("drag");
  from->onEndDrag = Note("enddrag");
  from->onDown = Note("down");
  from->onClick = Note("click");
  onto->onDrop = Note("drop");
  Input::BeginTouch(0, ui.ScreenAt());
  UiScene::Step();
  Input::MoveTouch(0, ui.ScreenAt({150, 0}));
  UiScene::Step();
  Input::MoveTouch(0, ui.ScreenAt({300, 0}));
  UiScene::Step();
  Input::EndTouch(0);
  UiScene::Step();
  // Each of the two moves gives one drag. The object under the release gets its drop before the
  // dragged one gets its end, and no click follows a drag.
  EXPECT_EQ(Take(), (Events{"from:down", "from:drag", "from:drag", "onto:drop", "from:enddrag"}));
  UiScene::Step(0.5f);
  UiScene::Tap(ui.ScreenAt());
  EXPECT_EQ(Take(), (Events{"from:down", "from:click1"}));
}

class LongButtonTest : public ListenersTest {
 protected:
  LongButton* Make(UiScene& ui) {
    LongButton* b = ui.Add("hold", {0, 0}, {100, 100})->GetSceneObject()->AddComponent<LongButton>();
    b->OnPointerDownEvent = [](SceneObject*) { trace.push_back("down"); };
    b->OnPointerUpEvent = [](SceneObject*) { trace.push_back("up"); };
    b->OnClickEvent = [](SceneObject*) { trace.push_back("fire"); };
    return b;
  }
  // Adding 0.5 rounds to the nearest whole step: 0.9 / 0.05 gives 18 steps even if the float
  // quotient falls slightly short.
  static void Hold(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.05f + 0.5f); ++i) UiScene::Step(0.05f);
  }
};

TEST_F(LongButtonTest, HeldOneSecondItFiresOnceBeforeTheRelease) {
  UiScene ui;
  Make(ui);
  Input::BeginTouch(0, ui.ScreenAt());
  // This step delivers the press, so the Hold that follows measures time after it.
  UiScene::Step(0.05f);
  Hold(0.9f);
  Input::EndTouch(0);
  UiScene::Step(0.05f);
  EXPECT_EQ(Take(), (Events{"down", "up"})) << "0.9 s is not enough";

  Input::BeginTouch(0, ui.ScreenAt());
  UiScene::Step(0.05f);
  Hold(1.0f);
  EXPECT_EQ(Take(), (Events{"down", "fire"}));
  Hold(2.0f);
  Input::EndTouch(0);
  UiScene::Step(0.05f);
  EXPECT_EQ(Take(), (Events{"up"})) << "a hold fires once";
}

TEST_F(LongButtonTest, ADragHoldsTheActionBackAndItsEndLetsItFire) {
  UiScene ui;
  LongButton* b = Make(ui);
  Input::BeginTouch(0, ui.ScreenAt());
  UiScene::Step(0.05f);
  Input::MoveTouch(0, ui.ScreenAt({0, 30}));
  UiScene::Step(0.05f);
  EXPECT_TRUE(b->isDrag);
  // This is longer than the 1 s hold, so only the drag keeps the action back.
  Hold(1.5f);
  EXPECT_EQ(Take(), (Events{"down"}));
  // The end of a drag while the button is still held (as a script-driven drag ends) lets it fire.
  PointerEventData e;
  b->OnEndDrag(e);
  // A single step is enough because the time spent dragging has counted towards the hold.
  UiScene::Step(0.05f);
  EXPECT_EQ(Take(), (Events{"fire"}));
  Input::EndTouch(0);
  UiScene::Step(0.05f);
  EXPECT_EQ(Take(), (Events{"up"}));
}

TEST_F(ListenersTest, AScaleButtonShrinksWhilePressedAndComesBackOnRelease) {
  UiScene ui;
  SceneObject* o = ui.Add("button", {0, 0}, {100, 100})->GetSceneObject();
  // A scale other than 1 shows that the release restores the button's own scale and not a fixed
  // one.
  o->GetTransform()->SetLocalScale(Vector3(2, 2, 2));
  auto* b = o->AddComponent<UButtonScale>();
  ClickEventListener::Get(o)->SetPointerDownHandler(Note("down"));
  UiScene::Step();
  EXPECT_EQ(b->OriginScale, Vector3(2, 2, 2));
  EXPECT_TRUE(b->m_Transform);
  Input::BeginTouch(0, ui.ScreenAt());
  // Twenty steps make 1 s, enough for the scale to settle. The pressed size is absolute: 0.8, 0.8,
  // 1 and not a fraction of 2.
  for (int i = 0; i < 20; ++i) UiScene::Step(0.05f);
  zr5::test::ExpectVectorNear(o->GetTransform()->LocalScale(), Vector3(0.8f, 0.8f, 1.0f), 1e-4f);
  Input::EndTouch(0);
  for (int i = 0; i < 20; ++i) UiScene::Step(0.05f);
  zr5::test::ExpectVectorNear(o->GetTransform()->LocalScale(), Vector3(2, 2, 2), 1e-4f);
  EXPECT_EQ(Take(), (Events{"button:down"})) << "the button's hooks sit beside other handlers";
}

TEST(ComponentOnSelectTest, InvokeCallsTheListenersInOrderAndNothingWithoutThem) {
  Sarnet::UI::IComponentOnSelect select;
  // Invoking with no listeners must do nothing.
  select.Invoke();
  std::vector<int> calls;
  select.AddListener([&] { calls.push_back(1); });
  select.AddListener([&] { calls.push_back(2); });
  select.Invoke();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  select.RemoveAllListeners();
  select.Invoke();
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
