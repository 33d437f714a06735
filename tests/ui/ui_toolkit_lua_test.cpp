// Scripts drive the toolkit's script-visible classes end to end: a tween, a listener, a toast.
#include <gtest/gtest.h>

#include <string>

#include "engine/asset/object_template.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "engine/ui/canvas.h"
#include "support/lua_eval.h"
#include "support/ui_scene.h"
#include "ui/dialogs/notify_text.h"
#include "ui/dialogs/repeat_list_view.h"
#include "ui/dialogs/toast_fixture.h"
#include "ui/tweens/ui_tween.h"
#include "ui/ui_lua.h"
#include "ui/ui_types.h"
#include "ui/widgets/long_button.h"
#include "ui/widgets/scroll_view_convert.h"
#include "ui/widgets/ui_mask_effect.h"

namespace Brimwick {
namespace {

using engine::Engine;
using engine::Input;
using engine::SceneObject;
using engine::test::UiScene;
using zr5::test::ErrorOf;
using zr5::test::Eval;

// Each test gets its own Lua state, bound to the engine and then to the UI. Scripts and C++ work
// on the same scene objects, so a value set on one side can be checked from the other.
class ToolkitLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::BindEngine(lua);
    BindUi(lua);
  }
  // Lua closes first, while the engine objects its variables refer to still exist. noticeRoot is
  // static and outlives the fixture, so it is emptied here, or a later test would call a function
  // holding a handle to this test's scene.
  void TearDown() override {
    lua.Close();
    NotifyText::noticeRoot = nullptr;
    Engine::Reset();
  }
  // The slack of 1e-4 absorbs float drift in t: 0.25 s at 0.05 gives five steps, where a sum
  // landing just below 0.25 would otherwise add a sixth.
  static void Run(float seconds, float dt = 0.05f) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) Engine::Get().Step(dt);
  }

  engine::LuaState lua;
};

TEST_F(ToolkitLuaTest, AScriptPlaysATweenAndHearsItsCompletionOnce) {
  SceneObject* o = SceneObject::Create("Scaled");
  o->AddComponent<UITweenScale>();
  lua.DoString(R"(
    tween = SceneObject.Find('Scaled'):GetComponent('UITweenScale')
    done = 0
    tween.onFinished = function() done = done + 1 end
    tween.to = Vector3.New(2, 2, 2)
    tween.time = 0.5
    tween.ease = Engine.Ease.Linear
    tween.loopType = Engine.LoopType.Yoyo
    tween:Play()
  )");
  EXPECT_TRUE(Eval<bool>(lua, "tween.isPlaying and tween.state == 1 and tween.tweener:IsActive()"));
  Run(0.25f);
  // Five steps cover half of the 0.5 s, so a linear ease from 1 to 2 stands at 1.5. One step moves
  // the scale by 0.1, and the tolerance of 0.11 allows for being one step off.
  EXPECT_NEAR(o->GetTransform()->LocalScale().x, 1.5f, 0.11f);
  Run(0.5f);
  // By now 0.75 s have passed, well beyond the tween's 0.5 s. The count must be 1 and the scale
  // must rest at its target, even with the Yoyo loop type set.
  EXPECT_EQ(Eval<int>(lua, "done"), 1);
  EXPECT_TRUE(Eval<bool>(lua, "not tween.isPlaying and tween.finishedCount == 1"));
  EXPECT_EQ(o->GetTransform()->LocalScale().x, 2.0f);
  lua.DoString("tween:PlayReverse()");
  // The way back also takes 0.5 s, so 0.6 s ends it at exactly 1.
  Run(0.6f);
  EXPECT_EQ(o->GetTransform()->LocalScale().x, 1.0f);
  EXPECT_EQ(Eval<int>(lua, "Engine.Ease.OutBounce"), 30) << "eases keep the numbers templates store";
  EXPECT_EQ(Eval<int>(lua, "UITweenPosition.Edge.Right"), 1);
}

