/*
 * Drives the panel manager the way the game's scripts do, through Lua calls, and checks the exact
 * order of the calls that come back along with the manager's own lists, counters and canvases.
 * Opens are queued and served one per frame, so most tests open, step, drain the log and only then
 * perform the action under test. The expected strings end in the window kind's number: 1 for full,
 * 2 for other, 3 for uplayer.
 */
#include "ui/panels/panel_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/ui/event_data.h"
#include "ui/panels/panel_fixture.h"
#include "ui/widgets/click_event_listener.h"

namespace Brimwick {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;

// Writes thirteen templates and gives each a recording Lua table, so that a test can open any of
// them by name.
class PanelManagerTest : public zr5::test::PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    // The second value is the tag: the two "MainUI" panels end up in mainUiList instead of the
    // ordinary cache the other tests count. Only SlidePanel carries tweens, so the other panels
    // close without waiting for an animation.
    Panels({{"BagPanel"},
            {"ShopPanel"},
            {"MailPanel"},
            {"RolePanel"},
            {"TaskPanel"},
            {"RankPanel"},
            {"SlidePanel", "Untagged", true},
            {"MainPanel", "MainUI"},
            {"TokenBar", "MainUI"},
            {"FightUiPanel"},
            {"StoryPanel"},
            {"ItemSub"},
            {"LoginPanel"}},
           withMask_);
    // Keep these names in step with the templates above; a panel without its table would leave no
    // Awake, OnInit or OnClose in the log.
    for (const char* n :
         {"BagPanel", "ShopPanel", "MailPanel", "RolePanel", "TaskPanel", "RankPanel", "SlidePanel",
          "MainPanel", "TokenBar", "FightUiPanel", "StoryPanel", "ItemSub", "LoginPanel"})
      Do(std::string("panel('") + n + "')");
    // Touches the manager once and drops whatever was noted up to here, so each test begins with
    // an empty log.
    Manager();
    Log();
  }
  // Only for panels known to be in the cache, as the record is used unchecked; main interface
  // panels are read through mainUiList.
  int Order(const std::string& name) { return Manager().FindPanelData(name)->canvas->sortingOrder; }
  int Layer(const std::string& name) { return Manager().FindPanelData(name)->PanelObject()->Layer(); }

  bool withMask_ = true;
};

class PanelManagerWithoutMaskTest : public PanelManagerTest {
 protected:
  // The constructor is early enough, because the test framework builds the fixture before it calls
  // SetUp, where the flag is read.
  PanelManagerWithoutMaskTest() { withMask_ = false; }
};

