/*
 * Steps the engine through the life of toasts and talk bubbles and checks when they appear, move
 * and vanish. PopupNotifyText either shows a toast from the pooled template under the notice root
 * or, when three of its kind are visible, queues the message until one ends. Centre and side
 * toasts keep separate lists and queues. A bubble sizes itself to its text, hides when its time is
 * up and then calls its close action. The expected times are exact enough that the step length and
 * the order of calls matter.
 */
#include "ui/dialogs/notify_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/asset/object_template.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "support/vector_expect.h"
#include "ui/dialogs/bubble.h"
#include "ui/dialogs/toast_fixture.h"
#include "ui/panels/panel_manager.h"
#include "ui/ui_types.h"

namespace {

using engine::Engine;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

class ToastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The toast template names its components by type, so the types are registered before the
    // prototype is handed to the pool.
    RegisterUiComponentTypes();
    root_ = SceneObject::Create("NoticeRoot");
    root_->AddComponent<engine::RectTransform>();
    root_->AddComponent<engine::Canvas>();
    // The lambda keeps a handle and not the raw pointer, so it returns null once the root object
    // has been destroyed.
    engine::Handle<SceneObject> root(root_);
    NotifyText::noticeRoot = [root]() -> engine::Transform* { return root ? root->GetTransform() : nullptr; };
    NotifyTextCache::cache()->pool()->SpawnPrefabPool(toast_.Prototype());
  }
  void TearDown() override {
    // Clears the hook that refers to this test's root before the engine and its objects are reset.
    NotifyText::noticeRoot = nullptr;
    Engine::Reset();
  }
  static void Run(float seconds, float dt = 0.01f) {
    // The margin of 1e-4 absorbs the rounding that adds up in t, so 0.3 s at 0.01 s gives 30 steps
    // and not 31.
    for (float t = 0; t < seconds - 1e-4f; t += dt) Engine::Get().Step(dt);
  }
  static std::vector<std::string> Shown(const std::vector<engine::Handle<NotifyText>>& list) {
    std::vector<std::string> texts;
    for (const auto& t : list) texts.push_back(t->msgCtrl->text);
    return texts;
  }
  static float PanelY(const engine::Handle<NotifyText>& t) {
    return t->panel->GetTransform()->LocalPosition().y;
  }

  // A member and not a local of SetUp, so the template still exists while tests draw toasts from
  // its prototype.
  engine::ObjectTemplate toast_ = engine::ObjectTemplate::FromText("NotifyTextUi", zr5::test::kToastTemplate);
  SceneObject* root_ = nullptr;
};

using Texts = std::vector<std::string>;

TEST_F(ToastTest, FourCentreToastsShowThreeAndTheFourthWhenTheFirstEnds) {
  for (const char* m : {"one", "two", "three", "four"}) NotifyText::PopupNotifyText(m, 1, nullptr);
  EXPECT_EQ(Shown(NotifyText::popupList), (Texts{"one", "two", "three"}));
  ASSERT_EQ(NotifyText::msgList.size(), 1u);
  EXPECT_EQ(NotifyText::msgList[0].msg, "four");
  // A reference into the list, so it is used just before the first Run, which may remove entries.
  const auto& first = NotifyText::popupList[0];
  EXPECT_EQ(first->GetTransform()->Parent(), root_->GetTransform());
  EXPECT_EQ(first->msgCtrl->fontSize, 22);
  Run(0.3f);
  // Each newcomer moved the ones before it up by the mean of the two background heights (32 each).
  EXPECT_FLOAT_EQ(PanelY(NotifyText::popupList[0]), 150 + 32 + 32);
  // In numbers, the first toast was pushed up twice to 214, the second once to 182, and the newest
  // stays at 150.
  EXPECT_FLOAT_EQ(PanelY(NotifyText::popupList[1]), 150 + 32);
  EXPECT_FLOAT_EQ(PanelY(NotifyText::popupList[2]), 150);
  EXPECT_FLOAT_EQ(NotifyText::popupList[2]->panel->GetTransform()->LocalPosition().x, 0);

  Run(2.65f);  // 2.95 s
  EXPECT_EQ(NotifyText::popupList.size(), 3u);
  Run(0.1f);  // 3.05 s: the first ended and the fourth took its place
  EXPECT_EQ(Shown(NotifyText::popupList), (Texts{"two", "three", "four"}));
  EXPECT_TRUE(NotifyText::msgList.empty());
  Run(0.2f);  // 3.25 s: the second lives 3.21 s
  EXPECT_EQ(Shown(NotifyText::popupList), (Texts{"three", "four"}));
  Run(0.2f);  // 3.45 s: the third 3.42 s
  EXPECT_EQ(Shown(NotifyText::popupList), (Texts{"four"}));
  // The fourth came when two were shown: 3.42 s from 3.0 s, although its object may be a recycled one.
  Run(2.9f);  // 6.35 s
  EXPECT_EQ(Shown(NotifyText::popupList), (Texts{"four"}));
  Run(0.15f);  // 6.5 s
  EXPECT_TRUE(NotifyText::popupList.empty());
}