TEST_F(ToolkitLuaTest, AScriptHandlerHearsALongPressFedAsTouches) {
  UiScene ui;
  ui.Add("hold", {0, 0}, {100, 100})->GetSceneObject()->AddComponent<LongButton>();
  auto* scroll = ui.Add("list", {300, 0}, {100, 100})->GetSceneObject()->AddComponent<ScrollViewConvert>();
  lua.DoString(R"(
    events = {}
    hold = SceneObject.Find('hold'):GetComponent('LongButton')
    hold.delay = 0.2
    hold.OnPointerDownEvent = function(go) table.insert(events, 'down:' .. go.name) end
    hold.OnClickEvent = function(go) table.insert(events, 'long:' .. go.name) end
    hold.OnPointerUpEvent = function(go) table.insert(events, 'up') end
    list = SceneObject.Find('list'):GetComponent('ScrollViewConvert')
    list.onBeginDrag = function(e) table.insert(events, 'begin:' .. e.pointerId) end
    list.onEndDrag = function(e) table.insert(events, 'end') end
    select = Sarnet.UI.IComponentOnSelect.New()
    select:Invoke()
    select:AddListener(Sarnet.UI.IComponentOnSelect.OnSelectDelegete(function() table.insert(events, 'select') end))
    select:Invoke()
  )");
  Input::BeginTouch(0, ui.ScreenAt());
  // Eight steps pass the script's delay of 0.2 s while the touch is still down, which puts the
  // long press before the release.
  Run(0.4f);
  Input::EndTouch(0);
  Run(0.1f);
  // The first Invoke had no listener and added nothing, so "select" appears once, ahead of the
  // touch events.
  EXPECT_EQ(Eval<std::string>(lua, "table.concat(events, ',')"), "select,down:hold,long:hold,up");
  // The handlers look up the global "events" at each call, so they write to this new table.
  lua.DoString("events = {}");
  // Touch 3 instead of 0 shows that the pointer id reaches the script's event argument.
  Input::BeginTouch(3, ui.ScreenAt({300, 0}));
  UiScene::Step();
  Input::MoveTouch(3, ui.ScreenAt({300, 40}));
  UiScene::Step();
  Input::EndTouch(3);
  UiScene::Step();
  EXPECT_EQ(Eval<std::string>(lua, "table.concat(events, ',')"), "begin:3,end");
  (void)scroll;
}

TEST_F(ToolkitLuaTest, AScriptRaisesAToastThatEndsAfterItsTime) {
  RegisterUiComponentTypes();
  SceneObject* root = SceneObject::Create("NoticeRoot");
  root->AddComponent<engine::Canvas>();
  engine::Handle<SceneObject> rootHandle(root);
  // The handle lets the function notice that the root is gone and return null, which a captured
  // raw pointer could not do.
  NotifyText::noticeRoot = [rootHandle]() -> engine::Transform* {
    return rootHandle ? rootHandle->GetTransform() : nullptr;
  };
  engine::ObjectTemplate toast = engine::ObjectTemplate::FromText("NotifyTextUi", zr5::test::kToastTemplate);
  lua.DoString("assert(NotifyTextCache.cache)");
  NotifyTextCache::cache()->pool()->SpawnPrefabPool(toast.Prototype());
  lua.DoString(R"(
    NotifyText.PopupNotifyText('Saved', 1, nil)
    NotifyText.PopupNotifyText('Side', 2, nil)
    NotifyText.ShowPopupNotifyTextPanel(false)
  )");
  // The second script argument picks the list: 1 goes to popupList, 2 to popup2List. This must be
  // an ASSERT, as the next check reads element 0.
  ASSERT_EQ(NotifyText::popupList.size(), 1u);
  EXPECT_EQ(NotifyText::popupList[0]->msgCtrl->text, "Saved");
  EXPECT_EQ(NotifyText::popup2List.size(), 1u);
  // Hiding the panel switches off the root's canvas only; both toasts stay in their lists.
  EXPECT_FALSE(root->GetComponent<engine::Canvas>()->IsEnabled());
  // The toasts run out and leave both lists although the canvas is disabled.
  Run(3.1f);
  EXPECT_TRUE(NotifyText::popupList.empty());
  EXPECT_TRUE(NotifyText::popup2List.empty());
}

TEST_F(ToolkitLuaTest, ThePickerAndTheMaskEffectAreScriptVisible) {
  SceneObject* wheel = SceneObject::Create("wheel");
  // The wheel stays inactive until its three cells and the picker are in place, so the picker
  // first becomes active with its children complete.
  wheel->SetActive(false);
  for (int i = 0; i < 3; ++i)
    SceneObject::Create("cell", wheel->GetTransform())->AddComponent<engine::Text>();
  wheel->AddComponent<RepeatListView>();
  wheel->SetActive(true);
  SceneObject::Create("mask")->AddComponent<UIMaskEffect>();
  lua.DoString(R"(
    picker = SceneObject.Find('wheel'):GetComponent('RepeatListView')
    picker.maxNum = 20
    picker:SetValue(12)
    e = Engine.UI.PointerEventData.New()
    e.position = Vector2.New(0, 0)
    picker:OnPointerDown(e)
    e.position = Vector2.New(0, 25)
    picker:OnDrag(e)
    mask = SceneObject.Find('mask'):GetComponent('UIMaskEffect')
    mask.m_dInterval = 3
    mask:RestDetection()
    mask:SetUIEffectClip()
  )");
  // The drag from y = 0 to y = 25 moves the value set by the script, 12, on by one.
  EXPECT_EQ(Eval<std::string>(lua, "picker:GetValue()"), "13");
  EXPECT_EQ(Eval<int>(lua, "mask.m_dInterval"), 3);
  // Passing nil has to raise a script error; the text "no error" would mean that the call went
  // through.
  EXPECT_NE(ErrorOf(lua, "Sarnet.UI.IComponentOnSelect.New():AddListener(nil)"), "no error");
}

}  // namespace
}  // namespace Brimwick