// Follows one panel through first load, hiding close, reopen from the cache, removing close and
// fresh load. Awake and OnInit with true mark a load; OnInit with false and no Awake marks a
// reuse.
TEST_F(PanelManagerTest, AFirstOpenAndAReopenTellTheScriptsInOrder) {
  Do("PM():CreatePanel('Prefab/Gui/BagPanel', 7, WindowsType.other, func)");
  Do("PM():CreatePanel('Prefab/Gui/ShopPanel', 0, WindowsType.other)");
  EXPECT_EQ(Log(), "") << "a request waits for the open step";
  Step();
  EXPECT_EQ(Log(), "Awake:BagPanel func:BagPanel OnInit:BagPanel:true Open:BagPanel:2");
  Step();
  EXPECT_EQ(Log(), "Start:BagPanel Awake:ShopPanel OnInit:ShopPanel:true Open:ShopPanel:2")
      << "the second request on the next frame, the first panel's Start before its first frame";
  Step();
  EXPECT_EQ(Log(), "Start:ShopPanel");
  auto bag = Manager().FindPanelData("BagPanel");
  ASSERT_TRUE(bag);
  EXPECT_EQ(bag->Weight, 7);
  EXPECT_EQ(bag->PanelObject()->GetTransform()->Parent()->GetSceneObject()->Name(), "UIRoot");
  EXPECT_EQ(bag->canvas->worldCamera.Get(), Manager().uiCamera());
  EXPECT_EQ(bag->canvas->planeDistance, 10.0f);

  // Without the second argument the panel is only hidden: its canvas is switched off and the
  // record stays cached.
  Do("PM():ClosePanel('BagPanel')");
  EXPECT_EQ(Log(), "OnClose:BagPanel Close:BagPanel:2");
  EXPECT_FALSE(Manager().IsPanelVisible("BagPanel"));
  EXPECT_FALSE(bag->canvas->IsEnabled());
  Do("PM():CreatePanel('Prefab/Gui/BagPanel', 0, WindowsType.full, func) PM():UpdateOpenUI()");
  EXPECT_EQ(Log(), "func:BagPanel OnInit:BagPanel:false Open:BagPanel:1")
      << "a script's call serves the request at once; the cached instance is reused";
  EXPECT_EQ(bag->windowsType, WindowsType::other) << "the kind of the first load stays";

  // A removing close frees the record: the next open loads the template again.
  Do("PM():ClosePanel('BagPanel', true)");
  // The destroyed object's OnDestroy needs a frame to be noted; the close itself is reported
  // before it.
  Step();
  // The close says 2 although the last open asked for full and was announced as 1: a close reports
  // the kind kept in the record, an open the kind requested.
  EXPECT_EQ(Log(), "OnClose:BagPanel Close:BagPanel:2 OnDestroy:BagPanel");
  EXPECT_EQ(bag->Name, "") << "the record went back to the pool";
  Open("BagPanel");
  EXPECT_EQ(Log(), "Awake:BagPanel OnInit:BagPanel:true Open:BagPanel:2");
  // A name that is not cached only reports the close.
  Do("PM():ClosePanel('NoPanel', false, 3, {tag = 'x'})");
  // The log holds no OpenUi note either, although an id and a table were passed, and the kind is
  // given as 1.
  EXPECT_EQ(Log(), "Close:NoPanel:1");
}

// The failed request still uses up its frame and is still announced to MainCtrl, but without Awake
// or OnInit. The next frame must then load BagPanel.
TEST_F(PanelManagerTest, AMissingTemplateDoesNotStallTheQueue) {
  LogCapture log;
  Do("PM():CreatePanel('Prefab/Gui/NoSuchPanel', 0, WindowsType.other)");
  Do("PM():CreatePanel('Prefab/Gui/BagPanel', 0, WindowsType.other)");
  Step();
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Panel load error: no panel founded! Prefab/Gui/NoSuchPanel, NoSuchPanel"));
  EXPECT_EQ(Log(), "Open:NoSuchPanel:2");
  EXPECT_FALSE(Manager().isLoading);
  Step();
  EXPECT_EQ(Log(), "Awake:BagPanel OnInit:BagPanel:true Open:BagPanel:2");
}

// One window of each relevant kind is open over the main interface when a second full window
// arrives, which shows which kinds it pushes out.
TEST_F(PanelManagerTest, AFullWindowOverTheMainInterfaceClosesTheOthersFirst) {
  Open("MainPanel");
  EXPECT_EQ(Manager().mainUiList.size(), 1u);
  Open("MailPanel", "full");
  Open("BagPanel", "uplayer");
  Open("ShopPanel", "other");
  Open("RolePanel", "lockScreen");
  // Lets RolePanel's Start happen now, so that it does not turn up among the closes.
  Step();
  Log();
  Open("TaskPanel", "full");
  // The up-layer, the other and the full window close (in cache order), the lock screen stays.
  std::string got = Log();
  for (const char* closed : {"Close:BagPanel:3", "Close:ShopPanel:2", "Close:MailPanel:1"})
    EXPECT_NE(got.find(closed), std::string::npos) << got;
  EXPECT_EQ(got.find("Close:RolePanel"), std::string::npos) << got;
  EXPECT_EQ(got.substr(got.find("Awake:TaskPanel")),
            "Awake:TaskPanel OnInit:TaskPanel:true Open:TaskPanel:1");
  EXPECT_NE(got.find("Close:MailPanel:1 Tween:false Awake:TaskPanel"), std::string::npos)
      << "the blur comes on after the closes: " << got;
  // One, not two: MailPanel was counted out when it closed, before TaskPanel was counted in.
  EXPECT_EQ(Manager().isShowFullUI, 1);
  EXPECT_EQ(Manager().type2UiCount, 0);
  EXPECT_TRUE(Manager().IsPanelVisible("RolePanel"));
  // Asking for the shown full window again spares it and gives it a new depth.
  int before = Order("TaskPanel");
  // Brings TaskPanel's Start forward and drains it, leaving only the notes of the repeated
  // request.
  Step();
  Log();
  Open("TaskPanel", "full");
  EXPECT_EQ(Log(), "OnInit:TaskPanel:false Open:TaskPanel:1");
  EXPECT_EQ(Order("TaskPanel"), before + 10);
  Do("PM():ClosePanel('TaskPanel')");
  // Tween:true answers the earlier Tween:false, as no full window is left after this close.
  EXPECT_EQ(Log(), "OnClose:TaskPanel Tween:true Close:TaskPanel:1");
  EXPECT_EQ(Manager().isShowFullUI, 0);
}