// Type 1 is the centre toast; 0, 2 and 7 all become side toasts. Each kind has its own limit of
// three, so the fourth side message waits in msg2List while the centre queue stays empty.
TEST_F(ToastTest, TheTwoKindsAreIndependentAndEveryOtherTypeIsTheSideToast) {
  for (const char* m : {"a", "b", "c"}) NotifyText::PopupNotifyText(m, 1, nullptr);
  NotifyText::PopupNotifyText("zero", 0, nullptr);
  NotifyText::PopupNotifyText("two", 2, nullptr);
  NotifyText::PopupNotifyText("seven", 7, nullptr);
  NotifyText::PopupNotifyText("waits", 2, nullptr);
  EXPECT_EQ(NotifyText::popupList.size(), 3u);
  EXPECT_EQ(Shown(NotifyText::popup2List), (Texts{"zero", "two", "seven"}));
  EXPECT_TRUE(NotifyText::msgList.empty());
  ASSERT_EQ(NotifyText::msg2List.size(), 1u);
  // The queued entry keeps the type it was raised with, so it can still be shown as the right kind
  // later.
  EXPECT_EQ(NotifyText::msg2List[0].type, 2);
  const auto& side = NotifyText::popup2List[2];
  EXPECT_EQ(side->panel->GetTransform()->LocalPosition(), Vector3(240, -150, 0));
  EXPECT_EQ(side->msgCtrl->fontSize, 20);
  auto* bg = dynamic_cast<engine::RectTransform*>(side->bgCtrl->GetTransform());
  // The side background has a fixed size, unlike the centre one, whose width follows its text.
  EXPECT_EQ(bg->sizeDelta, Vector2(153, 23));
  auto* centreBg = dynamic_cast<engine::RectTransform*>(NotifyText::popupList[0]->bgCtrl->GetTransform());
  EXPECT_FLOAT_EQ(centreBg->sizeDelta.y, 32);
  EXPECT_GT(centreBg->sizeDelta.x, 60) << "the message's width + 60";
}

TEST_F(ToastTest, TheCentreBackgroundIsMeasuredWithTheFontSizeTheTextLastHad) {
  NotifyText::PopupNotifyText("measure me", 1, nullptr);
  const auto& toast = NotifyText::popupList[0];
  auto* bg = dynamic_cast<engine::RectTransform*>(toast->bgCtrl->GetTransform());
  // The template's size 30 was measured; 22 is set afterwards.
  engine::Text& text = *toast->msgCtrl;
  // The background is 60 wider than the text, so this recovers the width that was measured. It
  // matches the text at size 30 and exceeds it at size 22; setting the size before measuring would
  // fail both checks.
  const float measured = bg->sizeDelta.x - 60;
  text.fontSize = 30;
  EXPECT_FLOAT_EQ(measured, text.preferredWidth());
  text.fontSize = 22;
  EXPECT_LT(text.preferredWidth(), measured);
}

TEST_F(ToastTest, ADisabledToastLeavesTheListsAndItsOldTimerNeverEndsItsNextLife) {
  NotifyText::PopupNotifyText("first", 1, nullptr);
  // A copy of the handle, because disabling the toast removes its entry from the list.
  engine::Handle<NotifyText> toast = NotifyText::popupList[0];
  Run(1.0f);
  toast->GetSceneObject()->SetActive(false);
  EXPECT_TRUE(NotifyText::popupList.empty());
  EXPECT_EQ(toast->msgCtrl->text, "");
  // The same object shown again lives its full 3 s from now, not the 2 s left of the old timer.
  toast->GetSceneObject()->SetActive(true);
  toast->ActionStart("again", 1, nullptr, nullptr);
  // The first life had 2 s left when it was cut short, so an old timer still running would end the
  // toast within these 2.5 s. Another 0.6 s makes 3.1 s, just past the full life of a toast that
  // started alone.
  Run(2.5f);
  EXPECT_EQ(Shown(NotifyText::popupList), (Texts{"again"}));
  Run(0.6f);
  EXPECT_TRUE(NotifyText::popupList.empty());
}

// Without a root the message is dropped and an error logged. It is not queued either, so it cannot
// turn up later when a root exists.
TEST_F(ToastTest, WithoutATemplateOrANoticeRootNothingChanges) {
  NotifyText::noticeRoot = nullptr;
  engine::LogCapture log;
  NotifyText::PopupNotifyText("lost", 1, nullptr);
  EXPECT_TRUE(NotifyText::popupList.empty());
  EXPECT_TRUE(NotifyText::msgList.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "notice root"));
}

// The running program puts its toasts under the panel manager's notice root.
TEST_F(ToastTest, ByDefaultToastsStandUnderThePanelManagersNoticeRoot) {
  // Replaces the hook that SetUp installed with the function that looks the root up in the panel
  // manager.
  NotifyText::noticeRoot = &NotifyText::PanelNoticeRoot;
  NotifyText::PopupNotifyText("shown", 1, nullptr);
  ASSERT_EQ(NotifyText::popupList.size(), 1u);
  engine::Transform* root = Brimwick::PanelManager::Instance()->GetNotifyTrans();
  EXPECT_EQ(root->GetSceneObject()->Name(), "NotifyRoot");
  EXPECT_EQ(NotifyText::popupList[0]->GetTransform()->Parent(), root);
}

// Just the canvas is switched, so toasts are still created and listed while nothing is drawn.
TEST_F(ToastTest, ThePanelSwitchEnablesTheNoticeRootsCanvas) {
  NotifyText::ShowPopupNotifyTextPanel(false);
  EXPECT_FALSE(root_->GetComponent<engine::Canvas>()->IsEnabled());
  NotifyText::PopupNotifyText("unseen", 1, nullptr);
  EXPECT_EQ(NotifyText::popupList.size(), 1u) << "toasts go on while it is hidden";
  NotifyText::ShowPopupNotifyTextPanel(true);
  EXPECT_TRUE(root_->GetComponent<engine::Canvas>()->IsEnabled());
}

class BubbleTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
  Bubble* Make() {
    SceneObject* o = SceneObject::Create("Bubble");
    o->AddComponent<engine::RectTransform>();
    SceneObject* content = SceneObject::Create("Content", o->GetTransform());
    // Wide enough that no line wraps: the preferred height is then the same before and after the sizing.
    content->AddComponent<engine::RectTransform>()->sizeDelta = Vector2(300, 30);
    auto* text = content->AddComponent<engine::Text>();
    text->fontSize = 20;
    auto* b = o->AddComponent<Bubble>();
    // Set by hand, as this bubble is not built from a template that would fill the field.
    b->m_talkContent = text;
    return b;
  }
};

TEST_F(BubbleTest, ABubbleSizesItselfToItsTextAndHidesWhenItsTimeIsUp) {
  Bubble* b = nullptr;
  int closed = 0;
  // At each break the second text holds two backslashes and the letter n, not a line feed;
  // ShowTalk has to turn these into real line breaks.
  for (const std::string& content : {std::string("Hi"), std::string("one\\\\ntwo\\\\nthree")}) {
    SCOPED_TRACE(content);
    b = Make();
    EXPECT_FALSE(b->GetSceneObject()->ActiveSelf()) << "hidden from its creation";
    b->ShowTalk(content, 1.0f, [&] { ++closed; });
    EXPECT_TRUE(b->GetSceneObject()->ActiveSelf());
    const engine::Text& text = *b->m_talkContent;
    const float width = text.preferredWidth(), height = text.preferredHeight();
    // One line, up to 24 high, gives a bubble 55 high; a taller text adds what it has above 24. A
    // text 72 high would give 72 - 24 + 55 = 103.
    const float expected = height <= 24 ? 55 : height - 24 + 55;
    EXPECT_EQ(b->m_talkContentRT->sizeDelta, Vector2(width, height));
    EXPECT_EQ(b->m_talkRT->sizeDelta, Vector2(width + 35, expected));
    if (content != "Hi") {
      EXPECT_EQ(text.text, "one\ntwo\nthree");
      EXPECT_GT(height, 24) << "three lines";
    }
  }
  const int before = closed;
  // 40 steps of 0.02 s make 0.8 s, short of the 1 s given. The 11 that follow reach 1.02 s, one
  // step more than needed, so rounding cannot matter. No step ran between the two ShowTalk calls,
  // so both bubbles end together and closed grows by 2.
  for (int i = 0; i < 40; ++i) Engine::Get().Step(0.02f);
  EXPECT_TRUE(b->GetSceneObject()->ActiveSelf());
  for (int i = 0; i < 11; ++i) Engine::Get().Step(0.02f);
  EXPECT_FALSE(b->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(closed, before + 2) << "both bubbles ran out";
}

TEST_F(BubbleTest, TimeZeroHidesAtTheFirstStepAndClearForgetsEverything) {
  Bubble* b = Make();
  int closed = 0;
  // A time of zero does not hide the bubble inside ShowTalk; the next step does, and it calls the
  // close action once.
  b->ShowTalk("now", 0.0f, [&] { ++closed; });
  Engine::Get().Step(0.02f);
  EXPECT_FALSE(b->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(closed, 1);
  b->ShowTalk("later", 5.0f, [&] { ++closed; });
  // Called with 5 s still to go: the bubble hides at once, and its text, time and close action are
  // reset, so nothing of this talk carries over to the next.
  b->Clear();
  EXPECT_FALSE(b->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(b->m_talkContent->text, "");
  EXPECT_EQ(b->m_talkTime, 0.0f);
  EXPECT_FALSE(b->m_closeAction);
}

}  // namespace