// Each new window gets an order ten above the last: 30, 40, 50, 60. While an up-layer window is
// open 1000 is added on the canvas, and the shared mask sits one below its panel.
TEST_F(PanelManagerTest, SortingOrdersDepthsAndTheUpLayerLift) {
  EXPECT_EQ(Manager().GetCurDepth(), 20) << "nothing shown";
  Open("BagPanel", "other", ", nil, true");
  EXPECT_EQ(Order("BagPanel"), 30);
  ASSERT_TRUE(Manager().maskPanel);
  EXPECT_EQ(Manager().maskPanel->sortingOrder, 29);
  Open("ShopPanel", "uplayer");
  EXPECT_EQ(Order("ShopPanel"), 1040) << "an up-layer window lifts itself too";
  // The record keeps the plain 40; only the canvas shows the lifted 1040.
  EXPECT_EQ(Manager().FindPanelData("ShopPanel")->order, 40);
  Open("MailPanel", "other", ", nil, true");
  EXPECT_EQ(Order("MailPanel"), 1050);
  EXPECT_EQ(Manager().maskPanel->sortingOrder, 1049);
  Do("PM():ClosePanel('ShopPanel')");
  Open("RolePanel");
  // ShopPanel's close takes away the lift but does not give its step back, so the count goes on
  // from 50 to 60.
  EXPECT_EQ(Order("RolePanel"), 60) << "no up-layer open: no lift";
  Open("MainPanel");
  EXPECT_EQ(Manager().mainUiList[0]->canvas->sortingOrder, 7) << "main UI keeps its template's order";
  Open("TaskPanel", "missageTip");
  EXPECT_EQ(Order("TaskPanel"), 7) << "so does a message tip";

  PanelData record;
  // The order is ten times the depth plus one: depth 3 gives 40 and depth -3 gives -20, which is
  // stored as it is and reported as an error. The lift of 1000 stays out of the order even here,
  // where the record has no panel.
  record.AddOrder(3, 1000);
  EXPECT_EQ(record.order, 40);
  LogCapture log;
  record.AddOrder(-3, 0);
  EXPECT_EQ(record.order, -20);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "panel order < 0!"));

  // The depth counter: closing every panel resets it, unless a script raised it.
  Do("PM():CloseAllUIPanel(true)");
  EXPECT_EQ(Manager()._curDepth, 1);
  Manager()._curDepth = 3;
  // The argument is a change, not a new value: 3 - 5 would be -2 and is held at 1, and the later 1
  // + 2 gives 3.
  Do("PM():SetCurDepth(-5)");
  EXPECT_EQ(Manager()._curDepth, 1);
  EXPECT_FALSE(Manager().specialUIShow);
  Do("PM():SetCurDepth(2)");
  EXPECT_EQ(Manager()._curDepth, 3);
  Open("BagPanel");
  Do("PM():ClosePanel('BagPanel')");
  // Without the raise by the script, closing the last panel would have put the depth back to 1.
  EXPECT_EQ(Manager()._curDepth, 3) << "closed, but a special window keeps the depth";
}

// All masked panels share one mask object, which is renamed, reordered and given another callback
// as they come and go.
TEST_F(PanelManagerTest, TheSharedMaskFollowsTheTopMaskedPanel) {
  Do("function clickA(go) note('clickA:' .. name(go)) end function clickB(go) note('clickB:' .. name(go)) "
     "end");
  Open("BagPanel", "other", ", nil, true, clickA");
  Open("ShopPanel", "other", ", nil, true, clickB");
  Open("MailPanel");
  Log();
  // Fetched once and used to the end, since the mask is moved from panel to panel and not made
  // anew.
  SceneObject* mask = Manager().maskPanel->GetSceneObject();
  EXPECT_EQ(mask->Name(), "MaskPanel_ShopPanel");
  EXPECT_EQ(Manager().maskPanel->sortingOrder, Order("ShopPanel") - 1) << "an unmasked panel leaves it";
  EXPECT_EQ(mask->GetTransform()->Parent()->GetSceneObject()->Name(), "UIRoot");

  engine::PointerEventData click;
  SceneObject* target = mask->GetTransform()->Find("mask")->GetSceneObject();
  // Calls the listener directly, so no canvas or raycast takes part; this is also how the
  // switched-off mask can be clicked further down.
  ClickEventListener::Get(target)->OnPointerClick(click);
  EXPECT_EQ(Log(), "clickB:mask") << "only the top entry's callback";

  Do("PM():ClosePanel('ShopPanel')");
  Log();
  // BagPanel's entry was kept beneath ShopPanel's, so the mask returns to it with its own
  // callback.
  EXPECT_EQ(mask->Name(), "MaskPanel_BagPanel");
  EXPECT_EQ(Manager().maskPanel->sortingOrder, Order("BagPanel") - 1);
  ClickEventListener::Get(target)->OnPointerClick(click);
  EXPECT_EQ(Log(), "clickA:mask");
  Do("PM():ClosePanel('BagPanel')");
  EXPECT_FALSE(Manager().maskPanel->IsEnabled());
  LogCapture log;
  ClickEventListener::Get(target)->OnPointerClick(click);
  // With no entry left the click reaches no script and is reported; the text still carries the
  // last panel's name.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "MaskCount: 0 MaskName: BagPanel"));
  // A masked panel given a depth again takes its mask and callback along.
  Open("BagPanel", "other", ", nil, true, clickA");
  Open("ShopPanel");
  // BagPanel is raised above the later ShopPanel, and the mask has to move up with it to stay
  // directly below.
  Do("PM():SetPanelDepth('BagPanel', true)");
  EXPECT_EQ(Manager().maskPanel->sortingOrder, Order("BagPanel") - 1);
  EXPECT_GT(Order("BagPanel"), Order("ShopPanel"));
}

// The bundle lacks the mask template here. The load error is logged, yet the panel goes through
// its normal open.
TEST_F(PanelManagerWithoutMaskTest, AMissingMaskTemplateShowsThePanelWithoutAMask) {
  LogCapture log;
  Open("BagPanel", "other", ", nil, true");
  EXPECT_TRUE(Manager().IsPanelVisible("BagPanel"));
  EXPECT_FALSE(Manager().maskPanel);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Prefab/Gui/common/MaskPanel"));
  EXPECT_NE(Log().find("Open:BagPanel:2"), std::string::npos);
}

// After the two loops BagPanel has been opened once and the other four twice, so it is the one to
// go when a sixth panel needs room.
TEST_F(PanelManagerTest, TheSixthHiddenPanelEvictsTheLeastUsed) {
  const char* five[] = {"BagPanel", "ShopPanel", "MailPanel", "RolePanel", "TaskPanel"};
  for (const char* n : five) {
    Open(n);
    Do(std::string("PM():ClosePanel('") + n + "')");
  }
  // Every panel but the first is used once more.
  for (int i = 1; i < 5; ++i) {
    Open(five[i]);
    Do(std::string("PM():ClosePanel('") + five[i] + "')");
  }
  Step();
  Log();
  // Five hidden panels are still within the limit.
  EXPECT_EQ(Manager().uiList.Count(), 5);
  Open("RankPanel");
  Step();
  std::string got = Log();
  EXPECT_NE(got.find("OnDestroy:BagPanel"), std::string::npos) << got;
  EXPECT_EQ(got.find("OnDestroy:ShopPanel"), std::string::npos) << got;
  EXPECT_FALSE(Manager().FindPanelData("BagPanel"));
  // Four hidden panels and the shown RankPanel remain.
  EXPECT_EQ(Manager().uiList.Count(), 5);

  // Shown panels are never evicted: six shown all stay.
  Open("BagPanel");
  // The loop asks for BagPanel a second time; six and not seven records show that a repeated
  // request reuses the one there is.
  for (int i = 0; i < 5; ++i) Open(five[i]);
  EXPECT_EQ(Manager().uiList.Count(), 6);
}

// The slide lasts 0.1 seconds and Open runs a single frame of 0.02, so the first close arrives
// while it is still playing.
TEST_F(PanelManagerTest, AClosedRefusedWhileTheSlideInPlays) {
  Open("SlidePanel", "full");
  Log();
  auto record = Manager().FindPanelData("SlidePanel");
  ASSERT_TRUE(record->uiTweenPosition);
  // The template gives the tween only its time, so this start value does not come from the test
  // data.
  EXPECT_EQ(record->uiTweenPosition->from.y, -30.0f);
  EXPECT_TRUE(record->uiTweenPosition->isPlaying);
  EXPECT_EQ(Manager().uiShowList.back(), "SlidePanel");
  Do("PM():ClosePanel('SlidePanel')");
  EXPECT_EQ(Log(), "") << "refused: no close reaches the scripts";
  EXPECT_TRUE(Manager().uiShowList.empty()) << "but the name left the show list";
  Steps(10);
  EXPECT_FALSE(record->uiTweenPosition->isPlaying);
  Do("PM():ClosePanel('SlidePanel')");
  // The scripts hear of the close at once, while the canvas and the order 30 are held until the
  // fade has run backwards. The log has no Tween note, as no main interface is open here.
  EXPECT_EQ(Log(), "Start:SlidePanel OnClose:SlidePanel Close:SlidePanel:1");
  EXPECT_TRUE(record->canvas->IsEnabled()) << "until the fade's reverse end";
  EXPECT_EQ(record->order, 30);
  Steps(10);
  EXPECT_FALSE(record->canvas->IsEnabled());
  EXPECT_EQ(record->order, 0);
}

// Opening FightUiPanel is enough to enter fight mode. BagPanel, the token bar and the mask move
// from layer 7 to layer 13, and the reset has to bring all three back.
TEST_F(PanelManagerTest, FightModeMovesPanelsTheTokenBarAndTheMaskUnderTheFightLayer) {
  const int ui = engine::Layers::NameToLayer("UI");
  const int under = engine::Layers::NameToLayer("UIUnderFight");
  Open("TokenBar");
  Open("BagPanel", "other", ", nil, true");
  Open("StoryPanel", "plot");
  Step();
  Log();
  Open("FightUiPanel");
  // Fight mode is entered after the panel's OnInit and before its opening is announced.
  EXPECT_EQ(Log(), "Awake:FightUiPanel OnInit:FightUiPanel:true Fight:true Open:FightUiPanel:2");
  EXPECT_TRUE(Manager().isShowFight);
  EXPECT_EQ(Layer("BagPanel"), under);
  EXPECT_EQ(Layer("StoryPanel"), ui) << "story windows stay";
  EXPECT_EQ(Layer("FightUiPanel"), ui) << "so does the fight panel";
  EXPECT_EQ(Manager().mainUiList[0]->PanelObject()->Layer(), under);
  EXPECT_EQ(Manager().maskPanel->GetSceneObject()->Layer(), under);
  // These two are StoryPanel and FightUiPanel; the token bar is not among them and is checked
  // through mainUiList.
  EXPECT_EQ(Manager().FindPanelDatasByLayer(ELayer::UI).size(), 2u);
  Manager().SetFightShow();
  EXPECT_EQ(Log(), "") << "entering twice changes nothing";

  Do("PM():ResetFightLayer()");
  EXPECT_EQ(Log(), "Fight:false");
  EXPECT_EQ(Layer("BagPanel"), ui);
  EXPECT_EQ(Manager().mainUiList[0]->PanelObject()->Layer(), ui);
  EXPECT_EQ(Manager().maskPanel->GetSceneObject()->Layer(), ui);
  // Leaving twice is as silent as entering twice, so the scripts see one Fight note for each real
  // change.
  Manager().ResetFightLayer();
  EXPECT_EQ(Log(), "");
}

// Sub panels are made during the call itself, without the queue, which is why the log is read with
// no step in between.
TEST_F(PanelManagerTest, SubPanelsAreMadeOnceAndReloadedWhenDestroyed) {
  LogCapture log;
  Do("PM():CreateSubPanel('Prefab/Gui/ItemSub', 'BagPanel')");
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "no parent panel founded in ui list! Prefab/Gui/ItemSub, BagPanel"));
  Open("BagPanel");
  Log();
  Do("PM():CreateSubPanel('Prefab/Gui/ItemSub', 'BagPanel', func)");
  // The callback comes after OnInit here, while for a panel of its own it comes before.
  EXPECT_EQ(Log(), "Awake:ItemSub OnInit:ItemSub:true func:ItemSub");
  Do("PM():CreateSubPanel('Prefab/Gui/ItemSub', 'BagPanel', func)");
  EXPECT_EQ(Log(), "OnInit:ItemSub:false func:ItemSub");
  auto bag = Manager().FindPanelData("BagPanel");
  ASSERT_EQ(bag->SubUiList().size(), 1u);
  EXPECT_EQ(bag->PanelObject()->GetTransform()->ChildCount(), 1);
  // Destroyed behind the manager's back: loaded again.
  engine::Destroy(bag->SubUiList().at("ItemSub").Get());
  // Lets the destruction finish, and the drain below drops its OnDestroy note; the search at the
  // end can therefore only find the reloaded ItemSub.
  Step();
  Log();
  Do("PM():CreateSubPanel('Prefab/Gui/ItemSub', 'BagPanel')");
  EXPECT_EQ(Log(), "Awake:ItemSub OnInit:ItemSub:true");
  Do("PM():CreateSubPanel('Prefab/Gui/NoSub', 'BagPanel')");
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "Sub Panel load error: no panel founded! Prefab/Gui/NoSub, NoSub"));
  // A sub panel with a mask while no mask exists: the mask goes under the parent, before the sub panel.
  Do("PM():CreateSubPanel('Prefab/Gui/ShopPanel', 'BagPanel', nil, true)");
  engine::Transform* parent = bag->PanelObject()->GetTransform();
  ASSERT_TRUE(Manager().maskPanel);
  EXPECT_EQ(Manager().maskPanel->GetSceneObject()->GetTransform()->Parent(), parent);
  EXPECT_EQ(parent->GetChild(parent->ChildCount() - 1)->GetSceneObject()->Name(), "ShopPanel");
  EXPECT_EQ(Manager().maskNameList.back(), "BagPanel");
  EXPECT_EQ(Manager().maskPanel->sortingOrder, Order("BagPanel") - 1);
  // The sub panel ends with its parent.
  Do("PM():ClosePanel('BagPanel', true)");
  Step();
  EXPECT_NE(Log().find("OnDestroy:ItemSub"), std::string::npos);
}

// A story panel is removed by its PanelType, a waiting request is dropped by its window kind.
TEST_F(PanelManagerTest, ClearingStoryPanelsKeepsTheOtherRequestsInOrder) {
  Open("StoryPanel");
  // It was opened as an ordinary window, so this assignment alone makes it a story panel.
  Do("PM():FindPanelData('StoryPanel').PanelType = EPanelType.PlotUI");
  Do("PM():SetUILayerState(EPanelType.PlotUI)");
  EXPECT_EQ(Manager().uiCamera()->cullingMask, engine::Layers::GetMask({"Plot", "GloableUI"}));
  // No frame is stepped from here on, as each one would take a request off the queue under test.
  Do("PM():CreatePanel('Prefab/Gui/BagPanel', 0, WindowsType.full)");
  Do("PM():CreatePanel('Prefab/Gui/MailPanel', 0, WindowsType.plot)");
  Do("PM():CreatePanel('Prefab/Gui/ShopPanel', 0, WindowsType.other)");
  Do("PM():ClearPlotPanel()");
  EXPECT_EQ(Manager().UiState(), EPanelType::NormalUI);
  EXPECT_EQ(Manager().uiCamera()->cullingMask,
            engine::Layers::GetMask({"UI", "UIModel", "UIEffect", "TipsPenetrate", "GloableUI"}));
  ASSERT_EQ(Manager().openUIQueue.size(), 2u);
  EXPECT_EQ(Manager().openUIQueue[0].path, "Prefab/Gui/BagPanel");
  EXPECT_EQ(Manager().openUIQueue[1].path, "Prefab/Gui/ShopPanel");
  EXPECT_FALSE(Manager().FindPanelData("StoryPanel")) << "story panels are removed";
}

// The Back key works from the list of shown names, not from the cache, so the two can disagree
// after a Clear.
TEST_F(PanelManagerTest, ClearForgetsTheCacheButTheBackKeyStillFindsTheLastName) {
  EXPECT_FALSE(Manager().EscapeDeal()) << "nothing shown";
  Open("MainPanel");
  Open("BagPanel");
  Open("ShopPanel");
  Open("LoginPanel");
  Step();
  // Setting the flag also moves the panel to another root.
  Do("PM():FindPanelData('ShopPanel').DontDestroy = true");
  EXPECT_EQ(
      Manager().FindPanelData("ShopPanel")->PanelObject()->GetTransform()->Parent()->GetSceneObject()->Name(),
      "UIMainRoot");
  Log();
  EXPECT_TRUE(Manager().EscapeDeal());
  EXPECT_EQ(Log(), "Escape:ShopPanel") << "LoginPanel never takes the Back key";
  // A special window takes the Back key ahead of the shown panels. The number is added to a
  // counter that stops at zero: 2 - 3 gives 0.
  Do("PM():DealSpecialWin(2)");
  EXPECT_TRUE(Manager().EscapeDeal());
  EXPECT_EQ(Log(), "EscapeSpecial:2");
  Do("PM():DealSpecialWin(-3)");
  EXPECT_EQ(Manager().specialWinType, 0);

  Do("PM():ClearDontDestroyUIList()");
  Step();
  // The panel's own hooks run, but MainCtrl gets no Close note from this kind of clearing.
  EXPECT_EQ(Log(), "OnClose:ShopPanel OnDestroy:ShopPanel");
  // Left waiting on purpose, so that Clear has a request to throw away.
  Do("PM():CreatePanel('Prefab/Gui/MailPanel', 0, WindowsType.other)");
  Do("PM():Clear()");
  EXPECT_NE(Log().find("OnClose:BagPanel"), std::string::npos);
  EXPECT_FALSE(Manager().IsPanelVisible("BagPanel"));
  EXPECT_EQ(Manager().uiList.Count(), 0);
  EXPECT_TRUE(Manager().openUIQueue.empty());
  EXPECT_EQ(Manager()._curDepth, 1);
  EXPECT_TRUE(Manager().EscapeDeal());
  EXPECT_EQ(Log(), "Escape:ShopPanel") << "the show list is left as it was";

  Do("PM():ClearMainUIList()");
  Step();
  // MainPanel lived through Clear and goes only with this separate call.
  EXPECT_EQ(Log(), "OnClose:MainPanel OnDestroy:MainPanel");
  EXPECT_TRUE(Manager().mainUiList.empty());
}

// A removing close empties the record at once, with no frame in between, and hands it to the pool
// for the next panel.
TEST_F(PanelManagerTest, TheRecordPoolHandsBackReleasedRecords) {
  Open("BagPanel");
  auto bag = Manager().FindPanelData("BagPanel");
  Do("PM():ClosePanel('BagPanel', true)");
  EXPECT_EQ(bag->Name, "");
  EXPECT_EQ(bag->PanelObject(), nullptr);
  EXPECT_FALSE(bag->DontDestroy());
  EXPECT_EQ(bag->windowsType, WindowsType::other) << "the last kind stays";
  Open("ShopPanel");
  // `bag` still holds the record, so equal pointers mean the very same one was reused.
  EXPECT_EQ(Manager().FindPanelData("ShopPanel"), bag) << "the next first load takes it";
  LogCapture log;
  Manager().poolManager->Release<PanelData>(std::make_shared<PanelData>());
  auto spare = Manager().poolManager->GetPool<PanelData>();
  ASSERT_TRUE(spare);
  // Only the record released two steps above is idle, because BagPanel's old one is now serving
  // ShopPanel.
  EXPECT_EQ(spare->countInactive(), 1);
}

}  // namespace
}  // namespace Brimwick
